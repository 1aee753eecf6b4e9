#include "recording_repair.h"

#include <algorithm>
#include <vector>

#include "picture_format.h"

namespace vidmend {
namespace {

constexpr char kNotRegularFile[] = "not a regular file";
constexpr char kChanged[] = "the file changed while it was examined";
constexpr char kStopped[] = "stopped before the end of the file";

class Examination {
 public:
  Examination(RecordingFiles& files, const std::string& path, RepairMode mode,
              const StopCheck& stopped)
      : files_(files), path_(path), mode_(mode), stopped_(stopped) {
    report_.path = path;
  }
  Examination(const Examination&) = delete;
  Examination& operator=(const Examination&) = delete;
  ~Examination() {
    if (writer_ != kInvalidHandle) files_.Close(writer_);
    if (reader_ != kInvalidHandle) files_.Close(reader_);
  }

  std::optional<RecordingReport> Run(ExaminedFiles& examined) {
    if (!Open()) return report_;
    if (!examined.emplace(before_.volume, before_.index).second) return std::nullopt;
    report_.bytes = before_.size;
    if (!ReadAll() || !FinishWrites() || !StillAsBefore()) {
      // Corrections written before a failure of our own (or a stop) stay, and
      // the file gets its time back; a file someone else changed keeps theirs.
      if (writer_ != kInvalidHandle && !changedByOthers_) {
        files_.RestoreTimes(writer_, before_);
        files_.Flush(writer_);
      }
      return report_;
    }
    report_.status = StatusOfBlocks();
    return report_;
  }

 private:
  bool Fail(const std::string& reason) {
    report_.status = RecordingStatus::Error;
    report_.error = reason;
    return false;
  }
  bool FailWithSystemReason() { return Fail(files_.ErrorText(files_.LastError())); }
  RecordingStatus StatusOfBlocks() const {
    if (report_.blocks.NeedRepair()) {
      return mode_ == RepairMode::Repair ? RecordingStatus::Repaired : RecordingStatus::NeedsRepair;
    }
    return report_.blocks.display704 > 0 ? RecordingStatus::Correct : RecordingStatus::Other;
  }

  bool FailChanged() {
    changedByOthers_ = true;
    return Fail(kChanged);
  }

  bool Open() {
    // Asked before opening: opening a device or a pipe may have effects of its own.
    const EntryKind kind = files_.KindOf(path_);
    if (kind == EntryKind::Unknown) return FailWithSystemReason();
    if (kind != EntryKind::File) return Fail(kNotRegularFile);
    reader_ = files_.OpenRead(path_);
    if (reader_ == kInvalidHandle || !files_.Stamp(reader_, before_)) {
      return FailWithSystemReason();
    }
    return before_.regular || Fail(kNotRegularFile);
  }

  // Reads the size the file had when it was opened, no more: a file that
  // grows meanwhile fails at the end instead of being read for ever.
  bool ReadAll() {
    std::vector<std::uint8_t> chunk(kExaminationChunk);
    for (std::uint64_t offset = 0; offset < before_.size;) {
      if (stopped_ && stopped_()) return Fail(kStopped);
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), before_.size - offset));
      std::size_t count = 0;
      if (!files_.ReadAt(reader_, offset, chunk.data(), wanted, count)) {
        return FailWithSystemReason();
      }
      if (count == 0) return FailChanged();  // it shrank
      if (!ExamineChunk(offset, chunk.data(), count)) return false;
      offset += count;
    }
    return true;
  }

  bool ExamineChunk(std::uint64_t offset, const std::uint8_t* data, std::size_t size) {
    bool writing = false;
    for (std::size_t at = 0; at < size; at += kBlockSize) {
      const BlockCorrection plan = PlanCorrection(data + at, std::min(kBlockSize, size - at));
      Count(plan.kind);
      if (plan.runCount == 0 || mode_ != RepairMode::Repair) continue;
      if (!writing && !BeginWrites()) return false;
      writing = true;
      for (std::size_t i = 0; i < plan.runCount; ++i) {
        const ByteRun& run = plan.runs[i];
        if (!files_.WriteAt(writer_, offset + at + run.offset, run.bytes.data(), run.length)) {
          return FailWithSystemReason();
        }
      }
    }
    if (writing && !files_.Stamp(writer_, lastWritten_)) return FailWithSystemReason();
    return true;
  }

  void Count(BlockKind kind) {
    BlockCounts& blocks = report_.blocks;
    switch (kind) {
      case BlockKind::Display720: ++blocks.display720; break;
      case BlockKind::Display540Aspect: ++blocks.display540Aspect; break;
      case BlockKind::Display540: ++blocks.display540; break;
      case BlockKind::Display704: ++blocks.display704; break;
      case BlockKind::Other: break;
    }
  }

  // Opens the file for writing at its first correction, and makes sure that
  // no one else changed it since it was opened or last written here.
  bool BeginWrites() {
    FileStamp now;
    if (writer_ == kInvalidHandle) {
      writer_ = files_.OpenReadWrite(path_);
      if (writer_ == kInvalidHandle) return FailWithSystemReason();
      lastWritten_ = before_;
    }
    if (!files_.Stamp(writer_, now)) return FailWithSystemReason();
    if (!now.SameContentStamp(lastWritten_)) return FailChanged();
    return true;
  }

  // Gives a written file its times back and puts it on disk.
  bool FinishWrites() {
    if (writer_ == kInvalidHandle) return true;
    FileStamp now;
    if (!files_.Stamp(writer_, now)) return FailWithSystemReason();
    if (!now.SameContentStamp(lastWritten_)) return FailChanged();
    if (!files_.RestoreTimes(writer_, before_) || !files_.Flush(writer_)) {
      return FailWithSystemReason();
    }
    return true;
  }

  bool StillAsBefore() {
    FileStamp after;
    if (!files_.Stamp(reader_, after)) return FailWithSystemReason();
    return after.SameContentStamp(before_) || FailChanged();
  }

  RecordingFiles& files_;
  const std::string& path_;
  RepairMode mode_;
  const StopCheck& stopped_;
  RecordingReport report_;
  FileHandle reader_ = kInvalidHandle;
  FileHandle writer_ = kInvalidHandle;
  FileStamp before_;
  FileStamp lastWritten_;
  bool changedByOthers_ = false;
};

}  // namespace

const char* StatusName(RecordingStatus status) {
  switch (status) {
    case RecordingStatus::NeedsRepair: return "needs-repair";
    case RecordingStatus::Repaired: return "repaired";
    case RecordingStatus::Correct: return "correct";
    case RecordingStatus::Other: return "other";
    case RecordingStatus::Error: return "error";
  }
  return "error";
}

std::optional<RecordingReport> ExamineRecording(RecordingFiles& files, const std::string& path,
                                                RepairMode mode, ExaminedFiles& examined,
                                                const StopCheck& stopped) {
  return Examination(files, path, mode, stopped).Run(examined);
}

RecordingReport ErrorReport(const std::string& path, const std::string& reason) {
  RecordingReport report;
  report.path = path;
  report.status = RecordingStatus::Error;
  report.error = reason;
  return report;
}

}  // namespace vidmend
