/*
 * Turns a system error code into the system's own message, trimmed at the end, and tells which
 * codes mean a name is already taken.
 */
#include "error_text.h"

#include <windows.h>

namespace vidmend {

std::string SystemErrorText(ErrorCode code) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text ? std::string(text, length) : "";
  if (text) LocalFree(text);
  // Line breaks, spaces and full stops all go from the end, so text ending ".\r\n" loses all three
  // characters; if nothing is left, the result names the code instead, as "system error 5".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "system error " + std::to_string(code) : message;
}

bool IsNameTakenError(ErrorCode code) {
  return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
}

}  // namespace vidmend
