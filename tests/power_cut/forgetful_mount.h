// The forgetful file system (forgetful_fs.cpp) mounted on a folder for a
// test, and the operations and disk states it recorded there. Needs root.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vidmend::testing {

class ForgetfulMount {
 public:
  // Starts forgetful_fs with arguments (its switches, without the mount
  // point) on mountPoint and waits until it serves it; its messages go to
  // logFile. Check error() before use.
  ForgetfulMount(const std::string& mountPoint, const std::vector<std::string>& arguments,
                 const std::string& logFile);
  // Ends the mount where it still stands.
  ~ForgetfulMount();
  ForgetfulMount(const ForgetfulMount&) = delete;
  ForgetfulMount& operator=(const ForgetfulMount&) = delete;

  const std::string& error() const { return error_; }
  // Unmounts and waits for the daemon to end: the power is cut. False with
  // error() set where it did not end by itself.
  bool End();

 private:
  bool WaitForMount();
  bool WaitForExit(int seconds);

  std::string mountPoint_;
  std::string logFile_;
  pid_t daemon_ = -1;
  bool mounted_ = false;
  std::string error_;
};

// One operation the file system saw, and the state files of the two disk
// states a cut right after it leaves.
struct RecordedOperation {
  long number = 0;
  std::string operation;
  std::string what;
  std::string flushedState;
  std::string namesFirstState;
};

// The operations recorded in recordFolder (forgetful_fs --record).
std::vector<RecordedOperation> RecordedOperations(const std::string& recordFolder);

}  // namespace vidmend::testing
