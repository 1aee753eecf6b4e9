#include "durable_order.h"

#include "temp_journal.h"

namespace vidmend::testing {
namespace {

bool Is(const FileCall& call, std::initializer_list<const char*> functions) {
  for (const char* function : functions) {
    if (call.function == function) return true;
  }
  return false;
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string ParentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string WithoutEndSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A copy begins: its file is made, unnamed or under a temporary name. The
// journal of temporaries, made on the way to a name, is no copy.
bool MakesFile(const FileCall& call) {
  return Is(call, {"open", "openat"}) &&
         (EndsWith(call.argument, " (unnamed)") || EndsWith(call.argument, " (create)")) &&
         !EndsWith(call.argument, std::string("/") + kTempJournalName + " (create)");
}

bool IsReport(const FileCall& call) { return call.function == "write" && call.argument == "fd=1"; }

// A copy takes its final name: a link or rename to a name that is not hidden.
bool GivesFinalName(const FileCall& call) {
  return Is(call, {"linkat", "link", "renameat2", "rename", "renameat"}) &&
         NameOf(call.argument)[0] != '.';
}

// True where folder is opened and flushed after calls[at], before the next
// report where untilReport.
bool FolderFlushedAfter(const std::vector<FileCall>& calls, std::size_t at,
                        const std::string& folder, bool untilReport) {
  bool opened = false;
  for (std::size_t j = at + 1; j < calls.size() && !(untilReport && IsReport(calls[j])); ++j) {
    if (Is(calls[j], {"open", "openat"}) && WithoutEndSlash(calls[j].argument) == folder) {
      opened = true;
    }
    if (opened && Is(calls[j], {"fsync", "fdatasync"})) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> DurableOrderBroken(const std::vector<FileCall>& calls,
                                            const std::set<std::string>& foldersBefore) {
  std::vector<std::string> broken;
  std::set<std::string> folders = foldersBefore;
  // Since the copy's file was made: its time set, and flushed after that.
  bool timeSet = false;
  bool flushedAfterTime = false;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const FileCall& call = calls[i];
    if (MakesFile(call)) {
      timeSet = flushedAfterTime = false;
    } else if (Is(call, {"futimens", "utimensat"})) {
      timeSet = true;
      flushedAfterTime = false;
    } else if (Is(call, {"fsync", "fdatasync"})) {
      flushedAfterTime = timeSet;
    } else if (GivesFinalName(call)) {
      if (!timeSet || !flushedAfterTime) {
        broken.push_back("call " + std::to_string(call.number) + " names " + call.argument +
                         (timeSet ? " before its time is flushed" : " before its time is set"));
      }
    } else if (call.function == "mkdir" && folders.insert(WithoutEndSlash(call.argument)).second) {
      // The parent is opened and flushed before the next report.
      const std::string parent = ParentOf(WithoutEndSlash(call.argument));
      if (!FolderFlushedAfter(calls, i, parent, true)) {
        broken.push_back("call " + std::to_string(call.number) + " makes " + call.argument +
                         ", but its parent is not flushed before the copy in it is reported");
      }
    } else if (call.function == "unlink" &&
               EndsWith(call.argument, std::string("/") + kTempJournalName)) {
      // The journal's removal goes on disk with its folder, as every other.
      if (!FolderFlushedAfter(calls, i, ParentOf(call.argument), false)) {
        broken.push_back("call " + std::to_string(call.number) + " removes " + call.argument +
                         ", but its folder is not flushed after it");
      }
    }
  }
  return broken;
}

}  // namespace vidmend::testing
