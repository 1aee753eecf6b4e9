#include "terminal_user.h"

#include <cctype>

#include "prompts.h"

namespace vidmend::cli {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(200);

std::string Corrections(const FileReport& report) {
  std::string text;
  const auto add = [&](std::uint64_t count, const char* what) {
    if (count == 0) return;
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + what;
  };
  add(report.corrected720, "blocks 720->704");
  add(report.corrected540Aspect, "blocks 540->704 and 4:3->16:9");
  add(report.corrected540, "blocks 540->704");
  return text.empty() ? "nothing to correct" : "corrected " + text;
}

}  // namespace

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

TerminalUser::TerminalUser(OnError policy, bool quiet, bool dryRun, bool showProgress,
                           std::FILE* answers, std::FILE* out, std::FILE* err)
    : policy_(policy), quiet_(quiet), dryRun_(dryRun), showProgress_(showProgress),
      answers_(answers), out_(out), err_(err) {}

PromptAnswer TerminalUser::AskAbortRetryIgnore(const std::string& text) {
  ClearProgressLine();
  std::fprintf(err_, "%s: %s\n", kPromptCaption, text.c_str());
  if (policy_ == OnError::Abort) {
    std::fprintf(err_, "-> abort\n");
    return PromptAnswer::Abort;
  }
  if (policy_ == OnError::Ignore) {
    std::fprintf(err_, "-> ignore\n");
    return PromptAnswer::Ignore;
  }
  for (;;) {
    std::fprintf(err_, "[a]bort, [r]etry, [i]gnore? ");
    std::fflush(err_);
    char line[256];
    if (!std::fgets(line, sizeof line, answers_)) {
      std::fprintf(err_, "\n-> abort (no more input)\n");
      return PromptAnswer::Abort;
    }
    switch (std::tolower(static_cast<unsigned char>(line[0]))) {
      case 'a': return PromptAnswer::Abort;
      case 'r': return PromptAnswer::Retry;
      case 'i': return PromptAnswer::Ignore;
      default: break;
    }
  }
}

void TerminalUser::SetStatusLabel(int labelId, const std::string& text) {
  if (labelId == kStatusSourceLabel) currentSource_ = text;
}

void TerminalUser::FileFinished(const FileReport& report) {
  ClearProgressLine();
  if (report.outcome == FileOutcome::Skipped) {
    ++totals_.skipped;
    std::fprintf(err_, "skipped %s\n", report.sourcePath.c_str());
    return;
  }
  if (report.outcome == FileOutcome::Aborted) return;
  ++totals_.copied;
  totals_.bytes += report.bytes;
  totals_.corrected += report.corrected720 + report.corrected540Aspect + report.corrected540;
  if (!report.creationTimeSet && !dryRun_) ++totals_.withoutTime;
  if (quiet_) return;
  if (dryRun_) {
    std::fprintf(out_, "would copy %s -> %s\n", report.sourcePath.c_str(),
                 report.targetPath.c_str());
  } else {
    std::fprintf(out_, "%s -> %s (%s, %s%s)\n", report.sourcePath.c_str(),
                 report.targetPath.c_str(), HumanSize(report.bytes).c_str(),
                 Corrections(report).c_str(),
                 report.creationTimeSet ? "" : ", recording time not kept");
  }
}

void TerminalUser::CopyProgress(std::uint64_t bytesSoFar) {
  if (!showProgress_ || quiet_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastProgress_ < kProgressInterval) return;
  if (lastProgress_ == std::chrono::steady_clock::time_point{}) {
    lastProgress_ = now;  // short files never show a progress line
    return;
  }
  lastProgress_ = now;
  std::fprintf(err_, "\r\033[K  copying %s: %s", currentSource_.c_str(),
               HumanSize(bytesSoFar).c_str());
  std::fflush(err_);
  progressShown_ = true;
}

void TerminalUser::ClearProgressLine() {
  lastProgress_ = {};
  if (!progressShown_) return;
  std::fprintf(err_, "\r\033[K");
  progressShown_ = false;
}

void TerminalUser::PrintSummary(bool aborted, std::chrono::steady_clock::duration elapsed) {
  if (quiet_ && !aborted && totals_.skipped == 0 && totals_.withoutTime == 0) return;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  std::fprintf(quiet_ ? err_ : out_,
               "%s%llu files %s, %s, %llu blocks corrected, %llu skipped, %llu without "
               "recording time, %.1f s\n",
               aborted ? "Aborted: " : "", static_cast<unsigned long long>(totals_.copied),
               dryRun_ ? "to copy" : "copied", HumanSize(totals_.bytes).c_str(),
               static_cast<unsigned long long>(totals_.corrected),
               static_cast<unsigned long long>(totals_.skipped),
               static_cast<unsigned long long>(totals_.withoutTime), seconds);
}

}  // namespace vidmend::cli
