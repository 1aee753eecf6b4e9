// The system's own words for its error codes.
#pragma once

#include <string>

#include "host.h"

namespace vidmend {

// "Not a directory": the system's text for code, without a final full stop.
std::string SystemErrorText(ErrorCode code);
// True where code says that a file of the name exists already.
bool IsNameTakenError(ErrorCode code);

}  // namespace vidmend
