// The per-user settings key: the four operations the settings store uses, with
// the shapes and results of RegCreateKeyExA, RegQueryValueExA, RegSetValueExA and
// RegCloseKey, so that a Windows build can forward them to the registry.
//
// On POSIX the key "Software\A\B" under the current user is the file
// $XDG_CONFIG_HOME/A/B.ini ($HOME/.config/A/B.ini when XDG_CONFIG_HOME is unset,
// empty or not absolute). Every call returns 0 on success and a nonzero code,
// numbered as on Windows, on failure.
#pragma once

#include <cstdint>

namespace vidmend {

struct SettingsKeyState;
using SettingsKey = SettingsKeyState*;

// Access rights, numbered as the registry's.
inline constexpr std::uint32_t kKeyQueryValue = 0x0001;
inline constexpr std::uint32_t kKeySetValue = 0x0002;
inline constexpr std::uint32_t kKeyRead = 0x20019;             // KEY_READ
inline constexpr std::uint32_t kKeyWrite = 0x20006;            // KEY_WRITE
inline constexpr std::uint32_t kKeyReadWrite = kKeyRead | kKeyWrite;  // 0x2001F

// The one value type the key holds.
inline constexpr std::uint32_t kRegSz = 1;  // REG_SZ

// Results, numbered as the Win32 error codes they stand for.
inline constexpr long kErrorSuccess = 0;
inline constexpr long kErrorFileNotFound = 2;    // no such value
inline constexpr long kErrorAccessDenied = 5;    // handle lacks the access right
inline constexpr long kErrorInvalidHandle = 6;
inline constexpr long kErrorInvalidData = 13;
inline constexpr long kErrorWriteFault = 29;     // the key could not be written
inline constexpr long kErrorReadFault = 30;      // the key could not be read
inline constexpr long kErrorInvalidParameter = 87;
inline constexpr long kErrorMoreData = 234;      // the value does not fit the buffer

// Opens the key subKey ("Software\Vendor\Name") of the current user, creating it
// and any missing parent when needed (folders with mode 0700). On success stores
// an open handle in *result; on failure stores null.
long SettingsKeyCreate(const char* subKey, std::uint32_t access, SettingsKey* result);

// Reads the value name. With data null, stores the value's size in bytes in *size
// (a string's NUL included). With data, copies the value into it when *size is
// large enough and stores the count copied; otherwise returns kErrorMoreData and
// stores the size needed. type may be null. A missing value gives
// kErrorFileNotFound; an unreadable or damaged key reads as missing values.
long SettingsKeyQuery(SettingsKey key, const char* name, std::uint32_t* type, char* data,
                      std::uint32_t* size);

// Creates or replaces the value name with the size bytes at data (for a REG_SZ
// text, the text and its NUL). The key is re-read first, so values written by
// another handle or program meanwhile are kept, and replaced as a whole: a set
// that fails leaves the key as it was.
long SettingsKeySet(SettingsKey key, const char* name, std::uint32_t type, const char* data,
                    std::uint32_t size);

// Closes the handle; null is accepted.
long SettingsKeyClose(SettingsKey key);

}  // namespace vidmend
