#include "kept_times.h"

#include <charconv>
#include <string_view>

namespace vidmend {
namespace {

constexpr std::string_view kVersion = "vidmend-times 1";

// Reads one number and the character after it from text; false when there is
// no number, or the wrong character follows.
template <typename Number>
bool TakeNumber(std::string_view& text, Number& value, char after) {
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next == end || *next != after) return false;
  text.remove_prefix(static_cast<std::size_t>(next - text.data()) + 1);
  return true;
}

}  // namespace

std::string EncodeKeptTimes(const KeptTimes& times) {
  return std::string(kVersion) + " " + std::to_string(times.modified) + " " +
         std::to_string(times.created) + " " + std::to_string(times.size) + "\n";
}

std::optional<KeptTimes> DecodeKeptTimes(const std::string& record) {
  std::string_view text = record;
  if (text.substr(0, kVersion.size() + 1) != std::string(kVersion) + " ") return std::nullopt;
  text.remove_prefix(kVersion.size() + 1);
  KeptTimes times;
  if (!TakeNumber(text, times.modified, ' ') || !TakeNumber(text, times.created, ' ') ||
      !TakeNumber(text, times.size, '\n') || !text.empty()) {
    return std::nullopt;
  }
  return times;
}

std::string KeptTimesFileName(const std::string& path, const std::string& separators) {
  const std::size_t cut = path.find_last_of(separators);
  const std::size_t name = cut == std::string::npos ? 0 : cut + 1;
  return path.substr(0, name) + "." + path.substr(name) + ".vidmend-times";
}

}  // namespace vidmend
