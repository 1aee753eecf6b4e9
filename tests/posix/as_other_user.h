// Runs part of a test as the unprivileged user nobody, for tests run as root
// that need permissions to count.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

namespace vidmend::testing {

inline constexpr uid_t kNobody = 65534;

// Runs body, which returns an exit code, in a child process as nobody where
// this process is root, else as this user. Returns the code, or 98 where the
// child did not exit and 99 where it could not change user.
template <typename Body>
int AsNobody(Body body) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 &&
        (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0)) {
      _exit(99);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

}  // namespace vidmend::testing
