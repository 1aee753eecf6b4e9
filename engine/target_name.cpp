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
                    const std::string& baseName, DateFolderFormat format) {
  targetPath += DateFolderName(baseName, format);
  const bool made = files.MakeDirectory(targetPath);
  targetPath += files.Separator();
  return made;
}

TargetPath BuildTargetPath(FileHost& files, const CopyOptions& options,
                           const FindEntry& entry) {
  std::optional<CalendarTime> created;
  if (entry.timeCreate) created = files.LocalTime(*entry.timeCreate);
  // A dated name has room for a four-digit year only.
  if (created && (created->year < 1000 || created->year > 9999)) created.reset();

  TargetPath target;
  target.recordingTime = created.has_value();
  target.baseName = MakeTargetName(entry.name, created, options.toExtension);
  target.path = options.toDirectory;
  // A name kept for want of a date says nothing about the recording day.
  const bool hasDate = created.has_value() || TakesOverSourceName(entry.name);
  if (options.createSubDirs && hasDate && target.baseName.size() > 9) {
    if (!MakeDateFolder(files, target.path, target.baseName, options.dateFormat)) {
      target.folderNotMade = target.path.substr(0, target.path.size() - 1);
    }
  }
  target.path += target.baseName;
  return target;
}

}  // namespace vidmend
