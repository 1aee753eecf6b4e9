// vidmend-cli: copies camcorder recordings from a terminal.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>

#include "windows_console.h"
#define isatty _isatty
#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include "answer_reader.h"
#include "check_repair.h"
#include "checksum_list.h"
#include "command_line.h"
#include "display_text.h"
#include "dry_run_file_host.h"
#include "native_file_host.h"
#include "native_path.h"
#include "output_stream.h"
#include "pass_plan.h"
#include "pending_temporaries.h"
#include "standard_streams.h"
#include "stop_signals.h"
#include "terminal_user.h"
#include "vidmend.h"

namespace {

using vidmend::cli::OutputStream;

enum ExitStatus {
  kAllCopied = 0,
  kAborted = 1,
  kBadUsage = 2,
  kSomeSkipped = 3,
  kOutputFailed = 4,
};

// Why path cannot be the source or target folder (role); empty when it can.
std::string FolderFault(const std::string& path, const std::string& role) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(vidmend::cli::NativePath(path), error);
  if (status.type() == fs::file_type::directory) return "";
  const std::string named = role + " '" + path + "'";
  if (status.type() == fs::file_type::not_found) return named + " does not exist";
  if (error) return named + ": " + vidmend::cli::DescribedCode(error);
  return named + " is not a folder";
}

// The status the program ends with, once its output has been accounted for: a
// stop from outside gives 128 + its signal; a reader that went away ends the
// program quietly, as a write to a closed pipe does; an output that could not
// be written is said on standard error where that still works.
int Finish(OutputStream& out, OutputStream& err, int status) {
  vidmend::cli::MarkFinished();
  if (const int signal = vidmend::cli::StopSignal()) return 128 + signal;
  if (out.state() == OutputStream::State::ReaderGone ||
      err.state() == OutputStream::State::ReaderGone) {
    vidmend::cli::EndAsBrokenPipe();
  }
  if (out.state() == OutputStream::State::Failed) {
    err.Write("vidmend-cli: cannot write the output: " +
              vidmend::cli::DescribedCode(out.error()) + "\n");
    return kOutputFailed;
  }
  return err.state() == OutputStream::State::Failed ? kOutputFailed : status;
}

int BadUsage(OutputStream& out, OutputStream& err, const std::string& message) {
  err.Write("vidmend-cli: " + vidmend::cli::Escaped(message) +
            "\nTry 'vidmend-cli --help'.\n");
  return Finish(out, err, kBadUsage);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vidmend;
#ifdef _WIN32
  cli::UseUtf8Console();
#endif
  OpenClosedStandardStreams();
  cli::IgnoreBrokenPipeSignal();
  cli::InstallStopHandlers();
  OutputStream out(STDOUT_FILENO);
  OutputStream err(STDERR_FILENO);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  if (cli::IsCheckOrRepair(arguments)) {
    const cli::CheckRepairParse check = cli::ParseCheckRepairLine(arguments);
    if (!check.error.empty()) return BadUsage(out, err, check.error);
    return cli::RunCheckOrRepair(check.line, stdout, stderr);
  }
  const cli::ParseResult parsed = cli::ParseCommandLine(arguments);
  if (!parsed.error.empty()) return BadUsage(out, err, parsed.error);
  cli::CommandLine line = parsed.commandLine;
  if (line.help) {
    out.Write(cli::kUsage);
    return Finish(out, err, kAllCopied);
  }
  if (line.version) {
    out.Write("vidmend-cli 1.2.0\n");
    return Finish(out, err, kAllCopied);
  }
  for (const auto& [path, role] : {std::pair{line.options.fromDirectory, "the source folder"},
                                   std::pair{line.options.toDirectory, "the target folder"}}) {
    const std::string fault = FolderFault(path, role);
    if (!fault.empty()) return BadUsage(out, err, fault);
  }

  NativeFileHost native;
  cli::DryRunFileHost dryRun(native);
  FileHost& files = line.dryRun ? static_cast<FileHost&>(dryRun) : native;
  line.options.fromDirectory = WithTrailingSeparator(line.options.fromDirectory, files.Separator());
  line.options.toDirectory = WithTrailingSeparator(line.options.toDirectory, files.Separator());
  const bool interactive = isatty(STDIN_FILENO);
  const cli::OnError policy =
      line.onErrorGiven ? line.onError : (interactive ? cli::OnError::Ask : cli::OnError::Abort);
  const auto stopSignalled = [] { return cli::StopSignal() != 0; };
  const bool showProgress =
      line.progress == cli::Progress::Shown ||
      (line.progress == cli::Progress::Auto && !line.quiet && isatty(STDERR_FILENO));
  cli::AnswerReader answers(STDIN_FILENO, stopSignalled);
  cli::TerminalUser user(policy, line.quiet, line.dryRun, showProgress, answers, out, err,
                         stopSignalled);
  // A dry run writes nothing, the checksum list included.
  const bool keepsChecksums = !line.checksumsFile.empty() && !line.dryRun;
  // One walk before the pass serves both the progress line's totals and the
  // check that the checksum list is none of the recordings.
  PassPlan plan;
  if (showProgress || keepsChecksums) plan = PlanPass(files, line.options, keepsChecksums);
  std::unique_ptr<cli::ChecksumList> checksums;
  if (keepsChecksums) {
    // Whatever name or link leads to it, a recording is never appended to.
    const std::string listIdentity = files.Identity(line.checksumsFile);
    if (!listIdentity.empty() && plan.sources.count(listIdentity)) {
      return BadUsage(out, err, "the checksum list '" + line.checksumsFile +
                                    "' is a recording that this run copies");
    }
    std::string error;
    const cli::ListGuard guard{line.options.fromDirectory,
                               {line.options.fromExtension, line.options.toExtension}};
    checksums = cli::ChecksumList::Open(line.checksumsFile, guard, error);
    if (!checksums) {
      return BadUsage(out, err, "cannot open the checksum list '" + line.checksumsFile +
                                    "': " + error);
    }
    user.KeepChecksums(*checksums, line.options.toDirectory, files.Separator());
  }

  const auto start = std::chrono::steady_clock::now();
  if (showProgress) user.ExpectPass(plan.files, plan.bytes);
  const bool completed = CopyDirectory(Host{files, user}, line.options, line.checks);
  const bool interrupted = cli::StopSignal() != 0;
  if (interrupted) cli::RemoveTemporariesInProgress();
  user.PrintSummary(interrupted  ? cli::PassEnd::Interrupted
                    : completed ? cli::PassEnd::Finished
                                : cli::PassEnd::Aborted,
                    std::chrono::steady_clock::now() - start);
  const cli::Totals& totals = user.totals();
  const bool someSkipped = totals.skipped || totals.withoutTime || totals.foldersNotListed ||
                           totals.entriesNotExamined || totals.notInChecksumList;
  return Finish(out, err, !completed ? kAborted : someSkipped ? kSomeSkipped : kAllCopied);
}
