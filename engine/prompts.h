// Texts of the Abort / Retry / Ignore questions of a copy pass.
#pragma once

#include <string>

#include "host.h"

namespace vidmend {

inline constexpr char kPromptCaption[] = "Warning";

// The source cannot be opened or read.
std::string ReadFailurePrompt(const std::string& sourceName, ErrorCode code);
// The copy cannot be created or written; cause is the line that says why:
// "File probably already exists." where the error says the name is taken,
// otherwise the system's text for the code.
std::string WriteFailurePrompt(const std::string& baseName, ErrorCode code,
                               const std::string& cause);
// The cause line of a write failure with code, as the host words it.
std::string WriteFailureCause(const FileHost& files, ErrorCode code);
std::string CreationTimeReadPrompt(const std::string& sourceName, ErrorCode code);
std::string CreationTimeWritePrompt(const std::string& baseName, ErrorCode code);

}  // namespace vidmend
