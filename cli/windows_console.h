// The console of a Windows program prints in the OEM code page unless told
// otherwise; the program's text is UTF-8.
#pragma once

namespace vidmend::cli {

// Makes the console show the program's UTF-8 output as it is; nothing elsewhere.
void UseUtf8Console();

}  // namespace vidmend::cli
