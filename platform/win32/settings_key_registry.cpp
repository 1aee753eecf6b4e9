// The per-user settings key on the registry: HKEY_CURRENT_USER\<subKey>.
//
// The registry does not promise that a REG_SZ value ends with a NUL (any other
// program may write one without it); a query hands out the text terminated,
// so a caller's fixed buffer never holds an unterminated string.
#include <windows.h>

#include <cstring>
#include <vector>

#include "settings_key.h"

namespace vidmend {

struct SettingsKeyState {
  HKEY key;
};

namespace {

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The value's type and bytes, a text value with its NUL.
long ReadValue(HKEY key, const char* name, DWORD& type, std::vector<char>& bytes) {
  DWORD size = 0;
  long result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
  for (int attempt = 0; result == ERROR_SUCCESS || result == ERROR_MORE_DATA; ++attempt) {
    bytes.resize(size + 1);  // room for a missing NUL
    DWORD read = size;
    result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()),
                              &read);
    if (result == ERROR_SUCCESS) {
      bytes.resize(read);
      if (IsText(type) && (bytes.empty() || bytes.back() != '\0')) bytes.push_back('\0');
      return ERROR_SUCCESS;
    }
    // Grown by another writer between the two calls: ask again.
    if (result != ERROR_MORE_DATA || attempt == 8) break;
    size = read;
  }
  return result;
}

}  // namespace

long SettingsKeyCreate(const char* subKey, std::uint32_t access, SettingsKey* result) {
  if (result == nullptr) return kErrorInvalidParameter;
  *result = nullptr;
  if (subKey == nullptr) return kErrorInvalidParameter;
  HKEY key = nullptr;
  const long status = RegCreateKeyExA(HKEY_CURRENT_USER, subKey, 0, nullptr,
                                      REG_OPTION_NON_VOLATILE, access, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  *result = new SettingsKeyState{key};
  return kErrorSuccess;
}

long SettingsKeyQuery(SettingsKey key, const char* name, std::uint32_t* type, char* data,
                      std::uint32_t* size) {
  if (key == nullptr) return kErrorInvalidHandle;
  if (name == nullptr || (data != nullptr && size == nullptr)) return kErrorInvalidParameter;
  DWORD valueType = REG_NONE;
  std::vector<char> bytes;
  const long status = ReadValue(key->key, name, valueType, bytes);
  if (status != ERROR_SUCCESS) return status;
  if (bytes.size() > 0xFFFFFFFFu) return kErrorInvalidData;
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  if (type != nullptr) *type = valueType;
  if (data == nullptr) {
    if (size != nullptr) *size = needed;
    return kErrorSuccess;
  }
  if (*size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (needed > 0) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return kErrorSuccess;
}

long SettingsKeySet(SettingsKey key, const char* name, std::uint32_t type, const char* data,
                    std::uint32_t size) {
  if (key == nullptr) return kErrorInvalidHandle;
  if (name == nullptr || (data == nullptr && size != 0)) return kErrorInvalidParameter;
  return RegSetValueExA(key->key, name, 0, type, reinterpret_cast<const BYTE*>(data), size);
}

long SettingsKeyClose(SettingsKey key) {
  if (key == nullptr) return kErrorSuccess;
  const long status = RegCloseKey(key->key);
  delete key;
  return status;
}

}  // namespace vidmend
