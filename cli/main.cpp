// vidmend-cli: copies camcorder recordings from a terminal.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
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
#include "folder_noting_host.h"
#include "native_path.h"
#include "output_stream.h"
#include "pass_plan.h"
#include "pending_temporaries.h"
#include "standard_streams.h"
#include "stop_signals.h"
#include "sub_folder_hint.h"
#include "terminal_user.h"
#include "terminal_width.h"
#include "verdict_text.h"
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

// A refusal before the pass: bad usage where the name as typed leads to no
// folder (or no file) of the kind needed, a failure where the system could not
// tell (no permission, an I/O error, a loop of links), with its text.
struct StartFault {
  std::string message;  // empty when there is none
  int status = kBadUsage;
};

// Why path cannot be the source or target folder (role).
StartFault FolderFault(const std::string& path, const std::string& role) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(vidmend::cli::NativePath(path), error);
  if (status.type() == fs::file_type::directory) return {};
  const std::string named = role + " '" + path + "'";
  if (status.type() == fs::file_type::not_found) return {named + " does not exist"};
  if (error) return {named + ": " + vidmend::cli::DescribedCode(error), kAborted};
  return {named + " is not a folder"};
}

// Why path cannot be the checksum list before it is opened: something other
// than a regular file stands there (opening a FIFO would wait for a reader).
StartFault ChecksumListTypeFault(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(vidmend::cli::NativePath(path), error);
  const std::string named = "cannot open the checksum list '" + path + "': ";
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
    return {};
  }
  if (error) return {named + vidmend::cli::DescribedCode(error), kAborted};
  return {named + "not a regular file"};
}

// Why path can never be the checksum list of a pass that reads plan's sources,
// before anything is opened: a recording of the pass, or no regular file.
StartFault ChecksumListFault(vidmend::FileHost& files, const vidmend::PassPlan& plan,
                             const std::string& path) {
  // Whatever name or link leads to it, a recording is never appended to.
  const std::string listIdentity = files.Identity(path);
  if (!listIdentity.empty() && plan.sources.count(listIdentity)) {
    return {"the checksum list '" + path + "' is a recording that this run copies"};
  }
  return ChecksumListTypeFault(path);
}

// Opens the checksum list at path, or in a dry run only looks at it as the
// real run would, making and changing nothing; false with fault set where it
// cannot be opened, or is one the guard of options refuses.
bool OpenChecksumList(const vidmend::CopyOptions& options, const std::string& path, bool dryRun,
                      std::unique_ptr<vidmend::cli::ChecksumList>& list, StartFault& fault) {
  std::string error;
  const vidmend::cli::ListGuard guard{options.fromDirectory,
                                      {options.fromExtension, options.toExtension}};
  bool refused = false;
  if (dryRun) {
    vidmend::cli::ChecksumList::Probe(path, guard, error, &refused);
  } else {
    list = vidmend::cli::ChecksumList::Open(path, guard, error, &refused);
  }
  if (error.empty() && (dryRun || list)) return true;
  fault = {"cannot open the checksum list '" + path + "': " + error,
           refused ? kBadUsage : kAborted};
  return false;
}

// Why a folder of --also cannot be one, whatever links lead to it: the target
// folder again, one given before, or the source folder or a folder inside it.
std::string AlsoFolderFault(const vidmend::CopyOptions& options) {
  namespace fs = std::filesystem;
  const auto same = [](const std::string& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(vidmend::cli::NativePath(a), vidmend::cli::NativePath(b), error);
  };
  std::error_code error;
  const fs::path source = fs::canonical(vidmend::cli::NativePath(options.fromDirectory), error);
  std::vector<std::string> before{options.toDirectory};
  for (const std::string& folder : options.alsoDirectories) {
    const std::string named = "the folder '" + folder + "' of --also";
    if (same(folder, options.toDirectory)) return named + " is the target folder";
    for (const std::string& earlier : before) {
      if (same(folder, earlier)) return named + " is given twice";
    }
    const fs::path path = fs::canonical(vidmend::cli::NativePath(folder), error);
    for (fs::path up = path; !error && !source.empty(); up = up.parent_path()) {
      if (fs::equivalent(up, source, error)) return named + " is inside the source folder";
      if (up == up.parent_path()) break;
    }
    before.push_back(folder);
  }
  return "";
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

// Ends the program before the pass for fault, as usage or as a failure.
int Refuse(OutputStream& out, OutputStream& err, const StartFault& fault) {
  if (fault.status == kBadUsage) return BadUsage(out, err, fault.message);
  err.Write("vidmend-cli: " + vidmend::cli::Escaped(fault.message) + "\n");
  return Finish(out, err, fault.status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vidmend;
#ifdef _WIN32
  cli::UseUtf8Console();
#endif
  OpenClosedStandardStreams();
  cli::IgnoreBrokenPipeSignal();
  cli::IgnoreFileSizeLimitSignal();
  cli::InstallStopHandlers();
  OutputStream out(STDOUT_FILENO);
  OutputStream err(STDERR_FILENO);

  const cli::Arguments arguments =
      cli::ReadArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (cli::IsCheckOrRepair(arguments)) {
    const cli::CheckRepairParse check = cli::ParseCheckRepairLine(arguments);
    if (!check.error.empty()) return BadUsage(out, err, check.error);
    const int status = cli::RunCheckOrRepair(check.line, out, err);
    cli::MarkFinished();
    return status;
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
    const StartFault fault = FolderFault(path, role);
    if (!fault.message.empty()) return Refuse(out, err, fault);
  }
  for (const std::string& folder : line.options.alsoDirectories) {
    const StartFault fault = FolderFault(folder, "the folder of --also");
    if (!fault.message.empty()) return Refuse(out, err, fault);
  }
  if (const std::string fault = AlsoFolderFault(line.options); !fault.empty()) {
    return BadUsage(out, err, fault);
  }

  cli::FolderNotingHost native;
  cli::DryRunFileHost dryRun(native);
  FileHost& files = line.dryRun ? static_cast<FileHost&>(dryRun) : native;
  line.options.fromDirectory = WithTrailingSeparator(line.options.fromDirectory, files.Separator());
  line.options.toDirectory = WithTrailingSeparator(line.options.toDirectory, files.Separator());
  for (std::string& folder : line.options.alsoDirectories) {
    folder = WithTrailingSeparator(folder, files.Separator());
  }
  const bool interactive = isatty(STDIN_FILENO);
  const cli::OnError policy =
      line.onErrorGiven ? line.onError : (interactive ? cli::OnError::Ask : cli::OnError::Abort);
  const auto stopSignalled = [] { return cli::StopSignal() != 0; };
  const bool showProgress =
      line.progress == cli::Progress::Shown ||
      (line.progress == cli::Progress::Auto && !line.quiet && isatty(STDERR_FILENO));
  if (showProgress) cli::WatchTerminalSize();
  cli::AnswerReader answers(STDIN_FILENO, stopSignalled);
  cli::TerminalUser user(policy, line.quiet, line.dryRun, showProgress, answers, out, err,
                         stopSignalled);
  // A dry run writes nothing, the checksum list included, but meets what the
  // real run meets in it.
  const bool namesChecksums = !line.checksumsFile.empty();
  // One walk before the pass serves both the progress line's totals and the
  // check that the checksum list is none of the recordings.
  PassPlan plan;
  if (showProgress || namesChecksums) plan = PlanPass(files, line.options, namesChecksums);
  // Without --also the list is where it was named; with it, each destination
  // gets its own list of that name.
  std::vector<std::unique_ptr<cli::ChecksumList>> checksums;
  if (namesChecksums) {
    const bool several = !line.options.alsoDirectories.empty();
    const std::vector<std::string> folders =
        several ? Destinations(line.options) : std::vector<std::string>{""};
    // Every list is looked at before the first is made, so that a list that
    // cannot be made leaves none of the others behind.
    for (const std::string& folder : folders) {
      StartFault fault = ChecksumListFault(files, plan, folder + line.checksumsFile);
      std::unique_ptr<cli::ChecksumList> none;
      if (fault.message.empty() && several) {
        OpenChecksumList(line.options, folder + line.checksumsFile, true, none, fault);
      }
      if (!fault.message.empty()) return Refuse(out, err, fault);
    }
    // A list that cannot be opened, or one file reached as the list of two
    // folders (through a link or a mount: each would write into the other's),
    // refuses the run and takes back the lists it made.
    std::map<std::string, std::string> listsByIdentity;
    for (const std::string& folder : folders) {
      const std::string path = folder + line.checksumsFile;
      StartFault fault;
      std::unique_ptr<cli::ChecksumList> list;
      OpenChecksumList(line.options, path, line.dryRun, list, fault);
      const std::string identity = list ? files.Identity(path) : "";
      const auto same = listsByIdentity.find(identity);
      if (same != listsByIdentity.end()) {
        fault = {"the checksum list '" + path + "' is the same file as '" + same->second + "'"};
        list->RemoveIfNew();
      }
      if (!fault.message.empty()) {
        for (const auto& made : checksums) made->RemoveIfNew();
        return Refuse(out, err, fault);
      }
      if (line.dryRun) continue;
      if (!identity.empty()) listsByIdentity.emplace(identity, path);
      checksums.push_back(std::move(list));
      if (several) {
        user.KeepChecksumsOf(folder, *checksums.back());
      } else {
        user.KeepChecksums(*checksums.back(), line.options.toDirectory, files.Separator());
      }
    }
  }

  const auto start = std::chrono::steady_clock::now();
  if (showProgress) {
    user.NameCopiesUnder(line.options.toDirectory, files.Separator());
    user.ExpectPass(plan.files, plan.bytes);
  }
  PassTally tally;
  const bool completed = CopyDirectory(Host{files, user}, line.options, line.checks, &tally);
  const bool interrupted = cli::StopSignal() != 0;
  if (interrupted) {
    cli::RemoveTemporariesInProgress();
    native.RemoveEmptyFoldersMade();
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const cli::Totals& totals = user.totals();
  const bool noneMet = completed && !line.options.copyFromSubDirs &&
                       totals.copied + totals.skipped + totals.alreadyCopied == 0;
  user.PrintSummary(interrupted  ? cli::PassEnd::Interrupted
                    : completed ? cli::PassEnd::Finished
                                : cli::PassEnd::Aborted,
                    elapsed,
                    noneMet ? cli::SubFolderHint(cli::FilesInSubFolders(files, line.options)) : "");
  // Nothing of the extension, but recordings of another kind: one left behind.
  const bool noneFound = completed && !interrupted &&
                         totals.copied + totals.skipped + totals.alreadyCopied == 0;
  const std::string otherRecordings =
      noneFound ? cli::OtherRecordingsLine(files, line.options) : "";
  if (!otherRecordings.empty()) err.Write("vidmend-cli: " + cli::Escaped(otherRecordings) + "\n");
  if (!line.dryRun) {
    const FormatVerdict verdict =
        JudgeFormat(line.options, tally, CountCardFiles(files, line.options, tally),
                    completed && !interrupted);
    for (const std::string& verdictLine : cli::VerdictLines(verdict, line.options, files.Separator())) {
      user.PrintAfterSummary(verdictLine);
    }
  }
  const bool someSkipped = totals.skipped || totals.withoutTime || totals.foldersNotListed ||
                           totals.entriesNotExamined || totals.notInChecksumList ||
                           totals.leftoversStay || !totals.notCopiedTo.empty() ||
                           !otherRecordings.empty();
  return Finish(out, err, !completed ? kAborted : someSkipped ? kSomeSkipped : kAllCopied);
}
