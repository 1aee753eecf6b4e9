/*
 * Parses /proc/self/mountinfo text into records of device number, file system type and super
 * options, and finds a device's first record.
 */
#include "mount_table.h"

#include <charconv>

namespace vidmend {
namespace {

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    // Runs of spaces count as one separator, and leading or trailing spaces yield no empty field.
    const auto start = line.find_first_not_of(' ', pos);
    if (start == std::string_view::npos) break;
    auto end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    pos = end;
  }
  return fields;
}

bool ParseUnsigned(std::string_view text, unsigned& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole field must be digits, so "8x" or an empty text fails.
  return ec == std::errc() && end == text.data() + text.size();
}

// Line: id parent major:minor root mountpoint options [optional...] - fstype source superoptions
bool ParseLine(std::string_view line, MountEntry& entry) {
  const auto fields = SplitFields(line);
  if (fields.size() < 10) return false;
  const auto colon = fields[2].find(':');
  if (colon == std::string_view::npos) return false;
  if (!ParseUnsigned(fields[2].substr(0, colon), entry.major) ||
      !ParseUnsigned(fields[2].substr(colon + 1), entry.minor)) {
    return false;
  }
  // The optional fields vary in number, so the dash is sought from the seventh field on, and only
  // while the three fields after it exist. "22 1 8:1 / /media/card rw - vfat /dev/sdb1
  // rw,time_offset=-60" has its dash at index 6, giving major 8, minor 1, vfat and the last field.
  for (std::size_t i = 6; i + 3 < fields.size(); ++i) {
    if (fields[i] == "-") {
      entry.fsType = std::string(fields[i + 1]);
      entry.superOptions = std::string(fields[i + 3]);
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<MountEntry> ParseMountInfo(std::string_view text) {
  std::vector<MountEntry> mounts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    MountEntry entry;
    if (ParseLine(text.substr(pos, end - pos), entry)) mounts.push_back(std::move(entry));
    pos = end + 1;
  }
  return mounts;
}

const MountEntry* FindMount(const std::vector<MountEntry>& mounts, unsigned major,
                            unsigned minor) {
  for (const auto& mount : mounts) {
    if (mount.major == major && mount.minor == minor) return &mount;
  }
  return nullptr;
}

}  // namespace vidmend
