/*
 * Converts text in the process's ANSI code page to UTF-16 for wide Win32 calls, and compares names
 * case-insensitively through that conversion.
 */
#include "ansi_text.h"

#include <windows.h>

namespace vidmend {

std::wstring WideFromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call, with no buffer, measures the length. MB_ERR_INVALID_CHARS makes invalid bytes
  // fail, which yields an empty string.
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
  return wide;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() == b.size() && a == b) return true;
  const std::wstring wa = WideFromAnsi(a);
  const std::wstring wb = WideFromAnsi(b);
  // Text that fails to convert can only equal identical bytes, already checked above.
  if ((wa.empty() && !a.empty()) || (wb.empty() && !b.empty())) return false;
  return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace vidmend
