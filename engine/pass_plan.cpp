/*
 * Counts what a pass will copy by walking the source folder with the pass's own rules, without
 * opening a file. PlanVisitor counts each File once per identity and skips later parts of joined
 * shots in the file count but not in the bytes. On request it gathers identities of recordings and
 * their sidecars. Stopping at mostFolders, or any folder not listed or entry not examined, marks
 * the plan not whole.
 */
#include "pass_plan.h"

#include <optional>

#include "card_shots.h"
#include "folder_sidecars.h"

namespace vidmend {
namespace {

class PlanVisitor : public WalkVisitor {
 public:
  PlanVisitor(FileHost& files, const CopyOptions& options, bool withIdentities,
              std::uint64_t mostFolders, PassPlan& plan)
      : files_(files),
        options_(options),
        withIdentities_(withIdentities),
        mostFolders_(mostFolders),
        plan_(plan) {}

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    // Special, Virtual, Unknown and Folder entries add nothing to the counts.
    if (entry.kind != EntryKind::File) return true;  // the pass will only ask about it
    // A second name of a file counted already is passed over by the pass.
    const std::string identity = files_.Identity(folder + entry.name);
    // An entry without an identity is never taken as a second name, so each such entry counts.
    if (!identity.empty() && !seen_.insert(identity).second) return true;
    // The parts of a shot joined into one copy count as one recording.
    const bool laterPart =
        !options_.keepParts &&
        shots_.Of(files_, folder, entry, options_.fromExtension).kind == ShotPlan::LaterPart;
    if (!laterPart) ++plan_.files;
    // Every part's bytes count, as each part is read into the joined copy.
    plan_.bytes += entry.size;
    if (withIdentities_ && !identity.empty()) plan_.sources.insert(identity);
    if (withIdentities_) AddSidecarOf(folder, entry.name);
    return true;
  }
  void FolderWalked(const std::string&) override { ++folders_; }
  bool Stopped() override {
    // Once set, stopped_ stays set. With mostFolders 3, the third FolderWalked makes every later
    // call true; 0 means no limit.
    stopped_ = stopped_ || (mostFolders_ != 0 && folders_ >= mostFolders_);
    if (stopped_) plan_.whole = false;
    return stopped_;
  }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode) override { plan_.whole = false; }
  void EntryNotExamined(const std::string&, ErrorCode) override { plan_.whole = false; }

 private:
  // The sidecar that the pass reads beside a recording is a source too.
  void AddSidecarOf(const std::string& folder, const std::string& name) {
    // The optional starts empty, so the first call always loads. After that, sidecars are loaded
    // again only when the folder differs from the last one loaded.
    if (sidecarsFolder_ != folder) {
      sidecarsFolder_ = folder;
      sidecars_.Load(files_, folder);
    }
    if (const std::optional<SidecarEntry> sidecar = sidecars_.SidecarOf(name)) {
      const std::string identity = files_.Identity(folder + sidecar->name);
      if (!identity.empty()) plan_.sources.insert(identity);
    }
  }

  FileHost& files_;
  const CopyOptions& options_;
  bool withIdentities_;
  std::uint64_t mostFolders_;
  std::uint64_t folders_ = 0;
  bool stopped_ = false;
  std::optional<std::string> sidecarsFolder_;
  FolderSidecars sidecars_;
  PassPlan& plan_;
  std::set<std::string> seen_;
  PassShots shots_;
};

}  // namespace

WalkRules PassWalkRules(FileHost& files, const CopyOptions& options) {
  WalkRules rules;
  rules.extension = options.fromExtension;
  rules.recursive = options.copyFromSubDirs;
  for (const std::string& destination : Destinations(options)) {
    const std::string identity = files.Identity(destination);
    // A destination whose identity cannot be told is not excluded from the walk.
    if (!identity.empty()) rules.excludedFolders.insert(identity);
  }
  return rules;
}

PassPlan PlanPass(FileHost& files, const CopyOptions& options, bool withIdentities,
                  std::uint64_t mostFolders) {
  PassPlan plan;
  WalkRules rules = PassWalkRules(files, options);
  PlanVisitor visitor(files, options, withIdentities, mostFolders, plan);
  WalkFolders(files, options.fromDirectory, rules, visitor);
  return plan;
}

}  // namespace vidmend
