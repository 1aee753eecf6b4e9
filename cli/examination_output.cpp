#include "examination_output.h"

#include <cerrno>
#include <cinttypes>

#include "display_text.h"
#include "json_text.h"
#include "stop_signals.h"
#include "terminal_user.h"

namespace vidmend::cli {
namespace {

constexpr RecordingStatus kStatuses[] = {RecordingStatus::NeedsRepair, RecordingStatus::Repaired,
                                         RecordingStatus::Correct, RecordingStatus::Other,
                                         RecordingStatus::Error};

// The counts under the names that both the text and the JSON use.
template <typename Put>
void ForEachCount(const BlockCounts& blocks, Put put) {
  put("display720", blocks.display720);
  put("display540Aspect", blocks.display540Aspect);
  put("display540", blocks.display540);
  put("display704", blocks.display704);
}

std::string JsonBlocks(const BlockCounts& blocks) {
  std::string text;
  ForEachCount(blocks, [&](const char* name, std::uint64_t count) {
    text += (text.empty() ? "{\"" : ", \"") + std::string(name) + "\": " + std::to_string(count);
  });
  return text + "}";
}

std::string TextBlocks(const BlockCounts& blocks) {
  std::string text;
  ForEachCount(blocks, [&](const char* name, std::uint64_t count) {
    text += "  " + std::string(name) + "=" + std::to_string(count);
  });
  return text;
}

}  // namespace

ExaminationOutput::ExaminationOutput(bool json, std::FILE* out, std::FILE* err)
    : json_(json), out_(out), err_(err) {}

void ExaminationOutput::FileExamined(const RecordingReport& report) {
  ++files_[report.status];
  bytes_ += report.bytes;
  blocks_.display720 += report.blocks.display720;
  blocks_.display540Aspect += report.blocks.display540Aspect;
  blocks_.display540 += report.blocks.display540;
  blocks_.display704 += report.blocks.display704;

  const char* status = StatusName(report.status);
  if (json_) {
    std::string line = "{\"path\": " + JsonString(report.path) + ", \"status\": \"" + status +
                       "\", \"bytes\": " + std::to_string(report.bytes) +
                       ", \"blocks\": " + JsonBlocks(report.blocks);
    if (!report.error.empty()) line += ", \"error\": " + JsonString(report.error);
    std::fprintf(out_, "%s}\n", line.c_str());
  } else if (report.status == RecordingStatus::Error) {
    std::fprintf(out_, "%-12s  %s: %s\n", status, Escaped(report.path).c_str(),
                 Escaped(report.error).c_str());
  } else {
    std::fprintf(out_, "%-12s  %s  %s%s\n", status, Escaped(report.path).c_str(),
                 HumanSize(report.bytes).c_str(), TextBlocks(report.blocks).c_str());
  }
  Flush();
}

bool ExaminationOutput::Flush() {
  errno = 0;
  if (outputError_ == 0 && (std::fflush(out_) != 0 || std::ferror(out_))) {
    outputError_ = errno != 0 ? static_cast<ErrorCode>(errno) : EIO;
  }
  return outputError_ == 0;
}

void ExaminationOutput::SpecialFileSkipped(const std::string& path) {
  std::fprintf(err_, "vidmend-cli: %s is not a regular file; passed over\n",
               Escaped(path).c_str());
}

// A stop from outside, or results that can no longer reach their reader.
bool ExaminationOutput::StopRequested() { return StopSignal() != 0 || std::ferror(out_); }

std::uint64_t ExaminationOutput::Count(RecordingStatus status) const {
  const auto it = files_.find(status);
  return it == files_.end() ? 0 : it->second;
}

void ExaminationOutput::PrintSummary(bool dryRun) {
  std::uint64_t total = 0;
  for (const RecordingStatus status : kStatuses) total += Count(status);
  if (json_) {
    std::string line = "{\"summary\": {\"files\": " + std::to_string(total);
    for (const RecordingStatus status : kStatuses) {
      line += ", \"" + std::string(StatusName(status)) + "\": " + std::to_string(Count(status));
    }
    line += ", \"bytes\": " + std::to_string(bytes_) + ", \"blocks\": " + JsonBlocks(blocks_);
    std::fprintf(out_, "%s}}\n", line.c_str());
    return;
  }
  std::string line = std::to_string(total) + (total == 1 ? " file, " : " files, ") +
                     HumanSize(bytes_) + ":";
  const char* separator = " ";
  for (const RecordingStatus status : kStatuses) {
    line.append(separator).append(std::to_string(Count(status))).append(" ").append(StatusName(status));
    separator = ", ";
  }
  if (dryRun) line += " (-n: nothing written)";
  std::fprintf(out_, "%s\n", line.c_str());
}

}  // namespace vidmend::cli
