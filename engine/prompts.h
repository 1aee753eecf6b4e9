// Texts of the Abort / Retry / Ignore questions of a copy pass.
#pragma once

#include <string>

#include "host.h"

namespace vidmend {

inline constexpr char kPromptCaption[] = "Warning";

// The source cannot be opened or read.
std::string ReadFailurePrompt(const std::string& sourceName, ErrorCode code);
// The copy cannot be created or written. The wording with overwrite clear says
// that the file probably exists already.
std::string WriteFailurePrompt(const std::string& baseName, ErrorCode code,
                               bool overwrite);
std::string CreationTimeReadPrompt(const std::string& sourceName, ErrorCode code);
std::string CreationTimeWritePrompt(const std::string& baseName, ErrorCode code);

}  // namespace vidmend
