/*
 * Builds, from the file calls of one run, the faults to inject at each call and sorts them by what
 * the program must do about them. FaultsFor gives every call an errno picked by its call number,
 * gives each transfer an EINTR or a shortened transfer, and adds a kill at the first call and
 * after calls that may change files. IsHarmless and MustBeReported then judge a fault by its
 * action and function, and ErrorText turns an errno name into its strerror text.
 */
#include "fault_kinds.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace vidmend::testing {
namespace {

using Names = std::vector<std::string>;

// A function not in the map gets EIO alone, so no list is empty and the modulo in FaultsFor never
// divides by zero.
const Names& ErrorsOf(const std::string& function) {
  static const std::map<std::string, Names> errors = {
      {"open", {"EACCES", "EIO", "ENOSPC"}},
      {"openat", {"EACCES", "EIO", "ENOSPC"}},
      {"fopen", {"EACCES", "EIO"}},
      {"opendir", {"EACCES", "EIO"}},
      {"fdopendir", {"EIO"}},
      {"read", {"EIO"}},
      {"pread", {"EIO"}},
      {"write", {"ENOSPC", "EIO", "EFBIG", "EDQUOT"}},
      {"pwrite", {"ENOSPC", "EIO", "EFBIG"}},
      {"fwrite", {"ENOSPC", "EIO"}},
      {"fflush", {"ENOSPC", "EIO"}},
      {"fsync", {"EIO", "ENOSPC"}},
      {"fdatasync", {"EIO", "ENOSPC"}},
      {"mkdir", {"ENOSPC", "EACCES", "EIO"}},
      {"link", {"EIO", "ENOSPC", "EACCES"}},
      {"linkat", {"EIO", "ENOSPC", "EACCES"}},
      {"rename", {"EIO", "ENOSPC", "EACCES"}},
      {"renameat2", {"EIO", "ENOSPC", "EACCES"}},
      {"unlink", {"EIO", "EACCES"}},
      {"unlinkat", {"EIO", "EACCES"}},
      {"futimens", {"EIO", "EPERM"}},
      {"utimensat", {"EIO", "EPERM"}},
      {"flock", {"ENOLCK"}},
      {"ftruncate", {"EIO", "EFBIG"}},
      {"fsetxattr", {"ENOSPC", "EIO"}},
      {"stat", {"EIO", "EACCES"}},
      {"lstat", {"EIO", "EACCES"}},
      {"fstatat", {"EIO", "EACCES"}},
      {"statx", {"EIO", "EACCES"}},
  };
  static const Names fallback = {"EIO"};
  const auto found = errors.find(function);
  return found != errors.end() ? found->second : fallback;
}

bool IsTransfer(const std::string& function) {
  // fwrite() is short only on an error; these are short whenever they like.
  static const std::set<std::string> transfers = {"read", "write", "pread", "pwrite",
                                                  "copy_file_range"};
  return transfers.count(function) != 0;
}

bool CanBeInterrupted(const std::string& function) {
  static const std::set<std::string> interruptible = {"read", "write", "pread", "pwrite"};
  return interruptible.count(function) != 0;
}

bool MayChangeFiles(const std::string& function) {
  static const std::set<std::string> changing = {
      "open", "openat", "fopen", "write", "pwrite", "fwrite", "fflush", "ftruncate",
      "link", "linkat", "rename", "renameat2", "unlink", "unlinkat", "mkdir", "futimens",
      "utimensat", "fsetxattr", "fremovexattr", "copy_file_range"};
  return changing.count(function) != 0;
}

}  // namespace

std::vector<Fault> FaultsFor(const std::vector<FileCall>& calls) {
  std::vector<Fault> faults;
  long transfers = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const FileCall& call = calls[i];
    const Names& errors = ErrorsOf(call.function);
    // The call number rotates through the function's errors. A write numbered 7 takes index 7 % 4
    // = 3, EDQUOT, and one numbered 8 takes index 0, ENOSPC.
    faults.push_back({call, errors[static_cast<std::size_t>(call.number) % errors.size()]});
    // transfers counts the transfer calls so far, this one included. It goes into each EINTR or
    // short fault.
    if (IsTransfer(call.function)) ++transfers;
    // Transfers come in runs of alike calls: short and interrupted take turns.
    if (CanBeInterrupted(call.function) && call.number % 2 == 0) {
      faults.push_back({call, "EINTR", transfers});
    } else if (IsTransfer(call.function)) {
      faults.push_back({call, "short", transfers});
    }
    // The program dies just before the call that follows a file-changing call, that is, right
    // after each change, instead of at every call.
    if (i == 0 || MayChangeFiles(calls[i - 1].function)) faults.push_back({call, "kill"});
  }
  return faults;
}

bool IsHarmless(const Fault& fault) { return fault.action == "short" || fault.action == "EINTR"; }

// A fault must be reported only when it is an errno, neither harmless nor a kill, on a function in
// promises. A failed stat or read, for example, is not in that set.
bool MustBeReported(const Fault& fault) {
  static const std::set<std::string> promises = {
      "write", "pwrite", "fwrite", "fflush", "fsync", "fdatasync", "futimens", "utimensat",
      "link", "linkat", "rename", "renameat2", "ftruncate", "fsetxattr"};
  return !IsHarmless(fault) && fault.action != "kill" && promises.count(fault.call.function) != 0;
}

}  // namespace vidmend::testing

namespace vidmend::testing {

std::string ErrorText(const Fault& fault) {
  static const std::map<std::string, int> numbers = {
      {"EACCES", EACCES}, {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},   {"EINTR", EINTR},
      {"EIO", EIO},       {"ENOLCK", ENOLCK}, {"ENOSPC", ENOSPC}, {"EPERM", EPERM}};
  const auto found = numbers.find(fault.action);
  // Only these errno names give text. The actions short and kill, and any other name, give an
  // empty string.
  return found != numbers.end() ? std::strerror(found->second) : "";
}

}  // namespace vidmend::testing
