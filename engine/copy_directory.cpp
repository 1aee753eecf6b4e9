#include "copy_file.h"
#include "folder_walk.h"
#include "vidmend.h"

namespace vidmend {
namespace {

constexpr std::size_t kChunkSize = 1024 * 1024;  // 512 blocks

// Collects the identity of every file that the pass will read.
class SourceCollector : public WalkVisitor {
 public:
  SourceCollector(FileHost& files, std::set<std::string>& sources)
      : files_(files), sources_(sources) {}

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    const std::string identity = files_.Identity(folder + entry.name);
    if (!identity.empty()) sources_.insert(identity);
    return true;
  }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode) override {}

 private:
  FileHost& files_;
  std::set<std::string>& sources_;
};

class CopyVisitor : public WalkVisitor {
 public:
  CopyVisitor(const Host& host, const CopyOptions& options, PassState& state)
      : host_(host), options_(options), state_(state) {}

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    CopyOptions inFolder = options_;
    inFolder.fromDirectory = folder;
    return CopyEntry(host_, inFolder, state_, entry) != FileOutcome::Aborted;
  }
  void SpecialFile(const std::string& path) override {
    host_.user.SpecialFileSkipped(path);
  }
  void FolderNotListed(const std::string& folder, ErrorCode code) override {
    host_.user.FolderNotListed(folder, code);
  }
  bool Stopped() override { return host_.user.StopRequested(); }

 private:
  const Host& host_;
  const CopyOptions& options_;
  PassState& state_;
};

}  // namespace

bool CopyDirectory(const Host& host, const CopyOptions& options) {
  PassState state(kChunkSize);
  state.walk.extension = options.fromExtension;
  state.walk.recursive = options.copyFromSubDirs;
  const std::string target = host.files.Identity(options.toDirectory);
  if (!target.empty()) state.walk.excludedFolders.insert(target);

  // With overwrite set, every file the pass reads is known before the first
  // copy, so that no copy replaces one read already or still to come.
  if (options.overwrite) {
    WalkRules rules = state.walk;
    SourceCollector collector(host.files, state.sources);
    WalkFolders(host.files, options.fromDirectory, rules, collector);
  }

  CopyVisitor visitor(host, options, state);
  return WalkFolders(host.files, options.fromDirectory, state.walk, visitor) &&
         !host.user.StopRequested();
}

}  // namespace vidmend
