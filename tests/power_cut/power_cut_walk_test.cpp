// Every small pass, run on the forgetful file system and cut off after each
// of the operations it made there in turn. Each disk state such a cut leaves
// (only what was flushed; every folder as at the cut with every file as last
// flushed) is mounted and must keep the promises of pass_invariants.h that a
// killed run keeps; a plain rerun on it must then finish the pass. Cuts that
// leave the same disk state are looked at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "case_threads.h"
#include "forgetful_mount.h"
#include "injected_run.h"
#include "pass_invariants.h"
#include "power_cut_passes.h"
#include "scratch_folder.h"
#include "tmpfs_mount.h"
#include "walk_text.h"

namespace vidmend::testing {
namespace {

// A disk state to look at, and the first cut that leaves it.
struct CutState {
  std::string file;  // in the record's states folder
  std::string cut;
  // A cut once the run ended with exit 0: "done" means on the disk, so the
  // state holds the whole pass.
  bool afterExit = false;
};

struct Finding {
  CutState state;
  std::vector<std::string> broken;
  // Hidden files of the program's own that a cut after the run brings back:
  // the next run sweeps them away, so they are told, not failed.
  std::vector<std::string> comeBack;
  std::string output;
};

struct Walk {
  long operations = 0;
  std::vector<std::string> seen;  // operation names, each once
  std::size_t states = 0;
  std::vector<Finding> findings;  // with a broken promise, or a file come back
  std::string failure;  // why the walk could not be made
};

std::vector<std::string> Switches(const PowerCutPass& pass, std::vector<std::string> more) {
  more.insert(more.begin(), pass.fileSystem.begin(), pass.fileSystem.end());
  return more;
}

std::vector<CutState> DistinctStates(const std::vector<RecordedOperation>& operations) {
  std::vector<CutState> states;
  const auto add = [&](const std::string& file, const std::string& cut) {
    const bool known = std::any_of(states.begin(), states.end(),
                                   [&](const CutState& s) { return s.file == file; });
    if (!known) states.push_back({file, cut});
  };
  for (const RecordedOperation& op : operations) {
    const std::string after =
        "cut after operation " + std::to_string(op.number) + " (" + op.operation + " " + op.what + ")";
    add(op.flushedState, after + ", only what was flushed");
    add(op.namesFirstState, after + ", names before data");
  }
  if (!operations.empty()) {
    const RecordedOperation& last = operations.back();
    states.push_back({last.flushedState, "cut after the run ended, only what was flushed", true});
    states.push_back({last.namesFirstState, "cut after the run ended, names before data", true});
  }
  return states;
}

// A cut is looked at as a kill, the harshest one.
const Fault kPowerCut{{0, "power cut", ""}, "kill"};

class CutRunner {
 public:
  CutRunner(const PowerCutPass& pass, const std::string& base, const std::string& record)
      : pass_(pass), base_(base), record_(record) {}

  std::optional<Finding> Run(const CutState& state, std::size_t index) const {
    const std::string folder = base_ + "/cut-" + std::to_string(index);
    MakeFolders(folder);
    const PassSetup setup = pass_.setUp(folder);
    // The written folder holds what the disk held at the cut, and nothing else.
    std::error_code cleared;
    std::filesystem::remove_all(setup.written, cleared);
    MakeFolders(setup.written);
    Finding finding{state, {}, {}, {}};
    {
      ForgetfulMount disk(setup.written,
                          Switches(pass_, {"--state", record_ + "/states/" + state.file, "--blobs",
                                           record_ + "/blobs"}),
                          folder + "/forgetful.log");
      if (!disk.error().empty()) {
        finding.broken.push_back(disk.error());
      } else {
        LookAtDisk(setup, state, finding);
        const CliResult rerun = RunPlain(setup.rerun, folder);
        for (const std::string& broken : BrokenPromises(setup, kPowerCut, rerun, RunKind::Rerun)) {
          finding.broken.push_back("after the rerun: " + broken);
        }
        finding.output = "--- rerun: " + OutputOf(rerun);
        if (!disk.End()) finding.broken.push_back(disk.error());
      }
    }
    // The case's folder, different in each case, reads "@".
    ShortenFolder(finding.output, folder);
    for (std::string& broken : finding.broken) ShortenFolder(broken, folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (finding.broken.empty() && finding.comeBack.empty()) return std::nullopt;
    return finding;
  }

 private:
  // The disk at the cut keeps what a killed run keeps; after exit 0 it holds
  // the whole pass. The program's own files that come back are put apart.
  static void LookAtDisk(const PassSetup& setup, const CutState& state, Finding& finding) {
    CliResult cut;
    cut.signal = SIGKILL;
    CliResult ended;
    ended.exited = true;
    ended.exitCode = 0;
    finding.broken = state.afterExit
                         ? BrokenPromises(setup, Fault{{}, "none"}, ended, RunKind::Faulted)
                         : BrokenPromises(setup, kPowerCut, cut, RunKind::Killed);
    const auto leftBehind = std::stable_partition(
        finding.broken.begin(), finding.broken.end(),
        [](const std::string& broken) { return broken.rfind(kLeftBehind, 0) != 0; });
    for (auto it = leftBehind; it != finding.broken.end(); ++it) {
      finding.comeBack.push_back(it->substr(std::strlen(kLeftBehind)));
    }
    finding.broken.erase(leftBehind, finding.broken.end());
  }

  const PowerCutPass& pass_;
  std::string base_;
  std::string record_;
};

// The pass, run once on the forgetful file system with environment added to
// its run, then every disk state a cut leaves, looked at on two threads.
Walk WalkPass(const PowerCutPass& pass, const std::string& base,
              const std::vector<std::string>& environment) {
  Walk walk;
  const std::string folder = base + "/trace";
  const std::string record = base + "/record";
  MakeFolders(folder);
  MakeFolders(record);
  PassSetup setup = pass.setUp(folder);
  setup.run.environment.insert(setup.run.environment.end(), environment.begin(), environment.end());
  const std::string seed = setup.written + ".before";
  std::filesystem::rename(setup.written, seed);
  MakeFolders(setup.written);
  {
    ForgetfulMount disk(setup.written, Switches(pass, {"--from", seed, "--record", record}),
                        base + "/forgetful.log");
    if (!disk.error().empty()) {
      walk.failure = disk.error();
      return walk;
    }
    const CliResult result = RunPlain(setup.run, folder);
    const std::vector<std::string> broken =
        BrokenPromises(setup, Fault{{}, "none"}, result, RunKind::Faulted);
    if (!disk.End()) walk.failure = disk.error();
    if (!broken.empty() || !result.exited || result.exitCode != 0) {
      walk.failure += "the pass itself failed: " + Join(broken, "; ") + "\n" + OutputOf(result);
    }
    if (!walk.failure.empty()) return walk;
  }
  const std::vector<RecordedOperation> operations = RecordedOperations(record);
  walk.operations = static_cast<long>(operations.size());
  for (const RecordedOperation& op : operations) {
    if (std::find(walk.seen.begin(), walk.seen.end(), op.operation) == walk.seen.end()) {
      walk.seen.push_back(op.operation);
    }
  }
  const std::vector<CutState> states = DistinctStates(operations);
  walk.states = states.size();
  const CutRunner runner(pass, base, record);
  walk.findings = FindingsOf<Finding>(
      states, 2, [&](const CutState& state, std::size_t i) { return runner.Run(state, i); });
  std::sort(walk.findings.begin(), walk.findings.end(), [](const Finding& a, const Finding& b) {
    return std::make_pair(a.state.afterExit, std::stoi(a.state.file)) <
           std::make_pair(b.state.afterExit, std::stoi(b.state.file));
  });
  return walk;
}

class PowerCutWalkTest : public ::testing::TestWithParam<PowerCutPass> {
 protected:
  ScratchFolder scratch;
  TmpfsMount memory{scratch.path(), "size=128m"};
};

TEST_P(PowerCutWalkTest, EveryCutLeavesWholeCopiesAndARerunFinishes) {
  ASSERT_EQ(memory.error(), "");
  const PowerCutPass& pass = GetParam();
  const Walk walk = WalkPass(pass, scratch.path(), {});
  ASSERT_EQ(walk.failure, "");
  ASSERT_GT(walk.operations, 1) << "the file system saw no operation of the pass";
  EXPECT_NE(std::find(walk.seen.begin(), walk.seen.end(), pass.takes), walk.seen.end())
      << "the pass made no " << pass.takes << ": " << Join(walk.seen, ", ");
  std::cout << pass.name << ": " << walk.operations << " operations (" << Join(walk.seen, ", ")
            << "), " << walk.states << " disk states\n";
  for (const Finding& f : walk.findings) {
    if (!f.comeBack.empty()) {
      std::cout << "  " << f.state.cut << ", come back: " << Join(f.comeBack, ", ") << "\n";
    }
    if (f.broken.empty()) continue;
    ADD_FAILURE() << pass.name << ", " << f.state.cut << ":\n  " << Join(f.broken, "\n  ") << "\n"
                  << f.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, PowerCutWalkTest, ::testing::ValuesIn(PowerCutPasses()),
                         [](const ::testing::TestParamInfo<PowerCutPass>& info) {
                           return std::string(info.param.name);
                         });

// The walk bites: a program whose flushes do nothing (as a disk that lies
// about its cache) leaves copies that a cut loses under their final names.
TEST(PowerCutWalk, CatchesAProgramWhoseFlushesDoNothing) {
  ScratchFolder scratch;
  TmpfsMount memory{scratch.path(), "size=128m"};
  ASSERT_EQ(memory.error(), "");
  const PowerCutPass& copy = PowerCutPasses().front();
  const Walk walk = WalkPass(copy, scratch.path(), {"VIDMEND_FAULT_SKIP_FLUSH=1"});
  ASSERT_EQ(walk.failure, "");
  const bool lostCopy = std::any_of(walk.findings.begin(), walk.findings.end(), [](const Finding& f) {
    return std::any_of(f.broken.begin(), f.broken.end(), [](const std::string& broken) {
      return broken.find("not a whole copy") != std::string::npos;
    });
  });
  EXPECT_TRUE(lostCopy);
}

}  // namespace
}  // namespace vidmend::testing
