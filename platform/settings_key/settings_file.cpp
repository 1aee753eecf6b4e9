/*
 * Converts a settings key's values to and from their text form. Escape turns arbitrary bytes into
 * printable ASCII with backslash escapes, and Format writes the header and then one escaped
 * name=text line per value. Parse splits text at line breaks, decodes each line and merges
 * repeated names. A value's trailing NUL is dropped on writing and restored on reading, while a
 * value without one is written with the \! marker, so both kinds come back byte for byte. Find
 * compares names without regard to ASCII case, and Parse merges through it.
 */
#include "settings_file.h"

#include <cstddef>

namespace vidmend::settings_file {
namespace {

constexpr std::string_view kHeader =
    "; Vidmend settings: one value a line, name=text.\n"
    "; In names and texts \\\\ is a backslash, \\n a line break, \\r, \\t and \\xHH\n"
    "; other bytes. A text ending in \\! is stored without its terminating NUL.\n";

// Marks a value whose bytes do not end in a NUL; every other value gets one back.
constexpr std::string_view kUnterminated = "\\!";

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Hex-escapes control bytes, DEL and every byte above it, plus the characters that would start a
// comment, a section or an '=' split.
bool NeedsHexEscape(unsigned char c) {
  if (c < 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '=': case ';': case '#': case '"': case '[': case ']':
      return true;
    default:
      return false;
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

unsigned char LowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Decodes escaped text into out; false on a malformed escape.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // A backslash at the very end of the text has nothing to escape and is malformed.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\': out.push_back('\\'); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        // \x needs two more characters. For "\x4", i + 2 equals the size, so the text is rejected.
        if (i + 2 >= text.size()) return false;
        int high = HexValue(text[i + 1]);
        int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool ParseLine(std::string_view line, Value& value) {
  // Accepts CRLF line endings.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Escape never leaves a raw ';', '#' or '[', so a line starting with one is a comment or a
  // section, not a value.
  if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') {
    return false;
  }
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  std::string_view text = line.substr(equals + 1);
  bool terminated = true;
  if (text.size() >= kUnterminated.size() &&
      text.substr(text.size() - kUnterminated.size()) == kUnterminated) {
    // "\\!" ends in an escaped backslash and a plain '!', not in the marker.
    std::size_t backslashes = 0;
    // Counts the marker's own backslash and the run before it. For "a\!" the count is 1, odd, so
    // it is the marker. For "a\\!" it is 2, even, so it is an escaped backslash followed by '!'.
    for (std::size_t i = text.size() - 1; i-- > 0 && text[i] == '\\';) ++backslashes;
    if (backslashes % 2 == 1) {
      terminated = false;
      text.remove_suffix(kUnterminated.size());
    }
  }
  if (!Unescape(line.substr(0, equals), value.name)) return false;
  if (!Unescape(text, value.data)) return false;
  if (terminated) value.data.push_back('\0');
  return true;
}

}  // namespace

std::string Escape(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (NeedsHexEscape(c)) {
          out += "\\x";
          // High nibble, then low nibble: '=' (0x3D) becomes "\x3D".
          out.push_back(kHexDigits[c >> 4]);
          out.push_back(kHexDigits[c & 0x0F]);
        } else {
          out.push_back(ch);
        }
    }
  }
  return out;
}

Values Parse(std::string_view text) {
  Values values;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a newline is still parsed.
    text = (end == std::string_view::npos) ? std::string_view() : text.substr(end + 1);
    Value value;
    if (!ParseLine(line, value)) continue;
    // A repeated name replaces the earlier data in place, keeping the first line's position and
    // spelling.
    if (Value* existing = Find(values, value.name)) {
      existing->data = std::move(value.data);
    } else {
      values.push_back(std::move(value));
    }
  }
  return values;
}

std::string Format(const Values& values) {
  std::string text(kHeader);
  for (const Value& value : values) {
    text += Escape(value.name);
    text += '=';
    // Empty data has no NUL, so it is written as "name=\!" and reads back empty.
    if (!value.data.empty() && value.data.back() == '\0') {
      text += Escape(std::string_view(value.data).substr(0, value.data.size() - 1));
    } else {
      text += Escape(value.data);
      text += kUnterminated;
    }
    text += '\n';
  }
  return text;
}

Value* Find(Values& values, std::string_view name) {
  // Shares the search with the const overload.
  return const_cast<Value*>(Find(static_cast<const Values&>(values), name));
}

const Value* Find(const Values& values, std::string_view name) {
  for (const Value& value : values) {
    // Names of different lengths never match. Bytes outside A–Z must match exactly.
    if (value.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; same && i < name.size(); ++i) {
      same = LowerAscii(static_cast<unsigned char>(value.name[i])) ==
             LowerAscii(static_cast<unsigned char>(name[i]));
    }
    if (same) return &value;
  }
  return nullptr;
}

}  // namespace vidmend::settings_file
