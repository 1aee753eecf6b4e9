#include "progress_line.h"

#include <cmath>
#include <cstdio>
#include <vector>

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

namespace {

// Where the names get less room than this, they are left out.
constexpr std::size_t kNarrowestNames = 20;

constexpr char kEllipsis[] = "\u2026";

bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether a terminal shows the character in two columns: the East Asian
// wide and full-width ranges, emoji among them.
bool TakesTwoColumns(std::uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

// The columns of the character whose first byte is at text[at]; returns its
// length in bytes. Names reach here with every byte that is no character
// written out, so each sequence is whole.
std::size_t CharacterAt(const std::string& text, std::size_t at, std::size_t& columns) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::uint32_t c = lead >= 0xF0 ? lead & 0x07u : lead >= 0xE0 ? lead & 0x0Fu : lead & 0x1Fu;
  std::size_t length = 1;
  while (at + length < text.size() && Continues(text[at + length])) {
    c = (c << 6) | (static_cast<unsigned char>(text[at + length]) & 0x3Fu);
    ++length;
  }
  columns = length > 1 && TakesTwoColumns(c) ? 2 : 1;
  return length;
}

// The bytes of text's start that take at most columns.
std::size_t HeadFitting(const std::string& text, std::size_t columns) {
  std::size_t at = 0, used = 0, width = 0;
  while (at < text.size()) {
    const std::size_t length = CharacterAt(text, at, width);
    if (used + width > columns) break;
    used += width;
    at += length;
  }
  return at;
}

// The first byte of text's end that takes at most columns.
std::size_t TailFitting(const std::string& text, std::size_t columns) {
  std::vector<std::size_t> starts;
  std::vector<std::size_t> widths;
  for (std::size_t at = 0, width = 0; at < text.size(); at += CharacterAt(text, at, width)) {
    starts.push_back(at);
  }
  for (const std::size_t at : starts) {
    std::size_t width = 0;
    CharacterAt(text, at, width);
    widths.push_back(width);
  }
  std::size_t from = text.size(), used = 0;
  for (std::size_t i = starts.size(); i-- > 0 && used + widths[i] <= columns;) {
    used += widths[i];
    from = starts[i];
  }
  return from;
}

// "MOV003.MOD -> 2009-06-27/20090627-093310.mpg" in at most columns, each
// name losing its middle, the shorter one first keeping what it can.
std::string Names(const PassProgress& p, std::size_t columns) {
  const std::string arrow = " -> ";
  const std::string whole = p.source + arrow + p.target;
  if (DisplayColumns(whole) <= columns) return whole;
  const std::size_t room = columns - arrow.size();
  const std::size_t source = DisplayColumns(p.source);
  const std::size_t target = DisplayColumns(p.target);
  const std::size_t half = room / 2;
  const std::size_t forSource =
      source <= half ? source : target <= room - half ? room - target : half;
  return ElidedMiddle(p.source, forSource) + arrow + ElidedMiddle(p.target, room - forSource);
}

// "1.2 GB of 4.0 GB", or tightly "1.2/4.0 GB".
std::string Bytes(const PassProgress& p, bool tight) {
  const std::string done = HumanSize(p.bytesDone);
  const std::string total = HumanSize(p.bytesTotal);
  if (!tight) return done + " of " + total;
  const std::size_t unit = done.rfind(' ');
  const bool sameUnit = done.substr(unit) == total.substr(total.rfind(' '));
  return (sameUnit ? done.substr(0, unit) : done) + "/" + total;
}

}  // namespace

std::size_t DisplayColumns(const std::string& text) {
  std::size_t columns = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t width = 0;
    at += CharacterAt(text, at, width);
    columns += width;
  }
  return columns;
}

std::string ElidedMiddle(const std::string& text, std::size_t columns) {
  if (DisplayColumns(text) <= columns) return text;
  if (columns == 0) return "";
  const std::size_t kept = columns - 1;  // the ellipsis takes one
  return text.substr(0, HeadFitting(text, kept - kept / 2)) + kEllipsis +
         text.substr(TailFitting(text, kept / 2));
}

std::string FormatProgressLine(const PassProgress& p, int width) {
  std::string counts = "[";  // appended to, as "[" + a string trips GCC 12's -Wrestrict
  counts += std::to_string(p.fileNumber) + "/" + std::to_string(p.fileCount) + "] ";
  const std::string rate = p.seconds < kShortestMeasure ? "" : FormatRate(p.bytesDone, p.seconds);
  std::string left;
  if (!rate.empty() && p.bytesTotal > p.bytesDone) {
    const double perSecond = static_cast<double>(p.bytesDone) / p.seconds;
    left = FormatDuration(static_cast<double>(p.bytesTotal - p.bytesDone) / perSecond) + " left";
  }
  // The last column stays free: a line that fills it wraps on some terminals.
  const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) - 1 : 0;
  std::string tail;
  for (const bool tight : {false, true}) {
    const std::string gap = tight ? " " : "  ";
    tail = Bytes(p, tight);
    if (!rate.empty()) tail += gap + rate;
    if (!left.empty()) tail += gap + left;
    tail = gap + tail;
    if (width <= 0) return counts + Names(p, std::string::npos) + tail;
    const std::size_t fixed = counts.size() + DisplayColumns(tail);
    if (fixed + kNarrowestNames <= columns) return counts + Names(p, columns - fixed) + tail;
  }
  const std::string line = counts + tail.substr(1);
  return line.substr(0, HeadFitting(line, columns));
}

}  // namespace vidmend::cli
