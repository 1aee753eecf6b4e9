// The window title while a pass runs: "3 of 12 · 42 % — Vidmend".
#pragma once

#include <cstdint>
#include <string>

// The share of the planned bytes done, 0 to 100, rounded down.
inline int PercentDone(std::uint64_t bytesDone, std::uint64_t bytesPlanned) {
  if (bytesPlanned == 0) return 0;
  if (bytesDone >= bytesPlanned) return 100;
  return static_cast<int>(static_cast<long double>(bytesDone) * 100 / bytesPlanned);
}

// fileNumber counts from 1; a pass that meets more files than were planned
// shows the larger count.
inline std::string ProgressTitle(std::uint64_t fileNumber, std::uint64_t filesPlanned,
                                 std::uint64_t bytesDone, std::uint64_t bytesPlanned,
                                 const std::string& title) {
  const std::uint64_t files = fileNumber > filesPlanned ? fileNumber : filesPlanned;
  return std::to_string(fileNumber) + " of " + std::to_string(files) + " \u00b7 " +
         std::to_string(PercentDone(bytesDone, bytesPlanned)) + " % \u2014 " + title;
}
