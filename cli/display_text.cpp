#include "display_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

namespace vidmend::cli {
namespace {

constexpr char kErrorCode[] = "error code ";

std::string SystemDescription(ErrorCode code) {
#ifdef _WIN32
  char buffer[512] = {};
  const DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     static_cast<DWORD>(code), 0, buffer, sizeof buffer, nullptr);
  std::string text(buffer, length);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' ||
                           text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text.empty() ? "unknown error" : text;
#else
  return std::strerror(static_cast<int>(code));
#endif
}

}  // namespace

std::string Escaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      escaped += hex;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string DescribedCode(ErrorCode code) {
  return kErrorCode + std::to_string(code) + " (" + Escaped(SystemDescription(code)) + ")";
}

std::string DescribedCode(const std::error_code& error) {
  return kErrorCode + std::to_string(error.value()) + " (" + Escaped(error.message()) + ")";
}

std::string DisplayedPrompt(const std::string& prompt) {
  const std::size_t at = prompt.rfind(kErrorCode);
  std::size_t end = at == std::string::npos ? 0 : at + std::strlen(kErrorCode);
  const std::size_t digits = end;
  while (end < prompt.size() && std::isdigit(static_cast<unsigned char>(prompt[end]))) ++end;
  if (at == std::string::npos || end == digits) return Escaped(prompt);
  const ErrorCode code = std::stoul(prompt.substr(digits, end - digits));
  return Escaped(prompt.substr(0, at)) + DescribedCode(code) + prompt.substr(end);
}

}  // namespace vidmend::cli
