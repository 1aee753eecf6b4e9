// vidmend-cli: copies camcorder recordings from a terminal.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <io.h>

#include "windows_console.h"
#define isatty _isatty
#define STDIN_FILENO 0
#define STDERR_FILENO 2
#else
#include <unistd.h>
#endif

#include "command_line.h"
#include "dry_run_file_host.h"
#include "native_file_host.h"
#include "native_path.h"
#include "terminal_user.h"
#include "vidmend.h"

namespace {

enum ExitStatus { kAllCopied = 0, kAborted = 1, kBadUsage = 2, kSomeSkipped = 3 };

bool IsFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(vidmend::cli::NativePath(path), error);
}

int BadUsage(const std::string& message) {
  std::fprintf(stderr, "vidmend-cli: %s\nTry 'vidmend-cli --help'.\n", message.c_str());
  return kBadUsage;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vidmend;
#ifdef _WIN32
  cli::UseUtf8Console();
#endif
  const cli::ParseResult parsed =
      cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) return BadUsage(parsed.error);
  cli::CommandLine line = parsed.commandLine;
  if (line.help) {
    std::fputs(cli::kUsage, stdout);
    return kAllCopied;
  }
  if (line.version) {
    std::puts("vidmend-cli 1.2.0");
    return kAllCopied;
  }
  if (!IsFolder(line.options.fromDirectory)) {
    return BadUsage("cannot read the source folder '" + line.options.fromDirectory + "'");
  }
  if (!IsFolder(line.options.toDirectory)) {
    return BadUsage("the target folder '" + line.options.toDirectory + "' does not exist");
  }

  NativeFileHost native;
  cli::DryRunFileHost dryRun(native);
  FileHost& files = line.dryRun ? static_cast<FileHost&>(dryRun) : native;
  line.options.fromDirectory = WithTrailingSeparator(line.options.fromDirectory, files.Separator());
  line.options.toDirectory = WithTrailingSeparator(line.options.toDirectory, files.Separator());
  const bool interactive = isatty(STDIN_FILENO);
  const cli::OnError policy =
      line.onErrorGiven ? line.onError : (interactive ? cli::OnError::Ask : cli::OnError::Abort);
  cli::TerminalUser user(policy, line.quiet, line.dryRun, isatty(STDERR_FILENO) != 0, stdin,
                         stdout, stderr);

  const auto start = std::chrono::steady_clock::now();
  const bool completed = CopyDirectory(Host{files, user}, line.options);
  user.PrintSummary(!completed, std::chrono::steady_clock::now() - start);
  if (!completed) return kAborted;
  const cli::Totals& totals = user.totals();
  return totals.skipped || totals.withoutTime ? kSomeSkipped : kAllCopied;
}
