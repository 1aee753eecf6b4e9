/*
 * Reports a copy pass on the terminal. Each UserHost callback first clears any progress line, then
 * adds to totals_ and writes a line to out_ (copies, predictions of a dry run) or err_ (skips,
 * errors, questions). CopyStarted and CopyProgress redraw the progress line from progress_, which
 * ExpectPass sizes and which counts the bytes of finished files plus those of the current one.
 * Checksum lines go to the one list set by KeepChecksums, or else to the list of each destination
 * set by KeepChecksumsOf. PrintSummary closes the pass from totals_ and records its stream, so
 * that PrintAfterSummary can follow it there.
 */
#include "terminal_user.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "display_text.h"
#include "prompts.h"
#include "terminal_width.h"

namespace vidmend::cli {
namespace {

// The progress line is redrawn at most this often, unless the terminal's width changed.
constexpr auto kProgressInterval = std::chrono::milliseconds(200);

// Joins the non-zero block counts: 3 blocks 720->704 and 1 block 540->704 give ", corrected 3
// blocks 720->704, 1 block 540->704".
std::string Corrections(const FileReport& report) {
  std::string text;
  const auto add = [&](std::uint64_t count, const char* what) {
    if (count == 0) return;
    text += (text.empty() ? "" : ", ") + Counted(count, "block", "blocks") + " " + what;
  };
  add(report.corrected720, "720->704");
  add(report.corrected540Aspect, "540->704 and 4:3->16:9");
  add(report.corrected540, "540->704");
  if (!text.empty()) return ", corrected " + text;
  // A file whose aspect was set had something to mend: its note says what.
  return report.aspectHeadersSet > 0 ? "" : ", nothing to correct";
}

// Any corrected block or any aspect header set makes the copy count as mended for the summary.
bool Mended(const FileReport& report) {
  return report.corrected720 + report.corrected540Aspect + report.corrected540 +
             report.aspectHeadersSet > 0;
}

// ", aspect set to 16:9 where it differs": what a dry run, which reads no
// recording, can tell of its aspect.
std::string PredictedAspect(const FileReport& report) {
  return report.aspectSetTo.empty() ? ""
                                    : ", aspect set to " + report.aspectSetTo + " where it differs";
}

// ", aspect 4:3->16:9 in 37 headers", " (time from MOV001.MOI; file time
// differs by 3 days)": what became of the aspect, inside the line's
// parentheses, and where the time came from, after them.
std::string AspectPart(const FileReport& report) {
  return report.aspectNote.empty() ? "" : ", " + report.aspectNote;
}
std::string TimePart(const FileReport& report) {
  return report.timeNote.empty() ? "" : " (" + Escaped(report.timeNote) + ")";
}

// The source of a line: its file, or the parts of a shot joined into one
// copy, "00001.MTS + 00002.MTS".
std::string SourcePart(const FileReport& report) {
  // A copy of a single file has no joined parts and shows its own source path.
  if (report.joinedParts.empty()) return Escaped(report.sourcePath);
  std::string text;
  for (const std::string& part : report.joinedParts) {
    text += (text.empty() ? "" : " + ") + Escaped(part);
  }
  return text;
}

}  // namespace

// Steps by 1000, not 1024, and stops at TB: 1500000 bytes become 1500 KB, then 1.5 MB. Bytes print
// with no decimals, other units with one; anything past 1000 TB stays in TB.
std::string HumanSize(std::uint64_t bytes) {
  static const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
  return text;
}

std::string Counted(std::uint64_t count, const char* singular, const char* plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

TerminalUser::TerminalUser(OnError policy, bool quiet, bool dryRun, bool showProgress,
                           AnswerReader& answers, OutputStream& out, OutputStream& err,
                           std::function<bool()> stopRequested,
                           std::function<std::chrono::steady_clock::time_point()> now)
    : policy_(policy), quiet_(quiet), dryRun_(dryRun), showProgress_(showProgress),
      answers_(answers), out_(out), err_(err), stopRequested_(std::move(stopRequested)),
      now_(std::move(now)) {}

// An output whose reader has gone counts as a stop, so the pass ends instead of writing into
// nothing.
bool TerminalUser::StopRequested() {
  return stopRequested_() || out_.state() == OutputStream::State::ReaderGone ||
         err_.state() == OutputStream::State::ReaderGone;
}

PromptAnswer TerminalUser::AskAbortRetryIgnore(const std::string& text) {
  ClearProgressLine();
  // The question and its cause are written even when the policy answers it, so the output shows
  // what was decided and why.
  err_.Write(std::string(kPromptCaption) + ": " + DisplayedPrompt(text) + "\n");
  const std::string cause = PromptCause(text);
  if (!cause.empty()) err_.Write("Cause: " + cause + ".\n");
  if (policy_ == OnError::Abort) {
    err_.Write("-> abort\n");
    return PromptAnswer::Abort;
  }
  if (policy_ == OnError::Ignore) {
    err_.Write("-> ignore\n");
    return PromptAnswer::Ignore;
  }
  // Only the Ask policy reads from the terminal.
  return ReadAnswer();
}

PromptAnswer TerminalUser::ReadAnswer() {
  for (;;) {
    // A question that cannot be shown is not answered blindly.
    if (err_.state() != OutputStream::State::Good) return PromptAnswer::Abort;
    err_.Write("[a]bort, [r]etry, [i]gnore? ");
    // The time blocked on the answer goes into waited_, which the progress rate and the summary's
    // rate leave out.
    const auto asked = now_();
    const std::optional<char> answer = answers_.NextAnswer();
    waited_ += now_() - asked;
    // A stop is checked after the read returns and wins over whatever was typed; the newline ends
    // the prompt's line.
    if (StopRequested()) {
      err_.Write("\n");
      return PromptAnswer::Abort;
    }
    // No value means the input has ended.
    if (!answer) {
      err_.Write("\n-> abort (no more input)\n");
      return PromptAnswer::Abort;
    }
    // The cast keeps tolower defined for negative chars. Any other letter loops, writing the
    // prompt again.
    switch (std::tolower(static_cast<unsigned char>(*answer))) {
      case 'a': return PromptAnswer::Abort;
      case 'r': return PromptAnswer::Retry;
      case 'i': return PromptAnswer::Ignore;
      default: break;
    }
  }
}

// Status labels have no place on the terminal, so they are dropped.
void TerminalUser::SetStatusLabel(int, const std::string&) {}

void TerminalUser::ExpectPass(std::uint64_t files, std::uint64_t bytes) {
  progress_.fileCount = files;
  progress_.bytesTotal = bytes;
  passStart_ = now_();  // rates count from here
}

void TerminalUser::NameCopiesUnder(const std::string& targetFolder, char separator) {
  targetFolder_ = targetFolder;
  separator_ = separator;
}

void TerminalUser::KeepChecksums(ChecksumList& list, const std::string& targetFolder,
                                 char separator) {
  // Only a pointer is kept: the list must outlive the pass.
  checksums_ = &list;
  NameCopiesUnder(targetFolder, separator);
}

void TerminalUser::KeepChecksumsOf(const std::string& folder, ChecksumList& list) {
  // A second call for the same folder replaces its list.
  checksumsOf_[folder] = &list;
}

void TerminalUser::FileFinished(const FileReport& report) {
  ClearProgressLine();
  if (report.outcome == FileOutcome::Skipped) {
    ++totals_.skipped;
    err_.Write("skipped " + SourcePart(report) + "\n");
    return;
  }
  // A pass stopped at a question about one folder keeps the copies that the
  // others got under their names: they are told and listed as any copy is.
  const bool madeSomewhere =
      std::any_of(report.copies.begin(), report.copies.end(),
                  [](const DestinationCopy& copy) { return copy.state == CopyState::Made; });
  if (report.outcome == FileOutcome::Aborted && !madeSomewhere) return;
  ++totals_.copied;
  totals_.bytes += report.bytes;
  bytesOfFilesDone_ += report.bytes;
  if (Mended(report)) ++totals_.mended;
  // With several destinations the line, checksum lines and the count of missing times go through
  // WriteCopiesLine instead of the code below.
  if (report.copies.size() > 1) {
    WriteCopiesLine(report);
    return;
  }
  // A dry run makes no copy, so it lists no checksum and counts no missing time.
  if (checksums_ && !dryRun_) ListChecksum(report);
  if (!report.creationTimeSet && !dryRun_) ++totals_.withoutTime;
  // Quiet runs still count and list checksums; only the line is left out.
  if (quiet_) return;
  const std::string names = SourcePart(report) + " -> " + Escaped(report.targetPath);
  if (dryRun_) {
    out_.Write("would copy " + names + " (" + HumanSize(report.bytes) + PredictedAspect(report) +
               ")" + TimePart(report) + "\n");
  } else {
    out_.Write(names + " (" + HumanSize(report.bytes) + Corrections(report) +
               AspectPart(report) + (report.verified ? ", verified" : "") +
               (report.creationTimeSet ? "" : ", recording time not kept") + ")" +
               TimePart(report) + "\n");
  }
}

// Missing destinations are counted per folder and named after the copies. Copies already there are
// named and get a checksum line only where their folder's list lacks it. verified and time kept
// are shown only if every copy made in this pass has them.
void TerminalUser::WriteCopiesLine(const FileReport& report) {
  std::string copies;
  std::string missing;
  bool timeKept = true;
  bool readBack = true;
  for (const DestinationCopy& copy : report.copies) {
    if (copy.state == CopyState::Missing) {
      ++totals_.notCopiedTo[copy.folder];
      missing += (missing.empty() ? "" : ", ") + Escaped(copy.folder);
      continue;
    }
    copies += (copies.empty() ? "" : ", ") + Escaped(copy.targetPath);
    if (copy.state == CopyState::AlreadyThere) {
      copies += " (already copied)";
      ListWhereMissing(report.hash, copy);
      continue;
    }
    timeKept = timeKept && copy.creationTimeSet;
    readBack = readBack && copy.readBack;
    const auto list = checksumsOf_.find(copy.folder);
    if (list != checksumsOf_.end() && !dryRun_) {
      ListChecksum(*list->second, report.hash, copy.targetPath, copy.folder);
    }
  }
  // The recording counts once towards withoutTime, however many of its copies lack the time.
  if (!timeKept && !dryRun_) ++totals_.withoutTime;
  if (quiet_) return;
  const std::string names = Escaped(report.sourcePath) + " -> " + copies;
  const std::string notCopied = missing.empty() ? "" : "; not copied to " + missing;
  if (dryRun_) {
    out_.Write("would copy " + names + " (" + HumanSize(report.bytes) + AspectPart(report) + ")" +
               TimePart(report) + notCopied + "\n");
  } else {
    out_.Write(names + " (" + HumanSize(report.bytes) + Corrections(report) +
               AspectPart(report) + (readBack ? ", verified" : "") +
               (timeKept ? "" : ", recording time not kept") + ")" + TimePart(report) +
               notCopied + "\n");
  }
}

void TerminalUser::AlreadyCopied(const FileReport& report) {
  ClearProgressLine();
  ++totals_.alreadyCopied;
  // The file number advances here as CopyStarted does for a copy, and the bytes join those done,
  // so the progress line keeps pace with the pass's totals.
  ++progress_.fileNumber;
  bytesOfFilesDone_ += report.bytes;
  for (const DestinationCopy& copy : report.copies) ListWhereMissing(report.hash, copy);
  if (quiet_) return;
  std::string copies;
  for (const DestinationCopy& copy : report.copies) {
    copies += (copies.empty() ? "" : ", ") + Escaped(copy.targetPath);
  }
  // A report without per-destination copies shows its one target.
  if (report.copies.empty()) copies = Escaped(report.targetPath);
  out_.Write("already copied: " + SourcePart(report) + " = " + copies + "\n");
}

void TerminalUser::ListWhereMissing(const std::string& hash, const DestinationCopy& copy) {
  if (dryRun_ || hash.empty()) return;
  // Without --also the one list is kept apart, its paths under the target.
  const auto kept = checksumsOf_.find(copy.folder);
  // With KeepChecksums the one list and its target folder are used; otherwise the list of the
  // copy's own folder, and with neither there is nothing to write.
  ChecksumList* list = checksums_ ? checksums_ : kept != checksumsOf_.end() ? kept->second : nullptr;
  const std::string& folder = checksums_ ? targetFolder_ : copy.folder;
  // Holds checks the path as it would be listed, so a line already in the list is not written
  // twice.
  if (list == nullptr || list->Holds(hash, ListedPath(copy.targetPath, folder, separator_))) return;
  ListChecksum(*list, hash, copy.targetPath, folder);
}

void TerminalUser::ListChecksum(const FileReport& report) {
  ListChecksum(*checksums_, report.hash, report.targetPath, targetFolder_);
}

void TerminalUser::ListChecksum(ChecksumList& list, const std::string& hash,
                                const std::string& targetPath, const std::string& folder) {
  std::string error;
  // A failed append does not stop the pass: it is counted for the summary and named on err_ with
  // its error.
  if (list.Append(hash, ListedPath(targetPath, folder, separator_), error)) return;
  ++totals_.notInChecksumList;
  err_.Write("not in the checksum list: " + Escaped(targetPath) + ": " + Escaped(error) + "\n");
}

void TerminalUser::SpecialFileSkipped(const std::string& path) {
  ClearProgressLine();
  ++totals_.skipped;
  err_.Write("skipped " + Escaped(path) + ": not a regular file\n");
}

void TerminalUser::FolderNotListed(const std::string& path, ErrorCode code) {
  ClearProgressLine();
  ++totals_.foldersNotListed;
  err_.Write("cannot list folder " + Escaped(path) + ": " + DescribedCode(code) + "\n");
}

void TerminalUser::EntryNotExamined(const std::string& path, ErrorCode code) {
  ClearProgressLine();
  ++totals_.entriesNotExamined;
  err_.Write("cannot examine " + Escaped(path) + ": " + DescribedCode(code) + "\n");
}

void TerminalUser::LeftoversNotRemoved(const std::string& folder, ErrorCode code) {
  ClearProgressLine();
  totals_.leftoversStay = true;
  err_.Write("cannot clear away the temporary files below " + Escaped(folder) + ": " +
             DescribedCode(code) + "; the next run into it removes them\n");
}

void TerminalUser::NotOurLeftover(const std::string& what) {
  ClearProgressLine();
  totals_.leftoversStay = true;
  err_.Write("vidmend-cli: " + Escaped(what) +
             ", not a file of vidmend-cli's; remove it by hand\n");
}

void TerminalUser::SameRecordingSkipped(const std::string& path, const std::string& copiedPath) {
  // Quiet runs return before clearing, so a drawn progress line stays as it was.
  if (quiet_) return;
  ClearProgressLine();
  out_.Write("skipped " + Escaped(path) + ": same recording as " + Escaped(copiedPath) + "\n");
}

void TerminalUser::CopyStarted(const std::string& sourcePath, const std::string& targetPath) {
  ++progress_.fileNumber;
  progress_.source = Escaped(sourcePath);
  // The target is shown relative to the folder from NameCopiesUnder.
  progress_.target = Escaped(ListedPath(targetPath, targetFolder_, separator_));
  // Drawn at 0 bytes; the first draw shows at once because lastProgress_ starts at the clock's
  // epoch.
  ShowProgressLine(0);
}

void TerminalUser::CopyProgress(std::uint64_t bytesSoFar) { ShowProgressLine(bytesSoFar); }

void TerminalUser::ShowProgressLine(std::uint64_t bytesOfFile) {
  if (!showProgress_) return;
  const auto now = now_();
  // A terminal made narrower may have wrapped the line: it is drawn anew at once.
  bool resized = false;
  if (TerminalSizeMayHaveChanged()) {
    const int width = TerminalWidth(err_.fd());
    // On POSIX the width is read again only after a SIGWINCH; on Windows on every call. Any change
    // forces a redraw.
    resized = width != width_;
    width_ = width;
  }
  // With the 200 ms interval, calls 50 ms apart after a draw are skipped until 200 ms have gone
  // by.
  if (now - lastProgress_ < kProgressInterval && !resized) return;
  lastProgress_ = now;
  progress_.bytesDone = bytesOfFilesDone_ + bytesOfFile;
  // Waits for answers are taken off the elapsed time, so the rate does not fall while a question
  // is open.
  progress_.seconds = std::chrono::duration<double>(now - passStart_ - waited_).count();
  // "\r" returns to the start of the line and "\033[K" erases to its end, so the new text replaces
  // the old without a newline.
  err_.Write("\r\033[K" + FormatProgressLine(progress_, width_));
  progressShown_ = true;
}

void TerminalUser::ClearProgressLine() {
  if (!progressShown_) return;
  err_.Write("\r\033[K");
  progressShown_ = false;
}

void TerminalUser::PrintSummary(PassEnd end, std::chrono::steady_clock::duration elapsed,
                                const std::string& hint) {
  ClearProgressLine();
  // clean means nothing needs the user's notice. A quiet clean run prints no summary, and
  // summaryStream_ stays null so PrintAfterSummary is silent too.
  const bool clean = end == PassEnd::Finished && totals_.skipped == 0 &&
                     totals_.withoutTime == 0 && totals_.foldersNotListed == 0 &&
                     totals_.entriesNotExamined == 0 && totals_.notInChecksumList == 0 &&
                     !totals_.leftoversStay && totals_.notCopiedTo.empty();
  summaryStream_ = nullptr;
  if (quiet_ && clean) return;
  // A quiet run that does print sends the summary to err_.
  summaryStream_ = quiet_ ? &err_ : &out_;
  const std::string prefix = end == PassEnd::Aborted       ? "Aborted: "
                       : end == PassEnd::Interrupted ? "Interrupted: "
                                                     : "";
  // A dry run reads no recording: it can count neither corrections nor times.
  std::string summary = prefix + Counted(totals_.copied, "file", "files") +
                        (dryRun_ ? " to copy" : " copied") + (hint.empty() ? "" : " (" + hint + ")") +
                        ", " + HumanSize(totals_.bytes) + ", ";
  if (!dryRun_) summary += std::to_string(totals_.mended) + " mended, ";
  summary += std::to_string(totals_.skipped) + " skipped";
  if (!dryRun_) summary += ", " + std::to_string(totals_.withoutTime) + " without recording time";
  // Zero counts from here on are left out; copied and skipped always show, and mended and
  // without-time do in a real run.
  if (totals_.alreadyCopied) {
    summary += ", " + std::to_string(totals_.alreadyCopied) + " already copied";
  }
  if (totals_.foldersNotListed) {
    summary += ", " + Counted(totals_.foldersNotListed, "folder", "folders") + " not listed";
  }
  if (totals_.entriesNotExamined) {
    summary += ", " + std::to_string(totals_.entriesNotExamined) + " entries not examined";
  }
  if (totals_.notInChecksumList) {
    summary += ", " + std::to_string(totals_.notInChecksumList) + " not in the checksum list";
  }
  for (const auto& [folder, count] : totals_.notCopiedTo) {
    summary += ", " + std::to_string(count) + " not copied to " + Escaped(folder);
  }
  // The time shown includes waits for answers; the rate below does not.
  const double seconds = std::chrono::duration<double>(elapsed).count();
  char text[32];
  std::snprintf(text, sizeof text, ", %.1f s", seconds);
  summary += text;
  const std::string rate =
      FormatRate(totals_.bytes, std::chrono::duration<double>(elapsed - waited_).count());
  // An empty result from FormatRate, and any dry run, leave the rate out.
  if (!dryRun_ && !rate.empty()) summary += ", " + rate;
  summaryStream_->Write(summary + "\n");
}

void TerminalUser::PrintAfterSummary(const std::string& line) {
  // Nothing is written before any summary or after a summary that was left out.
  if (summaryStream_ && !line.empty()) summaryStream_->Write(Escaped(line) + "\n");
}

}  // namespace vidmend::cli
