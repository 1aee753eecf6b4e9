#include "pass_plan.h"

namespace vidmend {
namespace {

class PlanVisitor : public WalkVisitor {
 public:
  PlanVisitor(FileHost& files, bool withIdentities, PassPlan& plan)
      : files_(files), withIdentities_(withIdentities), plan_(plan) {}

  bool Entry(const std::string& folder, const FindEntry& entry) override {
    if (entry.kind != EntryKind::File) return true;  // the pass will only ask about it
    // A second name of a file counted already is passed over by the pass.
    const std::string identity = files_.Identity(folder + entry.name);
    if (!identity.empty() && !seen_.insert(identity).second) return true;
    ++plan_.files;
    plan_.bytes += entry.size;
    if (withIdentities_ && !identity.empty()) plan_.sources.insert(identity);
    return true;
  }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode) override {}
  void EntryNotExamined(const std::string&, ErrorCode) override {}

 private:
  FileHost& files_;
  bool withIdentities_;
  PassPlan& plan_;
  std::set<std::string> seen_;
};

}  // namespace

WalkRules PassWalkRules(FileHost& files, const CopyOptions& options) {
  WalkRules rules;
  rules.extension = options.fromExtension;
  rules.recursive = options.copyFromSubDirs;
  for (const std::string& destination : Destinations(options)) {
    const std::string identity = files.Identity(destination);
    if (!identity.empty()) rules.excludedFolders.insert(identity);
  }
  return rules;
}

PassPlan PlanPass(FileHost& files, const CopyOptions& options, bool withIdentities) {
  PassPlan plan;
  WalkRules rules = PassWalkRules(files, options);
  PlanVisitor visitor(files, withIdentities, plan);
  WalkFolders(files, options.fromDirectory, rules, visitor);
  return plan;
}

}  // namespace vidmend
