// What vidmend-cli --check and --repair print: a line per file in plain words
// and a summary, or one JSON object per line.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "output_stream.h"
#include "recording_examination.h"

namespace vidmend::cli {

class ExaminationOutput : public ExaminationListener {
 public:
  // Results go to out; notices (special files passed over) to err.
  ExaminationOutput(bool json, OutputStream& out, OutputStream& err);

  void FileExamined(const RecordingReport& report) override;
  void SpecialFileSkipped(const std::string& path) override;
  void OrphanRecord(const std::string& path, const std::string& fate, bool stays) override;
  // Records of times not put back (of files, or whose recordings are gone)
  // that could not be dropped.
  std::uint64_t RecordsStaying() const { return recordsStaying_; }
  // Once Ctrl+C or the like came, or the results could not be written.
  bool StopRequested() override;

  // hint follows the count of files in the text summary ("7 in sub-folders:
  // add -r"); the JSON summary keeps its keys.
  void PrintSummary(bool dryRun, const std::string& hint);
  std::uint64_t Count(RecordingStatus status) const;
  std::uint64_t Total() const;

 private:
  bool json_;
  OutputStream& out_;
  OutputStream& err_;
  std::map<RecordingStatus, std::uint64_t> files_;
  std::uint64_t bytes_ = 0;
  std::uint64_t recordsStaying_ = 0;
  BlockCounts blocks_;
};

// The line of one file in plain words: "needs repair: PATH: 4 blocks announce
// display width 720 (mended to 704)", and so on for each status.
std::string PlainExaminationLine(const RecordingReport& report);

}  // namespace vidmend::cli
