#include "target_name.h"

#include <cstdio>

namespace vidmend {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A source name that already carries a date: longer than 12 characters and
// beginning with two digits.
bool TakesOverSourceName(const std::string& name) {
  return name.size() > 12 && IsDigit(name[0]) && IsDigit(name[1]);
}

// Position of the last dot after the first character, or 0 when there is none.
std::size_t LastDotAfterFirst(const std::string& name) {
  std::size_t pos = name.empty() ? 0 : name.size() - 1;
  while (pos > 0 && name[pos] != '.') --pos;
  return pos;
}

std::string DatedName(const CalendarTime& t, const std::string& toExtension) {
  char fields[64];
  std::snprintf(fields, sizeof fields, "%lld%2.2d%2.2d-%2.2d%2.2d%2.2d.",
                static_cast<long long>(t.year), t.month, t.day, t.hour, t.minute,
                t.second);
  return fields + toExtension;
}

// True where name begins with a date of the calendar as yyyymmdd, the year of
// four digits from 1000 on: the date the date folder can be cut from.
bool BeginsWithDate(const std::string& name) {
  if (name.size() < 8) return false;
  int fields[3] = {0, 0, 0};
  constexpr std::size_t kEnds[3] = {4, 6, 8};
  std::size_t at = 0;
  for (int field = 0; field < 3; ++field) {
    for (; at < kEnds[field]; ++at) {
      if (!IsDigit(name[at])) return false;
      fields[field] = fields[field] * 10 + (name[at] - '0');
    }
  }
  const auto [year, month, day] = fields;
  return year >= 1000 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// Characters [at, at + count) of name, as many of them as it has.
std::string Piece(const std::string& name, std::size_t at, std::size_t count) {
  return at < name.size() ? name.substr(at, count) : std::string();
}

}  // namespace

std::string MakeTargetName(const std::string& sourceName,
                           const std::optional<CalendarTime>& created,
                           const std::string& toExtension) {
  const std::size_t dot = LastDotAfterFirst(sourceName);
  if (TakesOverSourceName(sourceName)) {
    if (dot == 0) return sourceName;
    return sourceName.substr(0, dot + 1) + toExtension;
  }
  if (created) return DatedName(*created, toExtension);
  // No date to name the copy after: keep the source's own name.
  if (dot == 0) return sourceName + "." + toExtension;
  return sourceName.substr(0, dot + 1) + toExtension;
}

std::string DateFolderName(const std::string& baseName, DateFolderFormat format) {
  const std::string year = Piece(baseName, 0, 4);
  const std::string month = Piece(baseName, 4, 2);
  const std::string day = Piece(baseName, 6, 2);
  switch (format) {
    case kDateDayMonthYear: return day + "-" + month + "-" + year;
    case kDateMonthDayYear: return month + "-" + day + "-" + year;
    case kDateCompact: return Piece(baseName, 0, 8);
    default: return year + "-" + month + "-" + day;
  }
}

bool MakeDateFolder(FileHost& files, std::string& targetPath,
                    const std::string& datedName, DateFolderFormat format) {
  targetPath += DateFolderName(datedName, format);
  const bool made = files.MakeDirectory(targetPath);
  targetPath += files.Separator();
  return made;
}

std::optional<CalendarTime> EntryLocalTime(const FileHost& files, const FindEntry& entry) {
  if (!entry.timeCreate) return std::nullopt;
  return files.LocalTime(*entry.timeCreate);
}

TargetPath BuildTargetPath(FileHost& files, const CopyOptions& options,
                           const FindEntry& entry) {
  return BuildTargetPath(files, options, entry, EntryLocalTime(files, entry));
}

TargetPath BuildTargetPath(FileHost& files, const CopyOptions& options,
                           const FindEntry& entry, std::optional<CalendarTime> created) {
  // A dated name has room for a four-digit year only.
  if (created && (created->year < 1000 || created->year > 9999)) created.reset();

  TargetPath target;
  target.recordingTime = created.has_value();
  target.baseName = MakeTargetName(entry.name, created, options.toExtension);
  target.path = options.toDirectory;
  if (options.createSubDirs) {
    // The folder is cut from a name that begins with a date (every dated name
    // does); a kept name that does not gets the folder of its recording day.
    // A name kept for want of a time says nothing sure of the day: no folder.
    const bool named = created.has_value() || TakesOverSourceName(entry.name);
    bool made = true;
    if (named && BeginsWithDate(target.baseName)) {
      if (target.baseName.size() > 9) {
        made = MakeDateFolder(files, target.path, target.baseName, options.dateFormat);
      }
    } else if (created) {
      made = MakeDateFolder(files, target.path, DatedName(*created, ""), options.dateFormat);
    }
    if (!made) {
      target.folderNotMade = target.path.substr(0, target.path.size() - 1);
      target.folderError = files.LastError();
    }
  }
  target.path += target.baseName;
  return target;
}

}  // namespace vidmend
