// The times a recording had before its repair began, kept beside it while it
// is being mended so that a run cut off half-way (a crash, a kill, a power
// cut) leaves them for the next run to put back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vidmend {

struct KeptTimes {
  // In the host's units, as in FileStamp.
  std::int64_t modified = 0;
  std::int64_t created = 0;
  // The file's size and print (RecordingPrint) when they were kept: a repair
  // changes neither, so a record whose size or print differs was left by
  // another file that had the same name.
  std::uint64_t size = 0;
  std::string print;

  bool operator==(const KeptTimes&) const = default;
};

// One short line of text.
std::string EncodeKeptTimes(const KeptTimes& times);
// Empty for anything EncodeKeptTimes did not write whole: a record cut off
// while it was written was never complete, so its file was not yet changed.
std::optional<KeptTimes> DecodeKeptTimes(const std::string& record);

// The longest name a file system gives a file, in bytes.
inline constexpr std::size_t kLongestFileName = 255;

// The name of the hidden file that keeps the times of the file at path where
// the file system cannot keep them with the file itself: ".NAME.vidmend-times"
// in the same folder; where that would be longer than kLongestFileName, the
// recording's name is cut short at a character and a hash of the whole name
// keeps it its own: ".NAME-START~HASH.vidmend-times".
std::string KeptTimesFileName(const std::string& path, const std::string& separators);

// True where name (without folder) is that of a hidden record file.
bool IsKeptTimesFileName(const std::string& name);

}  // namespace vidmend
