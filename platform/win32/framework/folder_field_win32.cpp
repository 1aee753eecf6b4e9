// Folder fields on Win32 edit controls: the shell's folder completion and
// dropped folders (see win32_folder_field.cpp).
#include "folder_field.h"
#include "win32_calls.h"

namespace framework {

bool MakeFolderField(CWnd* edit) {
  return edit != nullptr && win32::MakeFolderField(edit->m_hWnd);
}

}  // namespace framework
