/*
 * Chooses the fixed offset that a local-stamp file system subtracted from its stamps: from the
 * mount's type and superblock options when the entry is known, else from the statfs type.
 * ReadFatClockOptions keeps only tz=UTC and a well-formed time_offset from the comma-separated
 * options.
 */
#include "wall_clock_offset.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace vidmend {
namespace {

// statfs' f_type of the file systems that keep local stamps.
constexpr long kMsdosMagic = 0x4d44;
constexpr long kExfatMagic = 0x2011BAB0;
constexpr long kFuseMagic = 0x65735546;

struct FatClockOptions {
  bool utc = false;
  std::optional<int> timeOffsetMinutes;
};

FatClockOptions ReadFatClockOptions(std::string_view options) {
  FatClockOptions result;
  std::size_t pos = 0;
  // Running while pos <= size also reads the last option, which ends at no comma:
  // "rw,time_offset=-60" yields "rw", then "time_offset=-60", and pos then passes the size.
  while (pos <= options.size()) {
    auto end = options.find(',', pos);
    if (end == std::string_view::npos) end = options.size();
    const auto option = options.substr(pos, end - pos);
    constexpr std::string_view kTimeOffset = "time_offset=";
    if (option == "tz=UTC") {
      result.utc = true;
    } else if (option.starts_with(kTimeOffset)) {
      const auto number = option.substr(kTimeOffset.size());
      int minutes = 0;
      const auto [last, ec] =
          std::from_chars(number.data(), number.data() + number.size(), minutes);
      // The whole rest must parse as an int, so "time_offset=60x" or an overflowing number sets
      // nothing; a later valid time_offset overwrites an earlier one.
      if (ec == std::errc() && last == number.data() + number.size()) {
        result.timeOffsetMinutes = minutes;
      }
    }
    pos = end + 1;
  }
  return result;
}

}  // namespace

std::optional<std::int64_t> LocalStampOffset(const MountEntry* mount, long statfsType,
                                             int sysTzMinutesWest,
                                             std::int64_t nowOffsetSeconds) {
  // Minutes west become seconds east, so 60 west gives -3600.
  const std::int64_t sysTz = -std::int64_t{sysTzMinutesWest} * 60;
  if (mount == nullptr) {
    switch (statfsType) {
      case kMsdosMagic: return sysTz;
      case kExfatMagic: return 0;
      case kFuseMagic: return nowOffsetSeconds;
      default: return std::nullopt;
    }
  }
  const auto& type = mount->fsType;
  if (type == "vfat" || type == "msdos") {
    const auto options = ReadFatClockOptions(mount->superOptions);
    // time_offset outranks tz=UTC: with both given, time_offset=120 yields 7200.
    if (options.timeOffsetMinutes) return std::int64_t{*options.timeOffsetMinutes} * 60;
    if (options.utc) return 0;
    return sysTz;
  }
  if (type == "exfat") {
    const auto options = ReadFatClockOptions(mount->superOptions);
    return std::int64_t{options.timeOffsetMinutes.value_or(0)} * 60;
  }
  if (type == "fuseblk") return nowOffsetSeconds;
  return std::nullopt;
}

}  // namespace vidmend
