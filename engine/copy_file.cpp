#include "copy_file.h"

#include <algorithm>
#include <functional>
#include <memory>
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

// One destination of the recording being copied: where its copy goes, the
// attempt under way and what became of it.
struct Destination {
  Destination(FileHost& files, std::string folder) : attempt(files, kInvalidHandle) {
    copy.folder = std::move(folder);
  }

  TargetPath target;
  bool overwrite = false;
  // How the questions name its copy: by base name where there is one
  // destination, by path where the user must know which one is meant.
  std::string promptName;
  ScopedFile attempt;
  std::optional<StreamFailure> failure;  // of the attempt under way
  bool timeSet = false;                  // of the attempt under way
  DestinationCopy copy;
};

using DestinationList = std::vector<std::unique_ptr<Destination>>;

// The indices of the destinations whose attempts are under way and whole so far.
std::vector<std::size_t> Healthy(const DestinationList& all) {
  std::vector<std::size_t> healthy;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i]->attempt.get() != kInvalidHandle && !all[i]->failure) healthy.push_back(i);
  }
  return healthy;
}

// Copies source into every healthy attempt, correcting every block; a source
// read before is rewound first (a pipe, which cannot be, is read only once).
// A destination whose write fails keeps its failure and is written no more;
// the others go on. A failure of the source's reading, or a stop, is returned.
std::optional<StreamFailure> Stream(const Host& host, PassState& state, SourceParts& source,
                                    bool readBefore, DestinationList& all, FileReport& report) {
  FileHost& files = host.files;
  report.bytes = report.corrected720 = report.corrected540Aspect = report.corrected540 =
      report.aspectHeadersSet = 0;
  state.written.Reset();
  ChunkMender mender(state.aspect);
  if (readBefore && !source.Rewind()) {
    return StreamFailure{StreamFailure::Reading, files.LastError()};
  }
  for (std::vector<std::size_t> healthy = Healthy(all); !healthy.empty();
       healthy = Healthy(all)) {
    std::size_t filled = 0;
    if (!source.Fill(state.chunk, filled)) {
      return StreamFailure{StreamFailure::Reading, files.LastError()};
    }
    if (filled == 0) break;
    mender.Mend(state.chunk.data(), filled, report);
    state.writers->RunEach(healthy, [&](std::size_t i) {
      if (!files.Write(all[i]->attempt.get(), state.chunk.data(), filled)) {
        all[i]->failure = StreamFailure{StreamFailure::Writing, files.LastError()};
      }
    });
    // A failed attempt goes at once: a full disk gets its space back.
    for (const std::size_t i : healthy) {
      if (all[i]->failure) all[i]->attempt.Close();
    }
    if (Healthy(all).empty()) return std::nullopt;  // each destination holds its failure
    if (state.checks.hash || state.checks.verify) state.written.Add(state.chunk.data(), filled);
    report.bytes += filled;
    host.user.CopyProgress(report.bytes);
    if (host.user.StopRequested()) return StreamFailure{StreamFailure::Stopped};
    if (filled < state.chunk.size()) break;
  }
  report.aspectNote = mender.AspectNote();
  report.aspectHeadersSet = mender.AspectHeadersSet();
  state.transportStream = mender.TransportStream();
  return std::nullopt;
}

// Reads the flushed copy back from the storage into buffer and compares its
// hash with written's; a difference fails as a write does.
std::optional<StreamFailure> VerifyCopy(FileHost& files, FileHandle target,
                                        std::vector<std::uint8_t>& buffer,
                                        const std::string& written,
                                        const std::function<bool()>& stopped) {
  if (!files.FlushTarget(target)) {
    return StreamFailure{StreamFailure::Writing, files.LastError()};
  }
  ContentHash readBack;
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t count = 0;
    if (!files.ReadBack(target, offset, buffer.data(), buffer.size(), count)) {
      return StreamFailure{StreamFailure::Writing, files.LastError()};
    }
    if (count == 0) break;
    readBack.Add(buffer.data(), count);
    offset += count;
    if (stopped()) return StreamFailure{StreamFailure::Stopped};
  }
  if (readBack.Hex() != written) {
    return StreamFailure{StreamFailure::Writing, files.DataErrorCode()};
  }
  return std::nullopt;
}

// Reads every healthy attempt back, each by its writer; a stop is returned.
// Writers on threads of their own do not ask the user whether to stop: that is
// asked once they are through.
std::optional<StreamFailure> VerifyCopies(const Host& host, PassState& state,
                                          DestinationList& all) {
  FileHost& files = host.files;
  const std::string written = state.written.Hex();
  const std::function<bool()> stopped = [&host] { return host.user.StopRequested(); };
  const std::function<bool()> never = [] { return false; };
  const std::vector<std::size_t> healthy = Healthy(all);
  state.writers->RunEach(healthy, [&](std::size_t i) {
    std::vector<std::uint8_t>& buffer = state.readBackChunks[i];
    buffer.resize(state.chunk.size());
    all[i]->failure = VerifyCopy(files, all[i]->attempt.get(), buffer, written,
                                 state.writers->OnThreads() ? never : stopped);
  });
  for (const std::size_t i : healthy) {
    if (all[i]->failure && all[i]->failure->kind == StreamFailure::Stopped) {
      return all[i]->failure;
    }
  }
  if (state.writers->OnThreads() && host.user.StopRequested()) {
    return StreamFailure{StreamFailure::Stopped};
  }
  return std::nullopt;
}

// Creates the copy's file; a name that cannot be a file's, or a date folder
// that cannot be made, fails as any refused creation does. A date folder that
// failed already when the name was built is asked about before it is tried
// again: a failed flush of it is never retried unseen.
std::optional<PromptAnswer> CreateCopy(const Host& host, const Destination& destination,
                                       FileHandle& created) {
  FileHost& files = host.files;
  const TargetPath& target = destination.target;
  ErrorCode folderError = target.folderError;
  return WithRetry(
      host,
      [&] {
        if (folderError != 0) return false;
        if (!target.folderNotMade.empty() && !files.MakeDirectory(target.folderNotMade)) {
          return false;
        }
        if (!files.IsValidName(target.baseName)) return false;
        created = files.CreateTarget(target.path, destination.overwrite);
        return created != kInvalidHandle;
      },
      [&](ErrorCode code) {
        const ErrorCode cause = folderError != 0 ? folderError : code;
        folderError = 0;
        return WriteFailurePrompt(destination.promptName, cause, WriteFailureCause(files, cause));
      });
}

// Gives the copy its source's creation time before it bears its name, so that
// a named copy never lacks it. Ignore at a question leaves the copy without the
// time; Abort is returned. An entry without a time that a name can carry has
// no recording time to give.
std::optional<PromptAnswer> CarryTime(const Host& host, const PassState& state,
                                      const FindEntry& entry, Destination& destination,
                                      FileHandle source) {
  FileHost& files = host.files;
  destination.timeSet = false;
  if (!destination.target.recordingTime) return std::nullopt;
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
            timeSet = files.SetCreationTime(destination.attempt.get(), created);
            return timeSet != TimeSetResult::Failed;
          },
          [&](ErrorCode code) {
            return CreationTimeWritePrompt(destination.promptName, code);
          })) {
    return answer;
  }
  destination.timeSet = timeSet == TimeSetResult::Set;
  return std::nullopt;
}

// Creates an attempt in every destination still without its copy. Abort is
// returned; a destination answered with Ignore is given up.
std::optional<PromptAnswer> CreateAttempts(const Host& host,
                                           std::vector<Destination*>& waiting) {
  std::vector<Destination*> created;
  for (Destination* destination : waiting) {
    FileHandle handle = kInvalidHandle;
    if (auto answer = CreateCopy(host, *destination, handle)) {
      if (*answer == PromptAnswer::Abort) return answer;
      continue;  // given up: Missing
    }
    destination->attempt.Reset(handle);
    destination->failure.reset();
    created.push_back(destination);
  }
  waiting = created;
  return std::nullopt;
}

// Dates and commits every healthy attempt. Abort at a question about a time
// is returned before any is committed; Ignore of a time keeps the copy
// without it, but never in place of the file that stands under its name:
// that one stays, and the destination is given up.
std::optional<PromptAnswer> DateAndCommit(const Host& host, PassState& state,
                                          const FindEntry& entry, FileHandle source,
                                          DestinationList& all) {
  FileHost& files = host.files;
  for (const std::size_t i : Healthy(all)) {
    Destination& destination = *all[i];
    const auto answer = CarryTime(host, state, entry, destination, source);
    if (answer == PromptAnswer::Abort) return PromptAnswer::Abort;  // the copies go unnamed
    if (answer == PromptAnswer::Ignore && destination.overwrite &&
        !files.Identity(destination.target.path).empty()) {
      destination.attempt.Close();
    }
  }
  // Where writers run at once, their data goes to disk at once too; the
  // commit then has only the times and the name to put there.
  const std::vector<std::size_t> healthy = Healthy(all);
  if (state.writers->OnThreads()) {
    state.writers->RunEach(healthy, [&](std::size_t i) {
      if (!files.FlushTarget(all[i]->attempt.get())) {
        all[i]->failure = StreamFailure{StreamFailure::Writing, files.LastError()};
      }
    });
  }
  for (const std::size_t i : Healthy(all)) {
    Destination& destination = *all[i];
    if (!files.CommitTarget(destination.attempt.get())) {
      destination.failure = StreamFailure{StreamFailure::Writing, files.LastError()};
      continue;
    }
    destination.copy.state = CopyState::Made;
    destination.copy.targetPath = destination.target.path;
    destination.copy.creationTimeSet = destination.timeSet;
    destination.copy.readBack = state.checks.verify;
    destination.attempt.Close();
  }
  return std::nullopt;
}

// Writes the copies of one recording into every destination in waiting, each
// chunk read once for all of them. A destination that fails is asked about
// once the others are through: Retry reads the recording again for those that
// want it, Ignore gives that destination up, Abort is returned. A failure of
// the reading is asked about once for all.
std::optional<PromptAnswer> WriteCopies(const Host& host, PassState& state,
                                        const FindEntry& entry, SourceParts& source,
                                        DestinationList& all, std::vector<Destination*> waiting,
                                        FileReport& report) {
  // A question about the copy names it on the status line.
  if (!waiting.empty()) host.user.SetStatusLabel(kStatusTargetLabel, waiting.front()->target.baseName);
  for (bool readBefore = false; !waiting.empty(); readBefore = true) {
    if (auto answer = CreateAttempts(host, waiting)) return answer;
    if (waiting.empty()) break;
    if (!readBefore) host.user.CopyStarted(report.sourcePath, waiting.front()->target.path);

    std::optional<StreamFailure> failure = Stream(host, state, source, readBefore, all, report);
    if (!failure && state.checks.verify) failure = VerifyCopies(host, state, all);
    if (failure) {
      // The source failed every destination alike: one question for all.
      for (Destination* destination : waiting) destination->attempt.Close();
      if (failure->kind == StreamFailure::Stopped) return PromptAnswer::Abort;
      const PromptAnswer answer = Ask(host, ReadFailurePrompt(source.PartName(), failure->code));
      if (answer == PromptAnswer::Abort) return answer;
      if (answer == PromptAnswer::Ignore) break;  // every destination given up
      continue;
    }
    if (auto answer = DateAndCommit(host, state, entry, source.First(), all)) return answer;

    std::vector<Destination*> again;
    for (Destination* destination : waiting) {
      if (!destination->failure) continue;
      destination->attempt.Close();  // nothing is left of a failed attempt before the question
      const ErrorCode code = destination->failure->code;
      const PromptAnswer answer = Ask(
          host, WriteFailurePrompt(destination->promptName, code,
                                   WriteFailureCause(host.files, code)));
      if (answer == PromptAnswer::Abort) return answer;
      if (answer == PromptAnswer::Retry) again.push_back(destination);
    }
    waiting = again;
  }
  return std::nullopt;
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
  DestinationList all;
  for (const std::string& folder : Destinations(options)) {
    all.push_back(std::make_unique<Destination>(files, folder));
  }
  const auto finish = [&](FileOutcome outcome) {
    for (const auto& destination : all) report.copies.push_back(destination->copy);
    const DestinationCopy& first = report.copies.front();
    report.creationTimeSet = first.creationTimeSet;
    report.verified = first.state == CopyState::Made && first.readBack;
    if (first.state == CopyState::Made && (state.checks.hash || state.checks.verify)) {
      report.hash = state.written.Hex();
    }
    const bool anyHome = std::any_of(all.begin(), all.end(), [](const auto& destination) {
      return destination->copy.state != CopyState::Missing;
    });
    report.outcome = outcome == FileOutcome::Copied && !anyHome ? FileOutcome::Skipped : outcome;
    if (state.tally) state.tally->Record(report);
    host.user.FileFinished(report);
    return report.outcome;
  };

  // The status line names the entry before any question about it.
  host.user.SetStatusLabel(kStatusTargetLabel, "");
  host.user.SetStatusLabel(kStatusSourceLabel, found.name);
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
  if (state.aspect && *state.aspect != DisplayAspect::Unknown) {
    report.aspectSetTo = AspectName(*state.aspect);
  }
  state.copyTime.reset();
  if (facts.time.fromSidecar || facts.time.fromStream) state.copyTime = facts.time.time;

  // Names and date folders are each destination's own: a name taken in one
  // may give NAME-1 there only.
  std::vector<Destination*> waiting;
  for (const auto& destination : all) {
    CopyOptions into = options;
    into.toDirectory = destination->copy.folder;
    destination->target = BuildTargetPath(files, into, entry, facts.time.time);
    destination->promptName =
        all.size() > 1 ? destination->target.path : destination->target.baseName;
    if (!options.overwrite) {
      // A card imported again: a copy already at home stays as it is. Its
      // hash lets a checksum list that lacks its line (a run cut off between
      // the copy and its line) get it now.
      const CopyPlace place =
          PlaceCopy(host, options.fromDirectory, parts, destination->target, options.keepBoth,
                    state.chunk.size(), state.copiesMade, state.aspect, state.checks.hash);
      destination->target = place.target;
      if (destination == all.front()) report.hash = place.hash;
      destination->promptName =
          all.size() > 1 ? destination->target.path : destination->target.baseName;
      if (place.alreadyCopied) {
        destination->copy.state = CopyState::AlreadyThere;
        destination->copy.targetPath = place.target.path;
        destination->copy.readBack = true;  // the comparison read it
        RememberCopy(files, state, place.target);
        continue;
      }
    }
    destination->overwrite =
        options.overwrite && MayReplace(files, state, destination->target.path);
    waiting.push_back(destination.get());
  }
  report.targetPath = all.front()->target.path;
  if (waiting.empty()) {  // by an earlier run, everywhere
    report.bytes = 0;
    for (const FindEntry& part : parts) report.bytes += part.size;
    for (const auto& destination : all) report.copies.push_back(destination->copy);
    report.outcome = FileOutcome::Copied;
    if (state.tally) state.tally->Record(report);
    host.user.AlreadyCopied(report);
    return FileOutcome::Copied;
  }

  const auto answer = WriteCopies(host, state, entry, source, all, waiting, report);
  if (state.transportStream) {
    report.aspectSetTo.clear();
    if (options.forcedAspect) report.aspectNote = kAspectNotForTransportStream;
  }
  for (const auto& destination : all) {
    destination->attempt.Close();  // an attempt left at Abort goes unnamed
    if (destination->copy.state == CopyState::Made) RememberCopy(files, state, destination->target);
  }
  return finish(answer == PromptAnswer::Abort ? FileOutcome::Aborted : FileOutcome::Copied);
}

}  // namespace vidmend
