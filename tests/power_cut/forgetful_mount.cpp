/*
 * Runs the forgetful_fs daemon as a child process on a mount point for the length of a test, and
 * reads back the operations it recorded. The constructor forks and execs the daemon, then polls
 * until the mount point's device differs from its parent's. End unmounts, then polls for the
 * daemon's exit and kills it if it takes too long. daemon_ holds the child's pid until it is
 * reaped and is -1 afterwards, while mounted_ says whether an unmount is still owed; the
 * destructor calls End only while either remains.
 */
#include "forgetful_mount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "forgetful_tree.h"
#include "scratch_folder.h"

namespace vidmend::testing {
namespace {

// How long each polling loop sleeps between checks.
constexpr auto kPoll = std::chrono::milliseconds(2);
// Limit for the daemon to start serving the mount point.
constexpr int kStartSeconds = 20;
// Limit for the daemon to exit, both after an unmount and after SIGKILL.
constexpr int kEndSeconds = 20;

// The device of path, or 0 where stat fails; two failing paths therefore compare equal and count
// as not mounted.
dev_t DeviceOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_dev : 0;
}

}  // namespace

ForgetfulMount::ForgetfulMount(const std::string& mountPoint,
                               const std::vector<std::string>& arguments,
                               const std::string& logFile)
    : mountPoint_(mountPoint), logFile_(logFile) {
  if (::geteuid() != 0) {
    error_ = "mounting a FUSE file system here needs root";
    return;
  }
  // The whole argument vector is built before the fork, so the child only calls into the kernel
  // before execv.
  std::vector<std::string> command = {FORGETFUL_FS};
  command.insert(command.end(), arguments.begin(), arguments.end());
  command.push_back(mountPoint);
  std::vector<char*> argv;
  // The pointers point into command's strings, which stay alive in the child up to execv.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Taken before the fork, so the child can tell whether the parent already died before prctl took
  // effect.
  const pid_t parent = ::getpid();
  daemon_ = ::fork();
  if (daemon_ == 0) {
    // The daemon ends with the test, whatever ends the test.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent ended before the death signal was armed, so nothing would ever stop this daemon.
    if (::getppid() != parent) ::_exit(127);
    // Descriptors that other threads of the test hold open on other mounts
    // would keep those mounts busy for as long as this daemon lives.
    ::close_range(3, ~0U, 0);
    // O_CLOEXEC closes only this descriptor at exec; the copies dup2 makes on 1 and 2 stay open.
    // Where open fails, the daemon keeps the test's own output.
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  // fork failed, so there is no child to wait for or kill.
  if (daemon_ < 0) {
    error_ = std::string("cannot start forgetful_fs: ") + std::strerror(errno);
    return;
  }
  // Stays false on timeout or early exit, and then error_ says why.
  mounted_ = WaitForMount();
}

bool ForgetfulMount::WaitForMount() {
  const std::string parent = mountPoint_ + "/..";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (DeviceOf(mountPoint_) != DeviceOf(parent)) return true;
    int status = 0;
    // The daemon exited and is reaped here, so the log is read to explain why.
    if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
      daemon_ = -1;
      error_ = "forgetful_fs ended before it served " + mountPoint_ + ": " + ReadFile(logFile_);
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  error_ = "forgetful_fs did not serve " + mountPoint_ + " within " +
           std::to_string(kStartSeconds) + " s";
  ::kill(daemon_, SIGKILL);
  WaitForExit(kEndSeconds);
  return false;
}

// True once no daemon is left or it exited with status 0. False on a signal, a nonzero status or
// the deadline, and on the deadline daemon_ still holds the pid.
bool ForgetfulMount::WaitForExit(int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (daemon_ > 0) {
    int status = 0;
    if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
      daemon_ = -1;
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

bool ForgetfulMount::End() {
  // A program another thread of the test starts meanwhile may hold a
  // descriptor of this mount for a moment; the mount then goes once it ends.
  if (mounted_ && ::umount2(mountPoint_.c_str(), 0) != 0 &&
      (errno != EBUSY || ::umount2(mountPoint_.c_str(), MNT_DETACH) != 0)) {
    // errno comes from whichever umount2 ran last, the plain one or the detaching one.
    error_ = "cannot unmount " + mountPoint_ + ": " + std::strerror(errno);
  }
  mounted_ = false;
  // With the mount gone, a healthy daemon exits by itself with status 0.
  if (!WaitForExit(kEndSeconds)) {
    // An unmount error is kept rather than replaced by the exit message.
    if (error_.empty()) error_ = "forgetful_fs did not end well: " + ReadFile(logFile_);
    // Only a daemon still running after the deadline is killed; one that exited badly is already
    // reaped.
    if (daemon_ > 0) {
      ::kill(daemon_, SIGKILL);
      WaitForExit(kEndSeconds);
    }
  }
  // Also false where the constructor already recorded an error.
  return error_.empty();
}

ForgetfulMount::~ForgetfulMount() {
  if (mounted_ || daemon_ > 0) End();
}

// A missing operations file yields an empty list.
std::vector<RecordedOperation> RecordedOperations(const std::string& recordFolder) {
  std::vector<RecordedOperation> operations;
  std::ifstream lines(recordFolder + "/operations");
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    RecordedOperation recorded;
    std::string what;
    // Fields are split on whitespace, so what arrives escaped and is unescaped below. A short line
    // leaves the remaining fields at their defaults and is still added.
    fields >> recorded.number >> recorded.operation >> what >> recorded.flushedState >>
        recorded.namesFirstState;
    recorded.what = UnescapedName(what);
    operations.push_back(recorded);
  }
  return operations;
}

}  // namespace vidmend::testing
