#include <algorithm>
#include <map>
#include <memory>

#include "copy_file.h"
#include "folder_walk.h"
#include "pass_plan.h"
#include "vidmend.h"

namespace vidmend {
namespace {

constexpr std::size_t kChunkSize = 1024 * 1024;  // 512 blocks

class CopyVisitor : public WalkVisitor {
 public:
  CopyVisitor(const Host& host, const CopyOptions& options, PassState& state)
      : host_(host), options_(options), state_(state) {}

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    const std::string path = folder + entry.name;
    const std::string identity = host_.files.Identity(path);
    const auto copied = copiedSources_.find(identity);
    if (copied != copiedSources_.end()) {
      if (state_.tally) state_.tally->RecordSecondName(path);
      host_.user.SameRecordingSkipped(path, copied->second);
      return true;
    }
    ShotPlan shot;
    if (!options_.keepParts) shot = shots_.Of(host_.files, folder, entry, options_.fromExtension);
    if (shot.kind == ShotPlan::LaterPart) return true;  // copied with its shot's first part
    CopyOptions inFolder = options_;
    inFolder.fromDirectory = folder;
    const FileOutcome outcome = CopyEntry(host_, inFolder, state_, entry, shot);
    if (outcome == FileOutcome::Copied && !identity.empty()) {
      copiedSources_.emplace(identity, path);
    }
    return outcome != FileOutcome::Aborted;
  }
  void SpecialFile(const std::string& path) override {
    if (state_.tally) state_.tally->RecordNotRegular(path);
    host_.user.SpecialFileSkipped(path);
  }
  void FolderNotListed(const std::string& folder, ErrorCode code) override {
    if (state_.tally) state_.tally->walkIncomplete = true;
    host_.user.FolderNotListed(folder, code);
  }
  void EntryNotExamined(const std::string& path, ErrorCode code) override {
    if (state_.tally) state_.tally->walkIncomplete = true;
    host_.user.EntryNotExamined(path, code);
  }
  bool Stopped() override { return host_.user.StopRequested(); }

 private:
  const Host& host_;
  const CopyOptions& options_;
  PassState& state_;
  // The sources copied so far, by identity: a second name of the same file
  // (a hard link) is the same recording, copied already.
  std::map<std::string, std::string> copiedSources_;
  PassShots shots_;
};

}  // namespace

bool CopyDirectory(const Host& host, const CopyOptions& options, const CopyChecks& checks,
                   PassTally* tally) {
  const std::vector<std::string> destinations = Destinations(options);
  PassState state(kChunkSize, checks, destinations.size(),
                  destinations.size() > 1 && host.files.WritesOnThreads());
  state.tally = tally;
  state.walk = PassWalkRules(host.files, options);
  // With overwrite set, every file the pass reads is known before the first
  // copy, so that no copy replaces one read already or still to come.
  if (options.overwrite) state.sources = PlanPass(host.files, options, true).sources;

  // What the first sweep cannot remove the last tries again; only what then
  // stays is told. What is not the pass's to remove is told once.
  for (const std::string& destination : destinations) host.files.RemoveLeftovers(destination);
  std::vector<std::string> notOurs = host.files.NotOurLeftovers();
  CopyVisitor visitor(host, options, state);
  const bool walked = WalkFolders(host.files, options.fromDirectory, state.walk, visitor);
  for (const std::string& destination : destinations) {
    if (!host.files.RemoveLeftovers(destination)) {
      host.user.LeftoversNotRemoved(destination, host.files.LastError());
    }
  }
  for (const std::string& what : host.files.NotOurLeftovers()) {
    if (std::find(notOurs.begin(), notOurs.end(), what) == notOurs.end()) notOurs.push_back(what);
  }
  for (const std::string& what : notOurs) host.user.NotOurLeftover(what);
  return walked && !host.user.StopRequested();
}

}  // namespace vidmend
