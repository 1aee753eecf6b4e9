// The user of vidmend-cli: questions on the terminal, a line per copy, a
// progress line for long files and a closing summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "command_line.h"
#include "host.h"

namespace vidmend::cli {

struct Totals {
  std::uint64_t copied = 0;
  std::uint64_t skipped = 0;
  std::uint64_t withoutTime = 0;  // copied, but the recording time was not carried over
  std::uint64_t bytes = 0;
  std::uint64_t corrected = 0;
};

class TerminalUser : public UserHost {
 public:
  // Questions are read from answers (end of input counts as Abort) when policy
  // is Ask; messages go to out, questions and errors to err.
  TerminalUser(OnError policy, bool quiet, bool dryRun, bool showProgress,
               std::FILE* answers, std::FILE* out, std::FILE* err);

  PromptAnswer AskAbortRetryIgnore(const std::string& text) override;
  void SetStatusLabel(int labelId, const std::string& text) override;
  void FileFinished(const FileReport& report) override;
  void CopyProgress(std::uint64_t bytesSoFar) override;

  const Totals& totals() const { return totals_; }
  void PrintSummary(bool aborted, std::chrono::steady_clock::duration elapsed);

 private:
  void ClearProgressLine();

  OnError policy_;
  bool quiet_;
  bool dryRun_;
  bool showProgress_;
  std::FILE* answers_;
  std::FILE* out_;
  std::FILE* err_;
  Totals totals_;
  std::string currentSource_;
  bool progressShown_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
};

// "1.5 MB" and the like.
std::string HumanSize(std::uint64_t bytes);

}  // namespace vidmend::cli
