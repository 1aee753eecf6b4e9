// Runs vidmend-cli as a child process with a fixed environment (TZ=UTC), its
// standard input from /dev/null or a pipe, and its output captured to files.
// A child that loops is stopped early: once either output passes kOutputCap or
// it has asked kQuestionCap questions, it is killed and the test fails.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vidmend::testing {

struct CliResult {
  bool exited = false;  // ended by exit(), not by a signal
  int exitCode = -1;
  int signal = 0;
  std::string out;  // at most kOutputCap bytes
  std::string err;
  std::string runaway;  // why the child was stopped as looping; empty if it was not
};

// The question the program asks after a failure.
inline constexpr char kQuestion[] = "[a]bort, [r]etry, [i]gnore?";
// The most output of either stream a test keeps.
inline constexpr std::size_t kOutputCap = std::size_t{1} << 20;
// More questions than any test answers.
inline constexpr int kQuestionCap = 100;
// How long a run may take before it counts as hung.
inline constexpr std::chrono::seconds kHangLimit{30};

// How the child's standard input is set up.
enum class CliInput {
  DevNull,   // at its end from the start
  OpenPipe,  // a pipe whose write end the test holds (WriteInput, CloseInput)
};

// How the child's standard output and error are set up.
enum class CliOutput {
  Captured,        // both to files, read back by Result()
  FullDisk,        // standard output to /dev/full; error captured
  ReaderGone,      // standard output to a pipe whose reader has gone; error captured
  AllClosed,       // standard input, output and error all closed
  Terminal,        // standard error to a pseudo-terminal (terminalColumns wide); output captured
};

// Extra ways to start the child.
struct CliStart {
  CliInput input = CliInput::DevNull;
  CliOutput output = CliOutput::Captured;
  // Run as this unprivileged user and group (through setpriv) where set.
  std::optional<unsigned> asUser;
  // Started under this limit of the size of the files it writes (through
  // prlimit) where set.
  std::optional<unsigned long> fileSizeLimit;
  unsigned short terminalColumns = 80;  // with CliOutput::Terminal
  // Variables "NAME=value" set in the child besides the fixed ones; a name
  // given here replaces the fixed one.
  std::vector<std::string> environment;
};

class CliProcess {
 public:
  // Starts the program with arguments; captureFolder receives its output files.
  CliProcess(const std::vector<std::string>& arguments, const std::string& captureFolder,
             CliInput input);
  CliProcess(const std::vector<std::string>& arguments, const std::string& captureFolder,
             const CliStart& start);
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  void WriteInput(const std::string& text);
  // Makes the pseudo-terminal columns wide and tells the child (SIGWINCH).
  void ResizeTerminal(unsigned short columns);
  // What the child wrote to its pseudo-terminal so far.
  std::string TerminalText();
  void CloseInput();

  // False once the child has ended, or has been stopped as looping.
  bool Running();
  // Waits for the child to end; false (the child left running) after limit.
  bool Wait(std::chrono::seconds limit);
  // Sends signal and waits for the child to end.
  void Kill(int signal);
  // Sends signal and returns at once.
  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // What the child did; call once it has ended.
  CliResult Result();

 private:
  // Stops a child whose output or questions pass their caps.
  void StopIfLooping();

  pid_t pid_ = -1;
  int status_ = 0;
  std::string runaway_;
  std::size_t questions_ = 0;
  std::size_t errScanned_ = 0;
  bool ended_ = false;
  int inputFd_ = -1;
  int terminalFd_ = -1;          // the pseudo-terminal's master side
  int terminalChildSide_ = -1;   // held open, so that reads never meet a hang-up
  std::string terminalText_;
  std::string outPath_;
  std::string errPath_;
};

// Runs the program to its end. input is piped in and the pipe closed after it;
// without input the child reads /dev/null. A child still running after
// kHangLimit is killed, the result shows the signal and the test fails.
CliResult RunCli(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 const std::optional<std::string>& input = std::nullopt);
// The same, started as start says, with nothing on its input.
CliResult RunCli(const std::vector<std::string>& arguments, const std::string& captureFolder,
                 const CliStart& start);

// The uid and gid of an unprivileged user for runs through setpriv.
inline constexpr unsigned kNobody = 65534;

// How many times needle occurs in text.
int CountOf(const std::string& text, const std::string& needle);

}  // namespace vidmend::testing
