// What vidmend-cli --check and --repair print: a line per file and a summary,
// as text or as one JSON object per line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "recording_examination.h"

namespace vidmend::cli {

class ExaminationOutput : public ExaminationListener {
 public:
  // Results go to out; notices (special files passed over) to err.
  ExaminationOutput(bool json, std::FILE* out, std::FILE* err);

  void FileExamined(const RecordingReport& report) override;
  void SpecialFileSkipped(const std::string& path) override;
  // Once Ctrl+C or the like came, or the results could not be written.
  bool StopRequested() override;

  void PrintSummary(bool dryRun);
  std::uint64_t Count(RecordingStatus status) const;
  // Sends the results on; false once any of them could not be written.
  bool Flush();
  // The system's error of the first result that could not be written.
  ErrorCode OutputError() const { return outputError_; }

 private:
  bool json_;
  std::FILE* out_;
  std::FILE* err_;
  std::map<RecordingStatus, std::uint64_t> files_;
  std::uint64_t bytes_ = 0;
  BlockCounts blocks_;
  ErrorCode outputError_ = 0;
};

}  // namespace vidmend::cli
