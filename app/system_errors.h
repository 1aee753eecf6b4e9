// The host's words for its error codes, as the end-of-pass box uses them.
#pragma once

#include "end_of_pass_text.h"

// Not found: no such file or folder, or a path through something that is none.
bool IsNotFoundError(vidmend::ErrorCode code);
// The system's text for the code.
std::string SystemErrorText(vidmend::ErrorCode code);

inline constexpr ErrorWording kSystemErrorWording{IsNotFoundError, SystemErrorText};
