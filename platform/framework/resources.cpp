/*
 * Looks up the program's dialogs, strings and icons by id with a linear scan of
 * ProgramResources(), where the first entry of an id wins, and fills a CString from the string
 * table.
 */
#include "resources.h"

#include "afx_string.h"

namespace framework {

const DialogTemplate* FindDialogTemplate(int id) {
  const ResourceTable& table = ProgramResources();
  for (std::size_t i = 0; i < table.dialogCount; ++i) {
    if (table.dialogs[i]->id == id) return table.dialogs[i];
  }
  return nullptr;
}

const char* FindString(int id) {
  const ResourceTable& table = ProgramResources();
  for (std::size_t i = 0; i < table.stringCount; ++i) {
    if (table.strings[i].id == id) return table.strings[i].text;
  }
  return nullptr;
}

const IconResource* FindIcon(int id) {
  const ResourceTable& table = ProgramResources();
  for (std::size_t i = 0; i < table.iconCount; ++i) {
    if (table.icons[i].id == id) return &table.icons[i];
  }
  return nullptr;
}

}  // namespace framework

BOOL CString::LoadString(UINT id) {
  const char* text = framework::FindString(static_cast<int>(id));
  // A missing id leaves the text empty, and both that and a present but empty string give FALSE.
  m_text = text ? text : "";
  return text != nullptr && !m_text.empty();
}
