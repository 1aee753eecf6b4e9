// The record of times a repair keeps for a recording, as tests write it.
#pragma once

#include <cstdint>
#include <string>

#include "kept_times.h"
#include "recording_print.h"

namespace vidmend::testing {

inline std::string PrintOf(const std::string& bytes) {
  return RecordingPrint({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// The record kept for a file of bytes whose times were modified and created.
inline std::string KeptRecordOf(std::int64_t modified, const std::string& bytes,
                                std::int64_t created = 0) {
  return EncodeKeptTimes({modified, created, bytes.size(), PrintOf(bytes)});
}

}  // namespace vidmend::testing
