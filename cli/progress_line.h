// The progress line of vidmend-cli: where a pass stands, how fast it goes and
// how long it has left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vidmend::cli {

struct PassProgress {
  std::uint64_t fileNumber = 0;  // of the file being copied, from 1
  std::uint64_t fileCount = 0;
  std::string source;            // as printed
  std::string target;            // as printed, relative to the target folder
  std::uint64_t bytesDone = 0;   // of the whole pass
  std::uint64_t bytesTotal = 0;
  double seconds = 0;            // since the copying began
};

// "[3/12] MOV003.MOD -> 2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB
// 35.2 MB/s  1:20 left"; the rate and the time left only once there is a
// rate to tell. With a width (columns; 0 for none) the line stays shorter
// than it, so that it never wraps: the names lose their middle to "…", then
// the rest is told more tightly ("1.2/4.0 GB"), and only then are the names
// left out; the counts, bytes, rate and time left stay.
std::string FormatProgressLine(const PassProgress& progress, int width = 0);

// The columns text takes on a terminal, counted so that it never takes more:
// a character from U+1100 on counts as two.
std::size_t DisplayColumns(const std::string& text);

// text in at most columns, its middle replaced by "…" where it is longer.
std::string ElidedMiddle(const std::string& text, std::size_t columns);

// "35.2 MB/s" for bytes over seconds; empty where there is nothing to tell.
std::string FormatRate(std::uint64_t bytes, double seconds);

// "1:20", "1:02:03".
std::string FormatDuration(double seconds);

}  // namespace vidmend::cli
