// Text from outside (names, the system's descriptions) made fit for a terminal.
#pragma once

#include <string>
#include <system_error>

#include "host.h"

namespace vidmend::cli {

// text with every control byte written out: "\n", "\t", and "\xNN" for the
// other bytes below 0x20 and for 0x7f; outside Windows also for the controls
// U+0080 to U+009F and for bytes that are not well-formed UTF-8. A name printed
// so can neither move the cursor nor pass for a line of the program's own.
std::string Escaped(const std::string& text);

// "error code 30 (Read-only file system)": the code and the system's
// description of it.
std::string DescribedCode(ErrorCode code);
// The same for an error of the standard library's file-system calls.
std::string DescribedCode(const std::error_code& error);

// A question of the copy pass ready to print: the part that holds names
// escaped, and the system's description after its error code. The pass's
// questions name their files before their code; what follows the code is
// the program's own text and keeps its line breaks.
std::string DisplayedPrompt(const std::string& prompt);

// What the code of a question means where its description hides it (a source
// that changed while copied reads "Resource temporarily unavailable");
// empty where the description says enough.
std::string PromptCause(const std::string& prompt);

}  // namespace vidmend::cli
