/*
 * Starts vidmend-cli as a child through posix_spawn, wires its standard streams as CliStart asks,
 * and watches it until it ends. Running is the poll that Wait, StopIfHung and the destructor go
 * through: it drains the pseudo-terminal, reaps the child with a non-blocking waitpid, and while
 * the child lives hands over to StopIfLooping, which kills it once its output or its questions
 * pass their caps. Kill reaps with a blocking waitpid, so ended_ and status_ are settled before
 * Result reads them along with the captured files. Each RunCli call builds one CliProcess and ends
 * with StopIfHung and then Result.
 */
#include "cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace vidmend::testing {
namespace {

// The first kOutputCap bytes of the file at path, from offset on.
std::string Slurp(const std::string& path, std::size_t offset = 0) {
  std::ifstream in(path, std::ios::binary);
  // An offset at or past the cap, or a failed seek, gives an empty string; otherwise at most
  // kOutputCap - offset bytes are read, so offset plus text never passes the cap: from offset 1000
  // at most kOutputCap - 1000 bytes come back.
  if (offset >= kOutputCap || !in.seekg(static_cast<std::streamoff>(offset))) return {};
  std::string text(kOutputCap - offset, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount trims the buffer to what was read when the file holds less than the room left.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

std::uintmax_t SizeOf(const std::string& path) {
  struct stat st {};
  // A file that cannot be stat'ed, such as an output file not yet created, counts as zero bytes,
  // so the looping check sees no growth.
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

// The child's whole environment: UTC local time, the C locale, and the
// sanitizer settings of the test run where there are any.
// The variables of extra replace those of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
  // The fixed variables go in first so that entries of extra can replace them; PATH is limited to
  // the system folders.
  std::vector<std::string> environment = {"TZ=UTC", "LC_ALL=C", "PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& variable : extra) {
    // The name keeps its '=', so the prefix test matches whole names only: extra
    // "LC_ALL=en_US.UTF-8" gives "LC_ALL=", which drops the fixed "LC_ALL=C" before the new one is
    // appended, while a variable that merely begins with LC_ALL is left alone.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    std::erase_if(environment, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
    environment.push_back(variable);
  }
  return environment;
}

// Rows are fixed at 24; a failed ioctl throws, so a test never goes on against a terminal of
// unknown width.
void SetColumns(int terminal, unsigned short columns) {
  struct winsize size {};
  size.ws_row = 24;
  size.ws_col = columns;
  if (::ioctl(terminal, TIOCSWINSZ, &size) != 0) throw std::runtime_error("TIOCSWINSZ failed");
}

// A pseudo-terminal columns wide: its master side, non-blocking, returned;
// its other side in childSide.
int OpenTerminal(unsigned short columns, int& childSide) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and
  // O_CLOEXEC keeps the master out of the child, which reaches only the other side, and only
  // through the dup2 of the file actions.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  childSide = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (childSide < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  SetColumns(master, columns);
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  return master;
}

// The pointers point into texts, so texts must outlive the result and must not grow after this
// call; the trailing null ends the array as posix_spawn expects.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A hung child is killed and recorded as a failure without throwing, so the caller still gets a
// Result that shows the signal.
void StopIfHung(CliProcess& child) {
  if (child.Wait(kHangLimit)) return;
  child.Kill(SIGKILL);
  ADD_FAILURE() << "vidmend-cli was still running after " << kHangLimit.count() << " s";
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& arguments,
                       const std::string& captureFolder, CliInput input)
    : CliProcess(arguments, captureFolder, CliStart{input}) {}

CliProcess::CliProcess(const std::vector<std::string>& arguments,
                       const std::string& captureFolder, const CliStart& start)
    : outPath_(captureFolder + "/cli-stdout.txt"), errPath_(captureFolder + "/cli-stderr.txt") {
  // A write to the pipe of a child that has ended must fail, not end the test.
  ::signal(SIGPIPE, SIG_IGN);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  int outputFds[2] = {-1, -1};
  // With every stream closed the child starts with none of the three; no pipe, terminal or capture
  // file is made.
  if (start.output == CliOutput::AllClosed) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
  } else {
    if (start.input == CliInput::OpenPipe) {
      // Both ends are close-on-exec; the dup2 in the file actions still hands the read end to the
      // child as its standard input, while the write end stays with the test.
      if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
      posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
      inputFd_ = pipeFds[1];
    } else {
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (start.output == CliOutput::FullDisk) {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else if (start.output == CliOutput::ReaderGone) {
      // Only the write end reaches the child; the read end is closed in the parent right after the
      // spawn.
      if (::pipe2(outputFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
      posix_spawn_file_actions_adddup2(&actions, outputFds[1], STDOUT_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // Standard output was already routed above, so with a terminal only standard error goes to the
    // pseudo-terminal.
    if (start.output == CliOutput::Terminal) {
      terminalFd_ = OpenTerminal(start.terminalColumns, terminalChildSide_);
      posix_spawn_file_actions_adddup2(&actions, terminalChildSide_, STDERR_FILENO);
    } else {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
  }

  std::vector<std::string> argv;
  // setpriv comes first in argv, so it runs with the test's rights and then runs the rest of the
  // line as the given user.
  if (start.asUser) {
    const std::string id = std::to_string(*start.asUser);
    argv = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"};
  }
  // Placed after setpriv, so the size limit is set by the already changed user: with both set the
  // line reads setpriv ... prlimit --fsize=N -- vidmend-cli arguments.
  if (start.fileSizeLimit) {
    argv.insert(argv.end(),
                {"/usr/bin/prlimit", "--fsize=" + std::to_string(*start.fileSizeLimit), "--"});
  }
  argv.push_back(VIDMEND_CLI);
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = ChildEnvironment(start.environment);
  // The pointer arrays are built only after argv and environment are complete, so no later push
  // can move the strings they point into.
  std::vector<char*> argvPointers = PointersTo(argv);
  std::vector<char*> environmentPointers = PointersTo(environment);
  // posix_spawn returns an error number instead of setting errno; argv[0] is the program's full
  // path, since no search of PATH is made.
  const int error = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the read end must close, or the child would never see the end of its
  // input once the test closes the write end.
  if (pipeFds[0] >= 0) ::close(pipeFds[0]);
  // The reader goes before the child writes a word.
  for (int fd : outputFds) {
    if (fd >= 0) ::close(fd);
  }
  // Only the input pipe is closed here; a pseudo-terminal opened above is still held by the
  // members.
  if (error != 0) {
    CloseInput();
    throw std::runtime_error("cannot start " + argv[0]);
  }
}

// Closing the input first lets a child that waits on it end by itself; a child still running is
// then killed and reaped before the terminal descriptors go.
CliProcess::~CliProcess() {
  CloseInput();
  if (Running()) {
    Kill(SIGKILL);
  }
  for (int fd : {terminalFd_, terminalChildSide_}) {
    if (fd >= 0) ::close(fd);
  }
}

void CliProcess::ResizeTerminal(unsigned short columns) {
  SetColumns(terminalFd_, columns);
  Signal(SIGWINCH);
}

// Each call appends whatever is waiting to terminalText_ and returns everything gathered so far;
// the loop stops at 0 or at the -1 of a drained non-blocking read.
std::string CliProcess::TerminalText() {
  char buffer[4096];
  ssize_t n = 0;
  while (terminalFd_ >= 0 && (n = ::read(terminalFd_, buffer, sizeof buffer)) > 0) {
    terminalText_.append(buffer, static_cast<std::size_t>(n));
  }
  return terminalText_;
}

void CliProcess::WriteInput(const std::string& text) {
  // Does nothing when no pipe was set up; partial writes are resumed from where they stopped.
  std::size_t done = 0;
  while (inputFd_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(inputFd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // SIGPIPE is ignored, so writing to a child that has gone fails with an error here instead of
    // ending the test.
    if (n <= 0) return;  // the child has gone; its result tells why
    done += static_cast<std::size_t>(n);
  }
}

void CliProcess::CloseInput() {
  if (inputFd_ >= 0) ::close(inputFd_);
  inputFd_ = -1;
}

// The terminal is drained before the ended_ check, so its text keeps being collected on every
// poll; WNOHANG makes waitpid return 0 while the child still runs.
bool CliProcess::Running() {
  TerminalText();  // a full terminal would hold the child
  if (ended_ || pid_ < 0) return false;
  const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
  if (done == pid_) ended_ = true;
  if (!ended_) StopIfLooping();
  return !ended_;
}

void CliProcess::StopIfLooping() {
  const std::uintmax_t errSize = SizeOf(errPath_);
  if (SizeOf(outPath_) > kOutputCap || errSize > kOutputCap) {
    runaway_ = "its output passed " + std::to_string(kOutputCap) + " bytes";
  } else if (errSize > errScanned_) {
    // A question split across two looks is counted by the second.
    const std::size_t overlap = std::min(errScanned_, sizeof kQuestion);
    const std::string added = Slurp(errPath_, errScanned_ - overlap);
    questions_ += CountOf(added, kQuestion) - CountOf(added.substr(0, overlap), kQuestion);
    errScanned_ += added.size() - overlap;
    if (questions_ > kQuestionCap) {
      runaway_ = "it asked more than " + std::to_string(kQuestionCap) + " questions";
    }
  }
  // Either cap kills the child and fails the test; runaway_ stays set, so Result and Describe show
  // why.
  if (runaway_.empty()) return;
  Kill(SIGKILL);
  ADD_FAILURE() << "vidmend-cli was stopped as looping: " << runaway_;
}

// Polls every 5 ms; the deadline is checked only while Running still reports the child alive, so a
// child that ends in time always gives true.
bool CliProcess::Wait(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Once the child has been reaped its pid may belong to another process, so no signal is sent then.
void CliProcess::Signal(int signal) {
  if (!ended_ && pid_ >= 0) ::kill(pid_, signal);
}

// The blocking waitpid returns only when the child has ended, so after Kill, Running and Result
// see its final status.
void CliProcess::Kill(int signal) {
  if (ended_ || pid_ < 0) return;
  ::kill(pid_, signal);
  if (::waitpid(pid_, &status_, 0) == pid_) ended_ = true;
}

// For a child not yet ended, exited stays false, exitCode -1 and signal 0; standard error comes
// from the terminal text when a pseudo-terminal was used.
CliResult CliProcess::Result() {
  CliResult result;
  if (ended_ && WIFEXITED(status_)) {
    result.exited = true;
    result.exitCode = WEXITSTATUS(status_);
  } else if (ended_ && WIFSIGNALED(status_)) {
    result.signal = WTERMSIG(status_);
  }
  result.out = Slurp(outPath_);
  result.err = terminalFd_ >= 0 ? TerminalText() : Slurp(errPath_);
  result.runaway = runaway_;
  return result;
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 const std::optional<std::string>& input) {
  // Input is written in full before the pipe closes, so the child sees its end only after all of
  // it; a child that ends early just cuts the writing short.
  CliProcess child(arguments, captureFolder, input ? CliInput::OpenPipe : CliInput::DevNull);
  if (input) {
    child.WriteInput(*input);
    child.CloseInput();
  }
  StopIfHung(child);
  return child.Result();
}

CliResult RunCli(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 const CliStart& start) {
  CliProcess child(arguments, captureFolder, start);
  StopIfHung(child);
  return child.Result();
}

// Matches do not overlap: the search resumes past each match, so "aaaa" holds "aa" twice, not
// three times.
int CountOf(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace vidmend::testing
