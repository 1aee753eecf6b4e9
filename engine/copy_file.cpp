#include "copy_file.h"

#include <algorithm>
#include <optional>

#include "existing_copy.h"
#include "mended_chunk.h"
#include "formats/picture_format.h"
#include "prompts.h"
#include "recording_sidecar.h"
#include "source_parts.h"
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

// Puts text to the user; once a stop is asked for, the answer is Abort
// without a question. Any answer but Abort and Ignore counts as Retry.
PromptAnswer Ask(const Host& host, const std::string& text) {
  if (host.user.StopRequested()) return PromptAnswer::Abort;
  const PromptAnswer answer = host.user.AskAbortRetryIgnore(text);
  if (answer == PromptAnswer::Abort || answer == PromptAnswer::Ignore) return answer;
  return PromptAnswer::Retry;
}

// Runs operation until it succeeds, asking the user after every failure.
// Returns no answer on success, otherwise Abort or Ignore.
template <typename Operation, typename PromptText>
std::optional<PromptAnswer> WithRetry(const Host& host, Operation operation,
                                      PromptText promptText) {
  while (!operation()) {
    const PromptAnswer answer = Ask(host, promptText(host.files.LastError()));
    if (answer != PromptAnswer::Retry) return answer;
  }
  return std::nullopt;
}

FileOutcome OutcomeOf(PromptAnswer answer) {
  return answer == PromptAnswer::Abort ? FileOutcome::Aborted : FileOutcome::Skipped;
}

// Why a copy ended before it was whole.
struct StreamFailure {
  enum Kind { Reading, Writing, Stopped } kind;
  ErrorCode code = 0;
};

// Opens the source that the search delivered as entry. A source whose time
// the search could not read, or that is not the file the search saw, fails as
// a read does; Retry looks at it afresh.
std::optional<PromptAnswer> OpenFoundSource(const Host& host, const std::string& folder,
                                            FindEntry& entry, FileHandle& opened) {
  FileHost& files = host.files;
  bool lookAgain = false;
  ErrorCode failure = 0;
  return WithRetry(
      host,
      [&] {
        // Looked at afresh; where nothing bears its name, entry stays as it was.
        if (lookAgain) FindEntryNamed(files, folder, entry.name, entry);
        opened = files.OpenSource(folder + entry.name);
        if (opened == kInvalidHandle) {
          failure = files.LastError();
          return false;
        }
        if (entry.timeError == 0 && files.IsFoundFile(opened, entry)) return true;
        failure = entry.timeError != 0 ? entry.timeError : files.LastError();
        lookAgain = true;
        files.CloseFile(opened);
        opened = kInvalidHandle;
        return false;
      },
      [&](ErrorCode) { return ReadFailurePrompt(entry.name, failure); });
}

// Copies source into target, correcting every block; a source read before is
// rewound first (a pipe, which cannot be, is read only once).
std::optional<StreamFailure> Stream(const Host& host, PassState& state,
                                    SourceParts& source, bool readBefore, FileHandle target,
                                    FileReport& report) {
  FileHost& files = host.files;
  report.bytes = report.corrected720 = report.corrected540Aspect = report.corrected540 = 0;
  state.written.Reset();
  ChunkMender mender(state.aspect);
  if (readBefore && !source.Rewind()) {
    return StreamFailure{StreamFailure::Reading, files.LastError()};
  }
  for (;;) {
    std::size_t filled = 0;
    if (!source.Fill(state.chunk, filled)) {
      return StreamFailure{StreamFailure::Reading, files.LastError()};
    }
    if (filled == 0) break;
    mender.Mend(state.chunk.data(), filled, report);
    if (!files.Write(target, state.chunk.data(), filled)) {
      return StreamFailure{StreamFailure::Writing, files.LastError()};
    }
    if (state.checks.hash || state.checks.verify) state.written.Add(state.chunk.data(), filled);
    report.bytes += filled;
    host.user.CopyProgress(report.bytes);
    if (host.user.StopRequested()) return StreamFailure{StreamFailure::Stopped};
    if (filled < state.chunk.size()) break;
  }
  report.aspectNote = mender.AspectNote();
  state.transportStream = mender.TransportStream();
  return std::nullopt;
}

// Reads the flushed copy back from the storage and compares its hash with
// that of what was written; a difference fails as a write does.
std::optional<StreamFailure> VerifyCopy(const Host& host, PassState& state,
                                        FileHandle target) {
  FileHost& files = host.files;
  if (!files.FlushTarget(target)) {
    return StreamFailure{StreamFailure::Writing, files.LastError()};
  }
  ContentHash readBack;
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    if (!files.ReadBack(target, offset, state.chunk.data(), state.chunk.size(), count)) {
      return StreamFailure{StreamFailure::Writing, files.LastError()};
    }
    if (count == 0) break;
    readBack.Add(state.chunk.data(), count);
    offset += count;
    if (host.user.StopRequested()) return StreamFailure{StreamFailure::Stopped};
  }
  if (readBack.Hex() != state.written.Hex()) {
    return StreamFailure{StreamFailure::Writing, files.DataErrorCode()};
  }
  return std::nullopt;
}

// Creates the copy's file; a name that cannot be a file's, or a date folder
// that cannot be made, fails as any refused creation does. A date folder that
// failed already when the name was built is asked about before it is tried
// again: a failed flush of it is never retried unseen.
std::optional<PromptAnswer> CreateCopy(const Host& host, const TargetPath& target,
                                       bool overwrite, FileHandle& created) {
  FileHost& files = host.files;
  ErrorCode folderError = target.folderError;
  return WithRetry(
      host,
      [&] {
        if (folderError != 0) return false;
        if (!target.folderNotMade.empty() && !files.MakeDirectory(target.folderNotMade)) {
          return false;
        }
        if (!files.IsValidName(target.baseName)) return false;
        created = files.CreateTarget(target.path, overwrite);
        return created != kInvalidHandle;
      },
      [&](ErrorCode code) {
        const ErrorCode cause = folderError != 0 ? folderError : code;
        folderError = 0;
        return WriteFailurePrompt(target.baseName, cause, overwrite);
      });
}

// The user's answer to a copy that ended before it was whole.
PromptAnswer AskAboutFailure(const Host& host, const StreamFailure& failure,
                             const SourceParts& source, const TargetPath& target) {
  switch (failure.kind) {
    case StreamFailure::Reading:
      return Ask(host, ReadFailurePrompt(source.PartName(), failure.code));
    case StreamFailure::Writing:
      return Ask(host, WriteFailurePrompt(target.baseName, failure.code, true));
    case StreamFailure::Stopped: break;
  }
  return PromptAnswer::Abort;
}

// Gives the copy its source's creation time before it bears its name, so that
// a named copy never lacks it. Ignore at a question leaves the copy without the
// time; Abort is returned. An entry without a time that a name can carry has
// no recording time to give.
std::optional<PromptAnswer> CarryTime(const Host& host, const PassState& state,
                                      const FindEntry& entry, const TargetPath& target,
                                      FileHandle source, FileHandle copy, FileReport& report) {
  FileHost& files = host.files;
  report.creationTimeSet = false;
  if (!target.recordingTime) return std::nullopt;
  FileTime created;
  if (auto answer = WithRetry(
          host,
          [&] {
            return state.copyTime ? files.FileTimeOfWallClock(*state.copyTime, created)
                                  : files.GetCreationTime(source, created);
          },
          [&](ErrorCode code) { return CreationTimeReadPrompt(entry.name, code); })) {
    return answer;
  }
  TimeSetResult timeSet = TimeSetResult::Failed;
  if (auto answer = WithRetry(
          host,
          [&] {
            timeSet = files.SetCreationTime(copy, created);
            return timeSet != TimeSetResult::Failed;
          },
          [&](ErrorCode code) { return CreationTimeWritePrompt(target.baseName, code); })) {
    return answer;
  }
  report.creationTimeSet = timeSet == TimeSetResult::Set;
  return std::nullopt;
}

// Creates, fills, dates and commits the copy, starting again from the first
// byte on Retry. Returns the open, committed target, or the user's Abort or
// Ignore. A failed commit leaves nothing under the name that a new attempt
// could not replace, so Retry always starts afresh.
std::optional<PromptAnswer> WriteCopy(const Host& host, PassState& state,
                                      const FindEntry& entry, const TargetPath& target,
                                      bool overwrite, SourceParts& source,
                                      ScopedFile& copy, FileReport& report) {
  FileHost& files = host.files;
  for (bool readBefore = false;; readBefore = true) {
    FileHandle created = kInvalidHandle;
    if (auto answer = CreateCopy(host, target, overwrite, created)) return answer;
    ScopedFile attempt(files, created);
    if (!readBefore) {  // the labels change once per file
      host.user.SetStatusLabel(kStatusTargetLabel, target.baseName);
      host.user.SetStatusLabel(kStatusSourceLabel, entry.name);
      host.user.CopyStarted(report.sourcePath, target.path);
    }

    std::optional<StreamFailure> failure =
        Stream(host, state, source, readBefore, created, report);
    if (!failure && state.checks.verify) failure = VerifyCopy(host, state, created);
    std::optional<PromptAnswer> timeAnswer;
    if (!failure) {
      timeAnswer = CarryTime(host, state, entry, target, source.First(), created, report);
    }
    if (timeAnswer == PromptAnswer::Abort) return PromptAnswer::Abort;  // the copy goes unnamed
    // Ignore keeps a copy without its time, but never in place of the file
    // that stands under its name: that one stays, and the source is skipped.
    if (timeAnswer == PromptAnswer::Ignore && overwrite && !files.Identity(target.path).empty()) {
      return PromptAnswer::Ignore;
    }
    if (!failure && !files.CommitTarget(created)) {
      failure = StreamFailure{StreamFailure::Writing, files.LastError()};
    }
    if (!failure) {
      if (state.checks.hash || state.checks.verify) report.hash = state.written.Hex();
      report.verified = state.checks.verify;
      copy.Reset(attempt.Release());
      return std::nullopt;
    }
    attempt.Close();  // nothing is left of a failed attempt before the question
    const PromptAnswer answer = AskAboutFailure(host, *failure, source, target);
    if (answer != PromptAnswer::Retry) return answer;
  }
}

// With overwrite set, a copy replaces neither a file that this pass reads nor
// a copy that it made.
bool MayReplace(FileHost& files, const PassState& state, const std::string& path) {
  if (state.targetsMade.count(path)) return false;
  const std::string identity = files.Identity(path);
  return identity.empty() ||
         (!state.sources.count(identity) && !state.copiesMade.count(identity));
}

// Remembers a copy in place, and keeps the walk out of the folder it is in.
void RememberCopy(FileHost& files, PassState& state, const TargetPath& target) {
  state.targetsMade.insert(target.path);
  const std::string identity = files.Identity(target.path);
  if (!identity.empty()) state.copiesMade.insert(identity);
  const std::string folder =
      files.Identity(target.path.substr(0, target.path.size() - target.baseName.size()));
  if (!folder.empty()) state.walk.excludedFolders.insert(folder);
}

}  // namespace

FileOutcome CopyEntry(const Host& host, const CopyOptions& options, PassState& state,
                      const FindEntry& found, const ShotPlan& shot) {
  FileHost& files = host.files;
  std::vector<FindEntry> parts = {found};
  parts.insert(parts.end(), shot.laterParts.begin(), shot.laterParts.end());
  FileReport report;
  std::vector<std::string> sourcePaths;
  for (const FindEntry& part : parts) sourcePaths.push_back(options.fromDirectory + part.name);
  report.sourcePath = sourcePaths.front();
  if (parts.size() > 1) report.joinedParts = sourcePaths;
  const auto finish = [&](FileOutcome outcome) {
    report.outcome = outcome;
    host.user.FileFinished(report);
    return outcome;
  };

  SourceParts source(files);
  for (FindEntry& part : parts) {
    FileHandle opened = kInvalidHandle;
    if (auto answer = OpenFoundSource(host, options.fromDirectory, part, opened)) {
      return finish(OutcomeOf(*answer));
    }
    source.Add(opened, part.name);
  }
  const FindEntry& entry = parts.front();

  const SidecarFacts facts =
      state.sidecars.Of(files, options.fromDirectory, entry, options.timeFrom,
                        options.forcedAspect, EntryLocalTime(files, entry));
  report.timeNote = facts.time.note;
  if (!shot.note.empty()) report.timeNote += (report.timeNote.empty() ? "" : "; ") + shot.note;
  state.aspect = facts.aspect;
  state.copyTime.reset();
  if (facts.time.fromSidecar || facts.time.fromStream) state.copyTime = facts.time.time;
  TargetPath target = BuildTargetPath(files, options, entry, facts.time.time);
  if (!options.overwrite) {
    // A card imported again: a copy already at home stays as it is.
    // Its hash lets a checksum list that lacks its line (a run cut off
    // between the copy and its line) get it now.
    const CopyPlace place =
        PlaceCopy(host, options.fromDirectory, parts, target, options.keepBoth,
                  state.chunk.size(), state.copiesMade, state.aspect, state.checks.hash);
    target = place.target;
    if (place.alreadyCopied) {
      report.targetPath = target.path;
      report.bytes = 0;
      for (const FindEntry& part : parts) report.bytes += part.size;
      report.hash = place.hash;
      RememberCopy(files, state, target);
      host.user.AlreadyCopied(report);
      return FileOutcome::Copied;  // by an earlier run
    }
  }
  report.targetPath = target.path;
  const bool overwrite = options.overwrite && MayReplace(files, state, target.path);

  ScopedFile copy(files, kInvalidHandle);
  if (auto answer = WriteCopy(host, state, entry, target, overwrite, source, copy, report)) {
    return finish(OutcomeOf(*answer));
  }
  if (state.transportStream && options.forcedAspect) {
    report.aspectNote = kAspectNotForTransportStream;
  }
  RememberCopy(files, state, target);
  return finish(FileOutcome::Copied);
}

}  // namespace vidmend
