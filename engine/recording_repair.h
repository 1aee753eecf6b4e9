// The examination of one recording on disk, and its repair in place: the
// blocks that the copy pass would correct are counted and, when repairing,
// only their changed bytes are written back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "formats/ratio_mending.h"
#include "formats/camera_clock.h"
#include "formats/display_ratio.h"
#include "recording_files.h"

namespace vidmend {

enum class RepairMode {
  Check,   // read only
  Repair,  // write the corrections in place
};

enum class RecordingStatus {
  NeedsRepair,  // at least one block would change
  Repaired,     // the corrections are written and on disk
  Correct,      // blocks of this kind exist and none would change
  Other,        // no block of this kind: not a recording that is mended
  Error,        // it could not be read or written
};

// "needs-repair", "repaired", "correct", "other", "error".
const char* StatusName(RecordingStatus status);

struct BlockCounts {
  std::uint64_t display720 = 0;
  std::uint64_t display540Aspect = 0;
  std::uint64_t display540 = 0;
  std::uint64_t display704 = 0;

  bool NeedRepair() const { return display720 + display540Aspect + display540 > 0; }
};

struct RecordingReport {
  std::string path;
  RecordingStatus status = RecordingStatus::Other;
  std::uint64_t bytes = 0;
  BlockCounts blocks;
  std::string error;  // the reason, for Error
  // Where the aspect of its sequence headers was looked at: the aspect they
  // are set to, what they announced and what changed ("aspect 4:3->16:9 in
  // 37 headers").
  std::optional<DisplayAspect> wantedAspect;
  AspectCounts headers;
  std::string aspectNote;
  // What its sidecar tells, where it has one: the aspect it was filmed in,
  // or why the sidecar was ignored.
  std::optional<DisplayAspect> sidecarAspect;
  std::optional<CalendarTime> sidecarTime;  // the camera's clock at its start
  std::string sidecarNote;
  // A record of times found with the file that was not put back, and what
  // became of it ("a times record left by another file of this name,
  // dropped").
  std::string recordNote;
  bool recordStays = false;  // it could not be dropped
  // The file's own creation time, told beside the sidecar's.
  std::optional<CalendarTime> fileTime;
  // A transport stream (AVCHD, TOD): only its first chunk is read, and
  // nothing of it is mended.
  bool transportStream = false;
  // The camera's clock in the stream, and the zone recorded beside it, where
  // it holds one; otherwise why it holds none.
  std::optional<CalendarTime> streamTime;
  std::optional<RecordedZone> streamZone;
  std::string streamNote;
};

// Files examined so far in a run, by volume and index.
using ExaminedFiles = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// Reads in chunks of this size, at offsets that are multiples of it.
inline constexpr std::size_t kExaminationChunk = std::size_t{1} << 20;

// Asked before each chunk; true ends the examination there.
using StopCheck = std::function<bool()>;

// Examines the file at path and, with RepairMode::Repair, mends it in place:
// it is opened for writing only when a block needs it, keeps its identity, and
// gets its times back. Its times are kept on disk beside it before its first
// byte changes and dropped once it has them back, so that a repair cut off by
// a crash leaves them to the next: until then the file needs repair, and
// repairing it puts them back. Empty when the file is in examined already
// (named twice, or reached by another link); otherwise it is added. A stop
// leaves an Error, with the blocks mended so far mended and the times put back.
// With aspect given, every sequence header is set to it after the fixed-place
// correction, one changed byte per header (Unknown counts them only).
std::optional<RecordingReport> ExamineRecording(RecordingFiles& files, const std::string& path,
                                                RepairMode mode, ExaminedFiles& examined,
                                                const StopCheck& stopped = {},
                                                std::optional<DisplayAspect> aspect = {});

// A report of Error for path with reason.
RecordingReport ErrorReport(const std::string& path, const std::string& reason);

}  // namespace vidmend
