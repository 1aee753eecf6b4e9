#include "copy_file.h"

#include <algorithm>
#include <optional>

#include "picture_format.h"
#include "prompts.h"
#include "target_name.h"

namespace vidmend {
namespace {

// Closes a file handle on every way out. A target never committed goes with it.
class ScopedFile {
 public:
  ScopedFile(FileHost& files, FileHandle handle) : files_(files), handle_(handle) {}
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  ~ScopedFile() { Close(); }

  FileHandle get() const { return handle_; }
  void Reset(FileHandle handle) {
    Close();
    handle_ = handle;
  }
  FileHandle Release() {
    const FileHandle handle = handle_;
    handle_ = kInvalidHandle;
    return handle;
  }
  void Close() {
    if (handle_ != kInvalidHandle) files_.CloseFile(handle_);
    handle_ = kInvalidHandle;
  }

 private:
  FileHost& files_;
  FileHandle handle_;
};

// Runs operation until it succeeds, asking the user after every failure.
// Returns no answer on success, otherwise Abort or Ignore; any other answer
// retries.
template <typename Operation, typename PromptText>
std::optional<PromptAnswer> WithRetry(const Host& host, Operation operation,
                                      PromptText promptText) {
  while (!operation()) {
    const PromptAnswer answer =
        host.user.AskAbortRetryIgnore(promptText(host.files.LastError()));
    if (answer == PromptAnswer::Abort || answer == PromptAnswer::Ignore) return answer;
  }
  return std::nullopt;
}

FileOutcome OutcomeOf(PromptAnswer answer) {
  return answer == PromptAnswer::Abort ? FileOutcome::Aborted : FileOutcome::Skipped;
}

struct StreamFailure {
  bool reading = false;
  ErrorCode code = 0;
};

// Fills the chunk from source up to its end or the end of the file, so that
// its blocks begin at file offsets that are multiples of the block size.
bool FillChunk(FileHost& files, FileHandle source, std::vector<std::uint8_t>& chunk,
               std::size_t& filled) {
  filled = 0;
  while (filled < chunk.size()) {
    std::size_t count = 0;
    if (!files.Read(source, chunk.data() + filled, chunk.size() - filled, count)) {
      return false;
    }
    if (count == 0) break;
    filled += count;
  }
  return true;
}

void CorrectChunk(std::uint8_t* data, std::size_t size, FileReport& report) {
  for (std::size_t offset = 0; offset < size; offset += kBlockSize) {
    switch (CorrectBlock(data + offset, std::min(kBlockSize, size - offset))) {
      case Correction::Display720: ++report.corrected720; break;
      case Correction::Display540Aspect: ++report.corrected540Aspect; break;
      case Correction::Display540: ++report.corrected540; break;
      case Correction::None: break;
    }
  }
}

// Copies source into target, correcting every block; a source read before is
// rewound first (a pipe, which cannot be, is read only once).
std::optional<StreamFailure> Stream(const Host& host, PassState& state,
                                    FileHandle source, bool readBefore, FileHandle target,
                                    FileReport& report) {
  FileHost& files = host.files;
  report.bytes = report.corrected720 = report.corrected540Aspect = report.corrected540 = 0;
  if (readBefore && !files.Rewind(source)) return StreamFailure{true, files.LastError()};
  for (;;) {
    std::size_t filled = 0;
    if (!FillChunk(files, source, state.chunk, filled)) {
      return StreamFailure{true, files.LastError()};
    }
    if (filled == 0) return std::nullopt;
    CorrectChunk(state.chunk.data(), filled, report);
    if (!files.Write(target, state.chunk.data(), filled)) {
      return StreamFailure{false, files.LastError()};
    }
    report.bytes += filled;
    host.user.CopyProgress(report.bytes);
    if (filled < state.chunk.size()) return std::nullopt;
  }
}

// Creates, fills and commits the copy, starting again from the first byte on
// Retry. Returns the open, committed target, or the user's Abort or Ignore.
std::optional<PromptAnswer> WriteCopy(const Host& host, PassState& state,
                                      const FindEntry& entry, const TargetPath& target,
                                      bool overwrite, FileHandle source,
                                      ScopedFile& copy, FileReport& report) {
  FileHost& files = host.files;
  for (bool readBefore = false;; readBefore = true) {
    FileHandle created = kInvalidHandle;
    if (auto answer = WithRetry(
            host,
            [&] {
              created = files.CreateTarget(target.path, overwrite);
              return created != kInvalidHandle;
            },
            [&](ErrorCode code) {
              return WriteFailurePrompt(target.baseName, code, overwrite);
            })) {
      return answer;
    }
    ScopedFile attempt(files, created);
    if (!readBefore) {  // the labels change once per file
      host.user.SetStatusLabel(kStatusTargetLabel, target.baseName);
      host.user.SetStatusLabel(kStatusSourceLabel, entry.name);
    }

    std::optional<StreamFailure> failure =
        Stream(host, state, source, readBefore, created, report);
    if (!failure && !files.CommitTarget(created)) {
      failure = StreamFailure{false, files.LastError()};
    }
    if (!failure) {
      copy.Reset(attempt.Release());
      return std::nullopt;
    }
    const PromptAnswer answer = host.user.AskAbortRetryIgnore(
        failure->reading ? ReadFailurePrompt(entry.name, failure->code)
                         : WriteFailurePrompt(target.baseName, failure->code, true));
    if (answer == PromptAnswer::Abort || answer == PromptAnswer::Ignore) return answer;
  }
}

}  // namespace

FileOutcome CopyEntry(const Host& host, const CopyOptions& options, PassState& state,
                      const FindEntry& entry) {
  FileHost& files = host.files;
  FileReport report;
  report.sourcePath = options.fromDirectory + entry.name;
  const auto finish = [&](FileOutcome outcome) {
    report.outcome = outcome;
    host.user.FileFinished(report);
    return outcome;
  };

  FileHandle opened = kInvalidHandle;
  if (auto answer = WithRetry(
          host,
          [&] {
            opened = files.OpenSource(report.sourcePath);
            return opened != kInvalidHandle;
          },
          [&](ErrorCode code) { return ReadFailurePrompt(entry.name, code); })) {
    return finish(OutcomeOf(*answer));
  }
  ScopedFile source(files, opened);

  const TargetPath target = BuildTargetPath(files, options, entry);
  report.targetPath = target.path;
  // A copy made earlier in this pass is never replaced by another source.
  const bool overwrite = options.overwrite && !state.targetsMade.count(target.path);

  ScopedFile copy(files, kInvalidHandle);
  if (auto answer = WriteCopy(host, state, entry, target, overwrite, source.get(), copy,
                              report)) {
    return finish(OutcomeOf(*answer));
  }
  state.targetsMade.insert(target.path);

  FileTime created;
  if (auto answer = WithRetry(
          host, [&] { return files.GetCreationTime(source.get(), created); },
          [&](ErrorCode code) { return CreationTimeReadPrompt(entry.name, code); })) {
    return finish(*answer == PromptAnswer::Abort ? FileOutcome::Aborted
                                                 : FileOutcome::Copied);
  }
  if (auto answer = WithRetry(
          host, [&] { return files.SetCreationTime(copy.get(), created); },
          [&](ErrorCode code) { return CreationTimeWritePrompt(target.baseName, code); })) {
    return finish(*answer == PromptAnswer::Abort ? FileOutcome::Aborted
                                                 : FileOutcome::Copied);
  }
  report.creationTimeSet = true;
  return finish(FileOutcome::Copied);
}

}  // namespace vidmend
