// The text form of one settings key: a header comment, then one "name=text" line
// per value. Names and texts are arbitrary bytes and are escaped so that every
// byte sequence survives the trip through a line-based file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vidmend::settings_file {

// One value as the key holds it: its name and its exact bytes (for a REG_SZ text
// normally the text followed by its NUL).
struct Value {
  std::string name;
  std::string data;
};
using Values = std::vector<Value>;

// Reads the values of a file's text. Lines that do not parse (no '=', a bad
// escape) are passed over; of two lines with the same name the later wins.
Values Parse(std::string_view text);

// The whole file text for values, in their order.
std::string Format(const Values& values);

// The value named name, compared without regard to ASCII case as the registry
// does; null when there is none.
Value* Find(Values& values, std::string_view name);
const Value* Find(const Values& values, std::string_view name);

// Escaped form of bytes, using only printable ASCII other than '=', ';', '#',
// '"', '[' and ']'.
std::string Escape(std::string_view bytes);

}  // namespace vidmend::settings_file
