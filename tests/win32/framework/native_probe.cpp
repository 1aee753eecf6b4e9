#include "native_probe.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace probe {

int MenuItemCount(Window window) { return GetMenuItemCount(GetSystemMenu(window, FALSE)); }

std::string MenuItemText(Window window, int position) {
  char text[256] = {};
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
  const int length = LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(id), text, sizeof text);
  return std::string(text, static_cast<std::size_t>(length > 0 ? length : 0));
}

namespace {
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
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace probe
