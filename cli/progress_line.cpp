#include "progress_line.h"

#include <cmath>
#include <cstdio>

#include "terminal_user.h"

namespace vidmend::cli {
namespace {

// Below this much time, a rate says more about start-up than about the copy.
constexpr double kShortestMeasure = 0.5;

}  // namespace

std::string FormatRate(std::uint64_t bytes, double seconds) {
  if (seconds <= 0 || bytes == 0) return {};
  return HumanSize(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds)) + "/s";
}

std::string FormatDuration(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(std::max(seconds, 0.0)));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                  whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

std::string FormatProgressLine(const PassProgress& p) {
  std::string line = "[" + std::to_string(p.fileNumber) + "/" + std::to_string(p.fileCount) +
                     "] " + p.source + " -> " + p.target + "  " + HumanSize(p.bytesDone) +
                     " of " + HumanSize(p.bytesTotal);
  const std::string rate = p.seconds < kShortestMeasure ? "" : FormatRate(p.bytesDone, p.seconds);
  if (rate.empty()) return line;
  line += "  " + rate;
  if (p.bytesTotal > p.bytesDone) {
    const double perSecond = static_cast<double>(p.bytesDone) / p.seconds;
    line += "  " + FormatDuration(static_cast<double>(p.bytesTotal - p.bytesDone) / perSecond) +
            " left";
  }
  return line;
}

}  // namespace vidmend::cli
