#include "json_text.h"

#include <cstdint>
#include <cstdio>

namespace vidmend::cli {
namespace {

// The length of the well-formed UTF-8 sequence at text[at] of a character of
// two bytes or more, 0 where there is none: no overlong forms, no surrogates,
// nothing beyond U+10FFFF.
std::size_t MultiByteSequence(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) {
    return at + i < text.size() ? static_cast<std::uint8_t>(text[at + i]) : std::uint8_t{0};
  };
  const auto continuation = [&](std::size_t i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
    return byte(i) >= low && byte(i) <= high;
  };
  const std::uint8_t lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

void AppendEscape(std::string& out, unsigned value) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", value);
  out += escape;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte < 0x80) {
      switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (byte < 0x20 || byte == 0x7F) AppendEscape(out, byte);
          else out += static_cast<char>(byte);
      }
      ++at;
    } else if (const std::size_t length = MultiByteSequence(bytes, at)) {
      // The controls U+0080 to U+009F (0x9b starts a terminal's control
      // sequence) are escaped as those below U+0020 are.
      const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
      if (byte == 0xC2 && second <= 0x9F) AppendEscape(out, second);
      else out.append(bytes, at, length);
      at += length;
    } else {
      AppendEscape(out, 0xDC00u + byte);
      ++at;
    }
  }
  return out + "\"";
}

}  // namespace vidmend::cli
