/*
 * Answers the framework tests' questions by calling Windows directly, returning plain strings,
 * ints and window handles. Text crosses as UTF-8 and is converted to UTF-16 at each wide call by
 * the two private helpers. Some helpers act the way the system or Explorer would: sending or
 * posting commands, typing keys, and dropping files. Others read what the running executable
 * carries: its dialog templates, its string table and its version record.
 */
#include "native_probe.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace probe {

namespace {

// The first call measures, terminator included, because the length is -1. For example, "abc" gives
// 4: a 4-character buffer is filled, then the trailing null is dropped, leaving 3.
std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// Sized the same way as Wide: measure with the terminator, fill, then drop it.
std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

// The buffer has one extra slot for the terminator. It is then cut to the count GetWindowTextW
// reports copying, which may be less than the length asked for first.
std::wstring WideTextOf(Window window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

}  // namespace

// Walks the dialog's direct children in order. Class names longer than the 16-character buffer are
// cut short, so they never match "Static". Icon statics and empty texts are left out.
std::vector<Window> StaticTexts(Window dialog) {
  std::vector<Window> texts;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    GetClassNameA(child, name, sizeof name);
    const LONG_PTR type = GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK;
    if (lstrcmpiA(name, "Static") == 0 && type != SS_ICON && GetWindowTextLengthW(child) > 0) {
      texts.push_back(child);
    }
  }
  return texts;
}

std::string TextOf(Window window) { return Utf8(WideTextOf(window)); }

int TextExtent(Window window) {
  const std::wstring text = WideTextOf(window);
  HDC dc = GetDC(window);
  // The control's own font is selected so the measurement matches how the text is drawn. The DC's
  // earlier object is put back before it is released.
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return extent.cx;
}

int Width(Window window) {
  RECT area{};
  // This is the window's outer width, borders included.
  GetWindowRect(window, &area);
  return area.right - area.left;
}

bool ShellCompletesFolders() {
  // SHAutoComplete needs a COM apartment on this thread. A hidden popup edit serves only as the
  // target of the attempt.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  HWND edit = CreateWindowExA(0, "Edit", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  const HRESULT result = SHAutoComplete(edit, SHACF_FILESYS_DIRS);
  DestroyWindow(edit);
  return result == S_OK;
}

namespace {

// Searches depth-first through every child. It always returns TRUE, so enumeration never stops
// early, and a match only sets the shared flag.
BOOL CALLBACK FindVisibleList(HWND window, LPARAM found) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (IsWindowVisible(window) &&
      (lstrcmpiA(name, "Auto-Suggest Dropdown") == 0 || lstrcmpiA(name, "ListBox") == 0)) {
    *reinterpret_cast<bool*>(found) = true;
  }
  EnumChildWindows(window, FindVisibleList, found);
  return TRUE;
}

}  // namespace

bool SuggestsAfterTyping(Window edit, const std::string& keys) {
  SetFocus(edit);
  // Each byte goes in as one WM_CHAR. Casting to unsigned char keeps bytes of 0x80 and above from
  // becoming negative.
  for (char key : keys) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(key), 0);
  const DWORD deadline = GetTickCount() + 3000;
  bool found = false;
  // Comparing a signed difference keeps the 3-second deadline working even if GetTickCount wraps.
  // The loop pumps messages so the suggestion list can appear, then checks again every 20 ms.
  while (!found && static_cast<LONG>(GetTickCount() - deadline) < 0) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    EnumThreadWindows(GetCurrentThreadId(), FindVisibleList, reinterpret_cast<LPARAM>(&found));
    Sleep(20);
  }
  return found;
}

void DropPaths(Window window, const std::vector<std::string>& paths) {
  std::wstring list;
  // Each path ends with its own null, and one more null ends the list. For example, "a" and "b"
  // become a\0b\0\0.
  for (const std::string& path : paths) list += Wide(path) + L'\0';
  list += L'\0';
  // GHND zero-fills the block, so the header fields left unset are zero. pFiles points just past
  // the header, and fWide marks the names as UTF-16.
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  // The receiver frees it with DragFinish.
  SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

std::string NewScratchFolder(const std::string& name) {
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The process id and tick count keep folders apart across runs and processes. The temp path
  // already ends in a backslash.
  const std::string folder =
      Utf8(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
  MakeFolder(folder);
  return folder;
}

bool MakeFolder(const std::string& path) { return CreateDirectoryW(Wide(path).c_str(), nullptr) != FALSE; }

bool MakeFile(const std::string& path) {
  // CREATE_NEW fails when the file already exists. An empty file is left behind.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

int MenuItemCount(Window window) { return GetMenuItemCount(GetSystemMenu(window, FALSE)); }

std::string MenuItemText(Window window, int position) {
  char text[256] = {};
  // Positions count from the top of the window menu, separators included.
  GetMenuStringA(GetSystemMenu(window, FALSE), static_cast<UINT>(position), text, sizeof text,
                 MF_BYPOSITION);
  return text;
}

std::string ClassOf(Window window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

Window OwnerOf(Window window) { return GetWindow(window, GW_OWNER); }

bool IsVisible(Window window) { return IsWindowVisible(window) != FALSE; }

void SendCommand(Window window, int id) {
  // This looks like a click: BN_CLICKED with no control handle. SendCommand is handled before it
  // returns, while PostCommand waits in the queue for a message loop.
  SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void PostCommand(Window window, int id) {
  PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

void SendSysCommand(Window window, unsigned command) {
  SendMessageA(window, WM_SYSCOMMAND, command, 0);
}

bool HasDialogResource(int id) {
  return FindResourceA(nullptr, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr;  // RT_DIALOG
}

std::string StringResource(int id) {
  char text[256] = {};
  // The length is the number of characters copied. A missing id gives 0, which yields an empty
  // string.
  const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, sizeof text);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

namespace {
// Reads the record from the running executable's file on disk. A missing record, or a failed read,
// gives an empty vector.
std::vector<char> VersionRecord() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  std::vector<char> record(size);
  if (size == 0 || !GetFileVersionInfoA(path, 0, size, record.data())) record.clear();
  return record;
}
}  // namespace

std::string VersionText(const char* name) {
  std::vector<char> record = VersionRecord();
  if (record.empty()) return "<none>";
  const std::string query = std::string("\\StringFileInfo\\040904e4\\") + name;
  char* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) ||
      value == nullptr) {
    return "<none>";
  }
  return value;
}

std::string FixedFileVersion() {
  std::vector<char> record = VersionRecord();
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (record.empty() ||
      !VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&info), &length)) {
    return "<none>";
  }
  char text[64];
  std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu os=%lx type=%lx",
                static_cast<unsigned long>(HIWORD(info->dwFileVersionMS)),
                static_cast<unsigned long>(LOWORD(info->dwFileVersionMS)),
                static_cast<unsigned long>(HIWORD(info->dwFileVersionLS)),
                static_cast<unsigned long>(LOWORD(info->dwFileVersionLS)),
                static_cast<unsigned long>(info->dwFileOS),
                static_cast<unsigned long>(info->dwFileType));
  return text;
}

unsigned AnsiCodePage() { return GetACP(); }

bool RunningUnderWine() {
  // The check is whether ntdll exports wine_get_version.
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace probe
