/*
 * Checks one finished or killed run of a pass against the promises listed in pass_invariants.h,
 * and returns each broken one as a line of text. BrokenPromises runs the checks in a fixed order:
 * sources, names in the written folder, leftovers, exit status, then the checksum list. Each check
 * appends to one shared list and does not stop the others. The checks read only the disk and the
 * CliResult, so they serve a faulted run, a killed one and its rerun alike. RunKind decides which
 * outcomes are allowed.
 */
#include "pass_invariants.h"

#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "content_hash.h"
#include "fault_kinds.h"
#include "scratch_folder.h"
#include "temp_journal.h"

namespace vidmend::testing {
namespace {

// The block size that HoldsWholeBlocks compares by.
constexpr std::size_t kBlock = 2048;

using Broken = std::vector<std::string>;

bool IsFile(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a name turned into a link counts as no file.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string TimeText(std::time_t time) {
  // Enough for "YYYY-MM-DD HH:MM:SS" and its end, which take 20 characters.
  char text[32];
  std::tm fields{};
  ::gmtime_r(&time, &fields);
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &fields);
  return text;
}

bool Holds(const std::string& path, const FileState& state) {
  // Both the bytes and the modified time must match.
  return ReadFile(path) == state.bytes && ModifiedTime(path) == state.time;
}

// Whether every block of the file at path is one of those it had before or
// will have when mended: a repair changes a file block by block.
bool HoldsWholeBlocks(const std::string& path, const FileState& before,
                      const FileState& finished) {
  const std::string bytes = ReadFile(path);
  // A repair keeps a file's length, so any other size fails at once.
  if (bytes.size() != before.bytes.size()) return false;
  for (std::size_t at = 0; at < bytes.size(); at += kBlock) {
    // The last block may be shorter; substr clips all three alike, so a file of 5000 bytes is
    // compared in blocks at 0, 2048 and 4096, the last one 904 bytes long.
    const std::string block = bytes.substr(at, kBlock);
    if (block != before.bytes.substr(at, kBlock) && block != finished.bytes.substr(at, kBlock)) {
      return false;
    }
  }
  return true;
}

// Whether the file at path has extended attributes: a repair keeps the
// file's times in one while it mends it.
bool HasAttributes(const std::string& path) {
  char names[1024];
  // Any attribute name at all counts; a failed listxattr returns -1 and counts as none.
  return ::listxattr(path.c_str(), names, sizeof names) > 0;
}

// Whether the times a repair took from the file at path are still kept for
// the next run: in an extended attribute of the file, or in a hidden file
// beside it that bears its name.
bool TimesKept(const std::string& path) {
  if (HasAttributes(path)) return true;
  const std::size_t slash = path.find_last_of('/');
  const std::string name = path.substr(slash + 1);
  for (const std::string& entry : ListFolder(path.substr(0, slash))) {
    // Any dot-name in the folder that contains the file's name counts, as ".a.mpg.vidmend-times"
    // does for a.mpg.
    if (entry[0] == '.' && entry.find(name) != std::string::npos) return true;
  }
  return false;
}

const FileState* StateAt(const std::vector<FileState>& states, const std::string& path) {
  const auto found = std::find_if(states.begin(), states.end(),
                                  [&](const FileState& s) { return s.path == path; });
  return found != states.end() ? &*found : nullptr;
}

void CheckSources(const PassSetup& setup, Broken& broken) {
  for (const FileState& source : setup.sources) {
    if (!Holds(source.path, source)) broken.push_back("the source " + source.path + " changed");
  }
  // An empty source folder, as in a repair, skips the tree check.
  if (!setup.sourceFolder.empty() && TreeOf(setup.sourceFolder) != setup.sourceTree) {
    broken.push_back("the source folder's tree changed");
  }
}

// Every visible name holds what it held before or a whole finished copy, and
// no file that stood before is gone.
void CheckNames(const PassSetup& setup, RunKind kind, Broken& broken) {
  for (const FileState& earlier : setup.before) {
    // A name replaced by a link also counts as gone here.
    if (!IsFile(earlier.path)) broken.push_back(earlier.path + " is gone");
  }
  for (const std::string& relative : VisibleTreeOf(setup.written)) {
    const std::string path = setup.written + "/" + relative;
    // Folders and the checksum list are no copies; an empty checksumList equals no path.
    if (relative.back() == '/' || path == setup.checksumList) continue;
    const FileState* before = StateAt(setup.before, path);
    const FileState* finished = StateAt(setup.finished, path);
    if (finished == nullptr) {
      // A name that is neither an expected copy nor a file from before is a stray.
      if (before == nullptr) broken.push_back(relative + " is no copy of this pass");
      continue;
    }
    if (setup.inPlace) {
      if (!HoldsWholeBlocks(path, *before, *finished)) {
        broken.push_back(relative + " holds a block that is neither as it was nor mended");
      } else if (ModifiedTime(path) != finished->time) {
        // Only a killed run may leave a mended file with the wrong time, and only when its time is
        // kept beside it for the next run.
        if (kind != RunKind::Killed) {
          broken.push_back(relative + " lost its time: " + TimeText(ModifiedTime(path)));
        } else if (!TimesKept(path)) {
          broken.push_back(relative + " has the time " + TimeText(ModifiedTime(path)) +
                           ", and its own time is kept nowhere");
        }
      }
      continue;
    }
    // A copy pass passes when the name holds the whole finished copy with its time, or the earlier
    // file exactly as it was.
    if (Holds(path, *finished) || (before != nullptr && Holds(path, *before))) continue;
    const std::string bytes = ReadFile(path);
    // This tells right bytes with a wrong time apart from bytes that are not a whole copy.
    broken.push_back(bytes == finished->bytes
                         ? relative + " is whole but has the time " + TimeText(ModifiedTime(path))
                         : relative + " holds " + std::to_string(bytes.size()) +
                               " bytes that are not a whole copy");
  }
}

bool PassIsDone(const PassSetup& setup) {
  // Every finished file must be there with its bytes and its time.
  return std::all_of(setup.finished.begin(), setup.finished.end(),
                     [](const FileState& copy) { return IsFile(copy.path) && Holds(copy.path, copy); });
}

// One failure leaves nothing of the pass's own behind, the journal of
// temporaries included: a sweep that fails is tried again.
void CheckNothingLeft(const PassSetup& setup, const CliResult& result, Broken& broken) {
  (void)result;
  for (const std::string& entry : TreeOf(setup.written)) {
    // Checked through TreeOf, so hidden names count too: any dot-name, at the top or in a
    // sub-folder, is left behind.
    if (entry[0] == '.' || entry.find("/.") != std::string::npos) {
      broken.push_back(kLeftBehind + entry);
    }
  }
  if (!setup.inPlace) return;
  for (const FileState& mended : setup.finished) {
    if (HasAttributes(mended.path)) {
      // Times still held in attributes of a mended file are left behind as well.
      broken.push_back(kLeftBehind + ("the kept times of " + mended.path.substr(setup.written.size() + 1)));
    }
  }
}

std::string HashOf(const std::string& bytes) {
  ContentHash hash;
  hash.Add(bytes.data(), bytes.size());
  return hash.Hex();
}

// Whole lines "HASH  PATH", each the hash of a copy of this pass; after exit
// 0 every copy is listed.
void CheckChecksumList(const PassSetup& setup, bool passDone, Broken& broken) {
  if (!setup.checksumList) return;
  const std::string list = ReadFile(*setup.checksumList);
  if (!list.empty() && list.back() != '\n') broken.push_back("the checksum list ends in half a line");
  std::vector<std::string> listed;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    // Each line is 32 hex digits, two spaces, then the path from column 34; a line of 34
    // characters or fewer gets no path, so it is reported.
    const std::string path = line.size() > 34 ? setup.written + "/" + line.substr(34) : "";
    const FileState* copy = StateAt(setup.finished, path);
    if (copy == nullptr || line.substr(32, 2) != "  " || line.substr(0, 32) != HashOf(copy->bytes)) {
      broken.push_back("the checksum list holds the line \"" + line + "\"");
    } else {
      listed.push_back(path);
    }
  }
  // Missing lines count only once the run has exited with 0.
  if (!passDone) return;
  for (const FileState& copy : setup.finished) {
    if (std::find(listed.begin(), listed.end(), copy.path) == listed.end()) {
      broken.push_back("exit 0, but the checksum list lacks " + copy.path);
    }
  }
}

void CheckExit(const PassSetup& setup, const Fault& fault, const CliResult& result, RunKind kind,
               Broken& broken) {
  // A runaway run is reported alone, and its exit is not looked at.
  if (!result.runaway.empty()) {
    broken.push_back("stopped as looping: " + result.runaway);
    return;
  }
  if (!result.exited) {
    // Only a killed run may end by a signal, and only by SIGKILL.
    if (kind != RunKind::Killed || result.signal != SIGKILL) {
      broken.push_back("ended by signal " + std::to_string(result.signal));
    }
    return;
  }
  const int code = result.exitCode;
  if (code != 0 && code != 1 && code != 3 && code != 4) {
    broken.push_back("exit " + std::to_string(code));
  }
  // A run that fails must say something on stdout or stderr.
  if (code != 0 && result.err.empty() && result.out.empty()) broken.push_back("exit " + std::to_string(code) + " without a word why");
  const bool done = PassIsDone(setup);
  if (kind == RunKind::Rerun) {
    if (!done) broken.push_back("the rerun after the kill did not finish the pass");
    // A rerun must end with 0, or with 3 where rerunMayFindCopies allows it.
    if (code != 0 && !(code == 3 && setup.rerunMayFindCopies)) {
      broken.push_back("the rerun after the kill ended with exit " + std::to_string(code));
    }
    return;
  }
  if (code == 0 && !done) broken.push_back("exit 0, but the pass did not do all");
  if (code == 0 && MustBeReported(fault)) broken.push_back("exit 0 after the failure");
  const std::string cause = ErrorText(fault);
  // The error's text is asked for only where an error was injected: a kill or a short transfer has
  // no text.
  if (code != 0 && !IsHarmless(fault) && !cause.empty() &&
      (result.out + result.err).find(cause) == std::string::npos) {
    broken.push_back("exit " + std::to_string(code) + " without the cause: " + cause);
  }
  // A short or interrupted transfer must leave the pass done with exit 0.
  if (IsHarmless(fault) && (code != 0 || !done)) {
    broken.push_back("a transfer cut short or interrupted ended the pass (exit " +
                     std::to_string(code) + ")");
  }
}

}  // namespace

std::vector<std::string> BrokenPromises(const PassSetup& setup, const Fault& fault,
                                        const CliResult& result, RunKind kind) {
  Broken broken;
  CheckSources(setup, broken);
  CheckNames(setup, kind, broken);
  // Only a killed run that never exited counts as not ended; it may leave temporaries.
  const bool ended = !(kind == RunKind::Killed && !result.exited);
  // A repair that failed may keep what the next run needs to finish it.
  const bool mayKeepJournal = setup.inPlace && kind != RunKind::Rerun &&
                              !(result.exited && result.exitCode == 0);
  if (ended && !mayKeepJournal) CheckNothingLeft(setup, result, broken);
  CheckExit(setup, fault, result, kind, broken);
  // The checksum list is judged done by exit 0, not by PassIsDone.
  CheckChecksumList(setup, result.exited && result.exitCode == 0, broken);
  return broken;
}

}  // namespace vidmend::testing
