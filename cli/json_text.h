// JSON strings for any bytes.
#pragma once

#include <string>

namespace vidmend::cli {

// bytes as a quoted JSON string that is valid UTF-8 and pure ASCII outside
// well-formed UTF-8 sequences. A byte that is not part of one becomes the
// escape \udcXX of its value XX (the "surrogateescape" of Python and other
// tools), so the exact bytes can be had back: in Python,
// json.loads(line)["path"].encode("utf-8", "surrogateescape").
std::string JsonString(const std::string& bytes);

}  // namespace vidmend::cli
