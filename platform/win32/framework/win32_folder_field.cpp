// The system side of folder fields: the shell's auto-complete for file-system
// folders, and WM_DROPFILES from Explorer (or from Wine's desktop bridge, which
// turns only local files into it) handled in a subclass of the edit control.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <string>

#include "win32_calls.h"

namespace framework::win32 {

namespace {

constexpr UINT_PTR kFolderFieldSubclass = 1;

// The one dropped folder, or the folder of the one dropped file; empty when
// the drop holds more than one path or a path that does not exist.
std::wstring DroppedFolder(HDROP drop) {
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) != 1) return {};
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  if (DragQueryFileW(drop, 0, path.data(), length + 1) != length) return {};
  path.resize(length);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {};
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return path;
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  path.resize(separator);
  if (path.size() == 2 && path[1] == L':') path += L'\\';  // a file at a drive's root
  return path;
}

LRESULT CALLBACK FolderFieldProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_DROPFILES: {
      auto* drop = reinterpret_cast<HDROP>(wParam);
      const std::wstring folder = DroppedFolder(drop);
      DragFinish(drop);
      if (!folder.empty()) {
        SetWindowTextW(edit, folder.c_str());
        SetFocus(edit);
      }
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, FolderFieldProcedure, kFolderFieldSubclass);
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

bool MakeFolderField(Window edit) {
  char className[16] = {};
  if (edit == nullptr || GetClassNameA(edit, className, sizeof className) == 0 ||
      lstrcmpiA(className, "Edit") != 0) {
    return false;
  }
  // The shell's auto-complete is a COM object of this thread; COM stays
  // initialised for the program's life.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHAutoComplete(edit, SHACF_FILESYS_DIRS);
  DragAcceptFiles(edit, TRUE);
  return SetWindowSubclass(edit, FolderFieldProcedure, kFolderFieldSubclass, 0) != FALSE;
}

}  // namespace framework::win32
