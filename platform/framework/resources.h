// The program's resources as the framework reads them: dialog templates with
// their init data, strings and icons, each found by its id. The program links
// one definition of ProgramResources(), as a resource script would be linked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace framework {

// One control of a dialog template; positions and sizes in dialog units.
struct ControlTemplate {
  const char* text;     // caption, or nullptr for an icon control
  int iconId;           // the icon shown by an SS_ICON control, else 0
  int id;               // IDC_STATIC (-1) when nothing looks the control up
  const char* windowClass;  // "Edit", "Button", "Static", "ComboBox"
  std::uint32_t style;
  int x, y, cx, cy;
};

// A text that the dialog's init data adds to a list control, in order.
struct InitItem {
  int controlId;
  const char* text;
};

struct DialogTemplate {
  int id;
  const char* caption;
  std::uint32_t style;
  std::uint32_t exStyle;
  int x, y, cx, cy;
  int fontPoints;
  const char* fontName;
  const ControlTemplate* controls;
  std::size_t controlCount;
  const InitItem* initItems;
  std::size_t initItemCount;
};

struct StringResource {
  int id;
  const char* text;
};

// One image of an icon group, as XPM rows.
struct IconImage {
  int size;
  const char* const* xpm;
};

struct IconResource {
  int id;
  const IconImage* images;
  std::size_t imageCount;
};

struct ResourceTable {
  const DialogTemplate* const* dialogs;
  std::size_t dialogCount;
  const StringResource* strings;
  std::size_t stringCount;
  const IconResource* icons;
  std::size_t iconCount;
};

// Defined by the program's resources.
const ResourceTable& ProgramResources();

const DialogTemplate* FindDialogTemplate(int id);
const char* FindString(int id);  // nullptr when missing
const IconResource* FindIcon(int id);

}  // namespace framework
