#include "recording_repair.h"

#include <algorithm>
#include <span>
#include <vector>

#include "formats/transport_stream.h"
#include "kept_times.h"
#include "mended_chunk.h"
#include "formats/picture_format.h"
#include "recording_print.h"

namespace vidmend {
namespace {

constexpr char kNotRegularFile[] = "not a regular file";
constexpr char kChanged[] = "the file changed while it was examined";
constexpr char kStopped[] = "stopped before the end of the file";
constexpr char kAnotherRepair[] = "another repair of it is running";
constexpr char kTimesNotKept[] = "its times could not be kept before it was mended: ";
// What is wrong with a record of times that is not put back.
constexpr char kRecordNotWhole[] = "a times record that is not whole";
constexpr char kRecordImplausible[] = "a times record with a time no recording has";
constexpr char kRecordOfAnother[] = "a times record left by another file of this name";
constexpr char kRecordHeld[] = "a times record of the time it has already";

// The changed bytes of one block as one range from its first change to its
// last, so that a single write mends the block whole or not at all.
struct BlockWrite {
  std::size_t offset = 0;
  std::vector<std::uint8_t> bytes;
};

BlockWrite ChangedRange(const std::uint8_t* block, const BlockCorrection& plan) {
  std::size_t begin = plan.runs[0].offset;
  std::size_t end = begin;
  for (std::size_t i = 0; i < plan.runCount; ++i) {
    begin = std::min(begin, plan.runs[i].offset);
    end = std::max(end, plan.runs[i].offset + plan.runs[i].length);
  }
  BlockWrite write{begin, std::vector<std::uint8_t>(block + begin, block + end)};
  for (std::size_t i = 0; i < plan.runCount; ++i) {
    const ByteRun& run = plan.runs[i];
    std::copy_n(run.bytes.begin(), run.length, write.bytes.begin() + (run.offset - begin));
  }
  return write;
}

class Examination {
 public:
  Examination(RecordingFiles& files, const std::string& path, RepairMode mode,
              const StopCheck& stopped, std::optional<DisplayAspect> aspect)
      : files_(files), path_(path), mode_(mode), stopped_(stopped) {
    report_.path = path;
    report_.wantedAspect = aspect;
    if (aspect) mending_.emplace(*aspect);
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
    if (!ReadKeptTimes() || !ReadAll() || !FinishWrites() || !StillAsBefore()) {
      // Corrections written before a failure of our own (or a stop) stay, and
      // the file gets its time back; a file someone else changed keeps theirs.
      if (writer_ != kInvalidHandle) {
        if (changedByOthers_) {
          files_.DropRecord(writer_, path_);
        } else {
          PutTimesBack();
        }
      }
      return report_;
    }
    report_.status = StatusOfBlocks();
    if (mending_ && report_.transportStream) {
      report_.aspectNote = kAspectNotForTransportStream;
    } else if (mending_) {
      report_.headers = mending_->Counts();
      report_.aspectNote = mending_->Summary();
    }
    return report_;
  }

 private:
  bool Fail(const std::string& reason) {
    report_.status = RecordingStatus::Error;
    report_.error = reason;
    return false;
  }
  // The host's words for its last failure: those that name the record's own
  // file where it failed, the system's otherwise.
  std::string HostReason() const {
    const std::string text = files_.FailureText();
    return text.empty() ? files_.ErrorText(files_.LastError()) : text;
  }
  bool FailWithSystemReason() { return Fail(HostReason()); }
  RecordingStatus StatusOfBlocks() const {
    const AspectCounts headers = mending_ ? mending_->Counts() : AspectCounts{};
    if (report_.blocks.NeedRepair() || headers.mended > 0 || timesPending_) {
      return mode_ == RepairMode::Repair ? RecordingStatus::Repaired : RecordingStatus::NeedsRepair;
    }
    return report_.blocks.display704 > 0 || headers.headers > 0 ? RecordingStatus::Correct
                                                                : RecordingStatus::Other;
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

  // Times kept by a repair that was cut off are the file's own: the file is
  // not mended until it has them back. Whether a record is of this file is
  // judged by the file's head (JudgeRecord).
  bool ReadKeptTimes() {
    original_ = before_;
    std::string record;
    if (!files_.KeptRecord(reader_, path_, record)) return FailWithSystemReason();
    recordFound_ = !record.empty();
    kept_ = DecodeKeptTimes(record);
    if (recordFound_ && !kept_) recordProblem_ = kRecordNotWhole;
    return true;
  }

  // A whole record, of plausible times, kept for a file of this size and
  // head, is this file's: its times go back. One that holds the times the
  // file has is a leftover of a repair that gave them back; any other record
  // is told and dropped by a repair, never put back.
  void JudgeRecord(std::span<const std::uint8_t> head) {
    print_ = RecordingPrint(head);
    if (!kept_) return;
    const KeptTimes& kept = *kept_;
    if (!files_.PlausibleTime(kept.modified) ||
        (kept.created != 0 && !files_.PlausibleTime(kept.created))) {
      recordProblem_ = kRecordImplausible;
    } else if (kept.size != before_.size || kept.print != print_) {
      recordProblem_ = kRecordOfAnother;
    } else if (kept.modified == before_.modified && kept.created == before_.created) {
      recordProblem_ = kRecordHeld;
      timesKept_ = true;  // the same times as the file's: they may stand for it
    } else {
      original_.modified = kept.modified;
      original_.created = kept.created;
      timesPending_ = timesKept_ = true;
    }
  }

  // Reads the size the file had when it was opened, no more: a file that
  // grows meanwhile fails at the end instead of being read for ever.
  bool ReadAll() {
    std::vector<std::uint8_t> chunk(kExaminationChunk);
    if (before_.size == 0) JudgeRecord({});
    for (std::uint64_t offset = 0; offset < before_.size;) {
      if (stopped_ && stopped_()) return Fail(kStopped);
      const std::size_t wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), before_.size - offset));
      std::size_t count = 0;
      if (!files_.ReadAt(reader_, offset, chunk.data(), wanted, count)) {
        return FailWithSystemReason();
      }
      if (count == 0) return FailChanged();  // it shrank
      if (offset == 0) {
        report_.transportStream = FindPacketLayout({chunk.data(), count}).has_value();
        if (report_.transportStream) return true;
      }
      if (!ExamineChunk(offset, chunk.data(), count)) return false;
      offset += count;
    }
    return true;
  }

  // Corrects the blocks of the chunk, then mends the aspect of its sequence
  // headers as the correction left them. Each block's correction is one
  // write, each mended header's aspect byte another.
  bool ExamineChunk(std::uint64_t offset, std::uint8_t* data, std::size_t size) {
    static_assert(kPrintedHead <= kExaminationChunk, "the head is the first chunk");
    if (offset == 0) JudgeRecord({data, std::min(size, kPrintedHead)});
    bool writing = false;
    setByCorrection_.clear();
    for (std::size_t at = 0; at < size; at += kBlockSize) {
      const std::size_t count = std::min(kBlockSize, size - at);
      const BlockCorrection plan = PlanCorrection(data + at, count);
      Count(plan.kind);
      if (mending_ && plan.runCount == 0 && AnnouncesCorrectedAspect(data + at, count)) {
        setByCorrection_.push_back(offset + at + kCorrectedAspectByte);
      }
      if (plan.runCount == 0 || (mode_ != RepairMode::Repair && !mending_)) continue;
      const BlockWrite write = ChangedRange(data + at, plan);
      if (mending_) {  // the headers are mended as the correction leaves them
        std::copy(write.bytes.begin(), write.bytes.end(), data + at + write.offset);
        if (AnnouncesCorrectedAspect(data + at, count)) {
          setByCorrection_.push_back(offset + at + kCorrectedAspectByte);
        }
      }
      if (mode_ != RepairMode::Repair) continue;
      if (!writing && !BeginWrites()) return false;
      writing = true;
      if (!files_.WriteAt(writer_, offset + at + write.offset, write.bytes.data(),
                          write.bytes.size())) {
        return FailWithSystemReason();
      }
    }
    if (mending_) {
      mendedAt_.clear();
      mending_->Mend(offset, {data, size}, setByCorrection_, &mendedAt_);
      for (const std::uint64_t at : mendedAt_) {
        if (mode_ != RepairMode::Repair) break;
        if (!writing && !BeginWrites()) return false;
        writing = true;
        if (!files_.WriteAt(writer_, at, data + (at - offset), 1)) return FailWithSystemReason();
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

  // Opens the file for writing once, and makes sure that no one else changed
  // it since it was opened or last written here.
  bool OpenWriter() {
    if (writer_ == kInvalidHandle) {
      writer_ = files_.OpenReadWrite(path_);
      if (writer_ == kInvalidHandle) {
        const ErrorCode code = files_.LastError();
        return files_.HeldByAnotherRepair(code) ? Fail(kAnotherRepair)
                                                : Fail(files_.ErrorText(code));
      }
      lastWritten_ = before_;
    }
    FileStamp now;
    if (!files_.Stamp(writer_, now)) return FailWithSystemReason();
    return now.SameContentStamp(lastWritten_) || FailChanged();
  }

  // Before the first byte changes, the file's times are on disk beside it.
  bool BeginWrites() {
    if (!OpenWriter()) return false;
    if (timesKept_) return true;
    const KeptTimes times{before_.modified, before_.created, before_.size, print_};
    if (!files_.KeepRecord(writer_, path_, EncodeKeptTimes(times))) {
      return Fail(kTimesNotKept + HostReason());
    }
    timesKept_ = true;
    return true;
  }

  // Gives a written file (or one whose times a cut-off repair kept) its times
  // back and puts it on disk. A record that is not put back goes without the
  // file being opened for writing.
  bool FinishWrites() {
    if (writer_ == kInvalidHandle && !timesPending_) return DropRecordLeftOver();
    if (mode_ != RepairMode::Repair) return true;
    if (!OpenWriter() || !(PutTimesBack() || FailWithSystemReason())) return false;
    // The record this repair kept took the place of one that was not put back.
    if (!recordProblem_.empty() && recordProblem_ != kRecordHeld) {
      report_.recordNote = recordProblem_ + ", dropped";
    }
    return true;
  }

  bool DropRecordLeftOver() {
    if (recordProblem_.empty()) return true;
    if (mode_ != RepairMode::Repair) {
      report_.recordNote = recordProblem_ + ": --repair drops it";
    } else if (files_.DropRecord(reader_, path_)) {
      report_.recordNote = recordProblem_ + ", dropped";
    } else {
      report_.recordNote = recordProblem_ + ", which could not be dropped: " + HostReason();
      report_.recordStays = true;
    }
    return true;
  }

  // The kept times go only once the file has them back on disk.
  bool PutTimesBack() {
    return files_.RestoreTimes(writer_, original_) && files_.Flush(writer_) &&
           files_.DropRecord(writer_, path_);
  }

  // A file written here has the times it was given back.
  bool StillAsBefore() {
    FileStamp after;
    if (!files_.Stamp(reader_, after)) return FailWithSystemReason();
    const FileStamp& expected = writer_ != kInvalidHandle ? original_ : before_;
    return after.SameContentStamp(expected) || FailChanged();
  }

  RecordingFiles& files_;
  const std::string& path_;
  RepairMode mode_;
  const StopCheck& stopped_;
  RecordingReport report_;
  FileHandle reader_ = kInvalidHandle;
  FileHandle writer_ = kInvalidHandle;
  FileStamp before_;
  FileStamp original_;  // before_, with the times a cut-off repair kept
  FileStamp lastWritten_;
  bool changedByOthers_ = false;
  bool recordFound_ = false;   // a record of kept times, whole or not
  std::optional<KeptTimes> kept_;  // the record, where it is whole
  std::string recordProblem_;      // why a record found is not put back
  std::string print_;              // of this file's head
  bool timesPending_ = false;  // whole, and of this file: its times are to be put back
  bool timesKept_ = false;     // on disk, before any byte changes
  std::optional<AspectMending> mending_;
  std::vector<std::uint64_t> setByCorrection_;  // of the chunk being examined
  std::vector<std::uint64_t> mendedAt_;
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
                                                const StopCheck& stopped,
                                                std::optional<DisplayAspect> aspect) {
  return Examination(files, path, mode, stopped, aspect).Run(examined);
}

RecordingReport ErrorReport(const std::string& path, const std::string& reason) {
  RecordingReport report;
  report.path = path;
  report.status = RecordingStatus::Error;
  report.error = reason;
  return report;
}

}  // namespace vidmend
