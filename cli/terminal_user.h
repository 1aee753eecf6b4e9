// The user of vidmend-cli: questions on the terminal, a line per copy, a
// progress line for long files and a closing summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "answer_reader.h"
#include "checksum_list.h"
#include "command_line.h"
#include "host.h"
#include "output_stream.h"
#include "progress_line.h"

namespace vidmend::cli {

struct Totals {
  std::uint64_t copied = 0;
  std::uint64_t skipped = 0;      // files not copied: failed, or not regular files
  std::uint64_t alreadyCopied = 0;  // their copies were there, byte for byte
  std::uint64_t withoutTime = 0;  // copied, but the recording time was not carried over
  std::uint64_t foldersNotListed = 0;
  std::uint64_t entriesNotExamined = 0;  // so that they may be folders not walked
  std::uint64_t notInChecksumList = 0;  // copied, but its line could not be written
  bool leftoversStay = false;  // below the target folder, for the next run to remove
  // Recordings copied into some destinations but not into these, by folder.
  std::map<std::string, std::uint64_t> notCopiedTo;
  std::uint64_t bytes = 0;
  std::uint64_t mended = 0;  // copies whose picture format was mended: blocks or headers
};

// How a pass ended, for its summary.
enum class PassEnd { Finished, Aborted, Interrupted };

class TerminalUser : public UserHost {
 public:
  // Questions are answered from answers (end of input counts as Abort) when
  // policy is Ask; messages go to out, questions and errors to err.
  // stopRequested tells whether a request to stop has come from outside.
  // now tells the time (the steady clock's, but for tests).
  TerminalUser(OnError policy, bool quiet, bool dryRun, bool showProgress,
               AnswerReader& answers, OutputStream& out, OutputStream& err,
               std::function<bool()> stopRequested,
               std::function<std::chrono::steady_clock::time_point()> now =
                   std::chrono::steady_clock::now);

  PromptAnswer AskAbortRetryIgnore(const std::string& text) override;
  void SetStatusLabel(int labelId, const std::string& text) override;
  void FileFinished(const FileReport& report) override;
  void AlreadyCopied(const FileReport& report) override;
  void CopyStarted(const std::string& sourcePath, const std::string& targetPath) override;
  void CopyProgress(std::uint64_t bytesSoFar) override;
  void SpecialFileSkipped(const std::string& path) override;
  void FolderNotListed(const std::string& path, ErrorCode code) override;
  void EntryNotExamined(const std::string& path, ErrorCode code) override;
  void LeftoversNotRemoved(const std::string& folder, ErrorCode code) override;
  void NotOurLeftover(const std::string& what) override;
  void SameRecordingSkipped(const std::string& path, const std::string& copiedPath) override;
  // A request from outside, or an output whose reader has gone.
  bool StopRequested() override;

  // The progress line counts against what the pass will take (when shown).
  void ExpectPass(std::uint64_t files, std::uint64_t bytes);
  // The progress line names each copy by its path relative to targetFolder
  // (which ends in separator).
  void NameCopiesUnder(const std::string& targetFolder, char separator);
  // Each copy made gets its line in list, its path relative to targetFolder.
  void KeepChecksums(ChecksumList& list, const std::string& targetFolder, char separator);
  // Each copy made into folder gets its line in list, its path relative to
  // folder: a list of its own for each destination of the pass.
  void KeepChecksumsOf(const std::string& folder, ChecksumList& list);

  const Totals& totals() const { return totals_; }
  // hint follows the count of files ("7 in sub-folders: add -r").
  void PrintSummary(PassEnd end, std::chrono::steady_clock::duration elapsed,
                    const std::string& hint = "");
  // A line that follows the summary, where the summary went (the verdict).
  void PrintAfterSummary(const std::string& line);

 private:
  void ShowProgressLine(std::uint64_t bytesOfFile);
  void ClearProgressLine();
  void ListChecksum(const FileReport& report);
  void ListChecksum(ChecksumList& list, const std::string& hash, const std::string& targetPath,
                    const std::string& folder);
  // The line of a copy found already at home, where the list of its folder
  // lacks it (a run cut off between the copy and its line).
  void ListWhereMissing(const std::string& hash, const DestinationCopy& copy);
  // The line of a recording copied into several destinations.
  void WriteCopiesLine(const FileReport& report);
  // The answer to one question from the terminal; Abort at the end of input
  // or on a stop.
  PromptAnswer ReadAnswer();

  OnError policy_;
  bool quiet_;
  bool dryRun_;
  bool showProgress_;
  AnswerReader& answers_;
  OutputStream& out_;
  OutputStream& err_;
  std::function<bool()> stopRequested_;
  std::function<std::chrono::steady_clock::time_point()> now_;
  Totals totals_;
  bool progressShown_ = false;
  int width_ = 0;  // of the terminal the progress line is drawn on; 0 for none
  std::chrono::steady_clock::time_point passStart_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastProgress_{};  // the first line shows at once
  // Time spent waiting for answers: no copying happens meanwhile, so rates
  // leave it out.
  std::chrono::steady_clock::duration waited_{};
  PassProgress progress_;  // the file being copied, and the pass so far
  std::uint64_t bytesOfFilesDone_ = 0;
  ChecksumList* checksums_ = nullptr;
  std::map<std::string, ChecksumList*> checksumsOf_;  // by destination folder
  // Where the summary went; empty where it was left out.
  OutputStream* summaryStream_ = nullptr;
  std::string targetFolder_;
  char separator_ = '/';
};

// "1.5 MB" and the like.
std::string HumanSize(std::uint64_t bytes);

// "1 file", "2 files": count with the noun in its number.
std::string Counted(std::uint64_t count, const char* singular, const char* plural);

}  // namespace vidmend::cli
