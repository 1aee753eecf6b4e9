// Names pass through the host as 8-bit text in the process's ANSI code page
// (UTF-8 when the program's manifest declares it). These helpers reach the
// calls that take UTF-16 only.
#pragma once

#include <string>

namespace vidmend {

// path in UTF-16; empty when it is not valid text in the ANSI code page.
std::wstring WideFromAnsi(const std::string& text);

// True when a and b are the same text without regard to case.
bool EqualIgnoringCase(const std::string& a, const std::string& b);

}  // namespace vidmend
