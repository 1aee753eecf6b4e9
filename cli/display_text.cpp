#include "display_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#endif

#include "error_text.h"
#include "native_file_host.h"

namespace vidmend::cli {
namespace {

constexpr char kErrorCode[] = "error code ";

std::string SystemDescription(ErrorCode code) { return SystemErrorText(code); }

void AppendHex(unsigned char byte, std::string& out) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "\\x%02x", byte);
  out += hex;
}

#ifndef _WIN32
// The length of the well-formed UTF-8 sequence that starts at text[at], or 0.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}
#endif

// A byte from 0x80 up that a terminal could read as a control: on a UTF-8
// system, any byte outside a well-formed sequence (a lone 0x9b is an escape to
// a terminal in an 8-bit mode) and the encoded controls U+0080 to U+009F. The
// Windows console shows names in its code page, where these bytes are letters.
std::size_t PrintableSequenceLength(const std::string& text, std::size_t at) {
#ifdef _WIN32
  (void)text;
  (void)at;
  return 1;
#else
  const std::size_t length = Utf8SequenceLength(text, at);
  const bool c1Control =
      length == 2 && static_cast<unsigned char>(text[at]) == 0xC2 &&
      static_cast<unsigned char>(text[at + 1]) <= 0x9F;
  return c1Control ? 0 : length;
#endif
}

}  // namespace

std::string Escaped(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const std::size_t length = PrintableSequenceLength(text, at);
      if (length == 0) {
        AppendHex(byte, escaped);
        ++at;
      } else {
        escaped.append(text, at, length);
        at += length;
      }
      continue;
    }
    if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      AppendHex(byte, escaped);
    } else {
      escaped += c;
    }
    ++at;
  }
  return escaped;
}

std::string DescribedCode(ErrorCode code) {
  return kErrorCode + std::to_string(code) + " (" + Escaped(SystemDescription(code)) + ")";
}

std::string DescribedCode(const std::error_code& error) {
  return kErrorCode + std::to_string(error.value()) + " (" + Escaped(error.message()) + ")";
}

namespace {

// Where the error code of a prompt lies: "error code " at at, its digits
// from digits to end.
struct CodeInPrompt {
  std::size_t at = 0;
  std::size_t digits = 0;
  std::size_t end = 0;
  ErrorCode code = 0;
};

std::optional<CodeInPrompt> FindCode(const std::string& prompt) {
  CodeInPrompt found;
  found.at = prompt.rfind(kErrorCode);
  if (found.at == std::string::npos) return std::nullopt;
  found.digits = found.end = found.at + std::strlen(kErrorCode);
  while (found.end < prompt.size() && std::isdigit(static_cast<unsigned char>(prompt[found.end]))) {
    ++found.end;
  }
  if (found.end == found.digits) return std::nullopt;
  found.code = std::stoul(prompt.substr(found.digits, found.end - found.digits));
  return found;
}

}  // namespace

std::string DisplayedPrompt(const std::string& prompt) {
  const std::optional<CodeInPrompt> found = FindCode(prompt);
  if (!found) return Escaped(prompt);
  // A question whose next line is the system's text already says it once.
  const std::string rest = prompt.substr(found->end);
  const bool saidBelow = rest.rfind("\n\n" + SystemDescription(found->code) + ".", 0) == 0;
  return Escaped(prompt.substr(0, found->at)) +
         (saidBelow ? prompt.substr(found->at, found->end - found->at)
                    : DescribedCode(found->code)) +
         rest;
}

std::string PromptCause(const std::string& prompt) {
  const std::optional<CodeInPrompt> found = FindCode(prompt);
  if (!found) return "";
  switch (found->code) {
    case kSourceChanged: return "the file changed while it was copied";
#ifdef _WIN32
    case ERROR_INVALID_NAME:
      return "the name is not allowed on Windows (it holds one of \\ / : * ? \" < > | or a "
             "control character, ends in a dot or a space, or names a device such as CON)";
    case ERROR_SHARING_VIOLATION:
      return "the name is open: a source of this pass, or a file another program holds open";
#else
    case kNameIsOpenSource: return "the name is a source of this pass";
#endif
    default: return "";
  }
}

}  // namespace vidmend::cli
