// The program's resources for the framework, expanded from the same template
// and string files that the Windows resource script reads.
#include <cstdint>
#include <iterator>

#include "resource.h"
#include "resources.h"
#include "win_types.h"
#include "window_styles.h"

namespace {

using framework::ControlTemplate;
using framework::DialogTemplate;
using framework::InitItem;

#include "icon_16.xpm"
#include "icon_32.xpm"
#include "icon_48.xpm"

// The same .inc file is included several times with these macros redefined before each include, so
// each pass keeps one kind of entry and expands the others to nothing; in this pass only controls
// and icons become ControlTemplate rows.
#define VIDMEND_DIALOG(...)
#define VIDMEND_INIT_ITEM(controlId, text)
#define VIDMEND_CONTROL(text, id, windowClass, style, x, y, cx, cy) \
  {text, 0, id, windowClass, static_cast<std::uint32_t>(style), x, y, cx, cy},
// An icon control is a Static row with no text and the icon id in the second field, where a text
// control has 0 there.
#define VIDMEND_ICON(iconId, id, x, y, cx, cy, style) \
  {nullptr, iconId, id, "Static", static_cast<std::uint32_t>(style), x, y, cx, cy},

const ControlTemplate kMainControls[] = {
#include "main_dialog.inc"
};
const ControlTemplate kAboutControls[] = {
#include "about_dialog.inc"
};

#undef VIDMEND_CONTROL
#undef VIDMEND_ICON
#undef VIDMEND_INIT_ITEM
// Second pass: only the init items of the main dialog become rows of {controlId, text}.
#define VIDMEND_CONTROL(...)
#define VIDMEND_ICON(...)
#define VIDMEND_INIT_ITEM(controlId, text) {controlId, text},

const InitItem kMainInitItems[] = {
#include "main_dialog.inc"
};

#undef VIDMEND_DIALOG
#undef VIDMEND_INIT_ITEM
#define VIDMEND_INIT_ITEM(...)
// Third pass: the dialog line expands to the leading fields of DialogTemplate, and each
// initializer below closes with the control and init-item arrays and their counts written after
// the include.
#define VIDMEND_DIALOG(id, caption, x, y, cx, cy, style, exStyle, fontPoints, fontName) \
  id, caption, static_cast<std::uint32_t>(style), static_cast<std::uint32_t>(exStyle), x, y, cx, \
      cy, fontPoints, fontName,

const DialogTemplate kMainDialog = {
#include "main_dialog.inc"
    kMainControls, std::size(kMainControls), kMainInitItems, std::size(kMainInitItems)};

// The About dialog has no init items, so it gets a null pointer and a count of 0.
const DialogTemplate kAboutDialog = {
#include "about_dialog.inc"
    kAboutControls, std::size(kAboutControls), nullptr, 0};

#undef VIDMEND_DIALOG
#undef VIDMEND_CONTROL
#undef VIDMEND_ICON
#undef VIDMEND_INIT_ITEM

const DialogTemplate* const kDialogs[] = {&kMainDialog, &kAboutDialog};

#define VIDMEND_STRING(id, text) {id, text},
const framework::StringResource kStrings[] = {
#include "strings.inc"
};
#undef VIDMEND_STRING

// The main icon's images run from largest to smallest: 48, 32 and 16 pixels.
const framework::IconImage kMainIconImages[] = {
    {48, icon_48_xpm}, {32, icon_32_xpm}, {16, icon_16_xpm}};
const framework::IconResource kIcons[] = {
    {IDR_MAINFRAME, kMainIconImages, std::size(kMainIconImages)}};

const framework::ResourceTable kResources = {
    kDialogs, std::size(kDialogs), kStrings, std::size(kStrings), kIcons, std::size(kIcons)};

}  // namespace

namespace framework {
// The table has static storage, so the returned reference stays valid for the whole run.
const ResourceTable& ProgramResources() { return kResources; }
}  // namespace framework
