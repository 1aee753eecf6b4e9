/*
 * Turns error codes into strerror() text and tells EEXIST apart as a taken name.
 */
#include "error_text.h"

#include <cerrno>
#include <cstring>

namespace vidmend {

std::string SystemErrorText(ErrorCode code) { return std::strerror(static_cast<int>(code)); }

bool IsNameTakenError(ErrorCode code) { return code == EEXIST; }

}  // namespace vidmend
