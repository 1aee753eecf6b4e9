// Every small pass, faulted at each of its file calls in turn: failed with an
// error, cut short, interrupted or killed there. Whatever happens, the
// promises of pass_invariants.h hold; after a kill a plain rerun finishes
// the pass. The calls of the pass undisturbed keep the order of a durable
// copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <thread>

#include "case_threads.h"
#include "durable_order.h"
#include "fault_kinds.h"
#include "fault_passes.h"
#include "injected_run.h"
#include "pass_invariants.h"
#include "scratch_folder.h"
#include "tmpfs_mount.h"
#include "walk_text.h"

namespace vidmend::testing {
namespace {

struct Finding {
  Fault fault;
  std::vector<std::string> broken;
  std::string output;  // the faulted run's, and the rerun's after a kill
};

// Each case in a folder of its own below base, removed once looked at.
class CaseRunner {
 public:
  CaseRunner(const FaultPass& pass, const std::string& base) : pass_(pass), base_(base) {}

  std::optional<Finding> Run(const Fault& fault, std::size_t index) const {
    const std::string folder = base_ + "/case-" + std::to_string(index);
    MakeFolders(folder);
    const PassSetup setup = pass_.setUp(folder);
    Finding finding{fault, {}, {}};
    const bool kill = fault.action == "kill";
    const CliResult faulted = RunWithFault(setup.run, fault, folder);
    finding.broken = BrokenPromises(setup, fault, faulted, kill ? RunKind::Killed : RunKind::Faulted);
    finding.output = OutputOf(faulted);
    if (kill && !faulted.exited) {
      const CliResult rerun = RunPlain(setup.rerun, folder);
      for (const std::string& broken : BrokenPromises(setup, fault, rerun, RunKind::Rerun)) {
        finding.broken.push_back("after the rerun: " + broken);
      }
      finding.output += "--- rerun: " + OutputOf(rerun);
    }
    // The case's folder, different in each case, reads "@".
    ShortenFolder(finding.output, folder);
    for (std::string& broken : finding.broken) ShortenFolder(broken, folder);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (finding.broken.empty()) return std::nullopt;
    return finding;
  }

 private:
  const FaultPass& pass_;
  std::string base_;
};

// Runs every fault on a few threads, each starting one child at a time.
std::vector<Finding> RunAll(const CaseRunner& runner, const std::vector<Fault>& faults) {
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
  std::vector<Finding> findings = FindingsOf<Finding>(
      faults, threads, [&](const Fault& fault, std::size_t i) { return runner.Run(fault, i); });
  std::sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.fault.call.number != b.fault.call.number ? a.fault.call.number < b.fault.call.number
                                                      : a.fault.action < b.fault.action;
  });
  return findings;
}

class FaultWalkTest : public ::testing::TestWithParam<FaultPass> {
 protected:
  ScratchFolder scratch;
  // The program flushes every copy: on a tmpfs that costs nothing.
  TmpfsMount memory{scratch.path(), "size=128m"};
};

TEST_P(FaultWalkTest, EveryFaultAtEveryCallKeepsThePromises) {
  const FaultPass& pass = GetParam();
  const std::string traceFolder = scratch / "trace";
  MakeFolders(traceFolder);
  const PassSetup setup = pass.setUp(traceFolder);
  std::set<std::string> foldersBefore = {setup.written};
  for (const std::string& entry : TreeOf(setup.written)) {
    if (entry.back() == '/') foldersBefore.insert(setup.written + "/" + entry.substr(0, entry.size() - 1));
  }
  const TracedRun traced = TraceCalls(setup.run, traceFolder);
  const Fault none{{}, "none"};
  ASSERT_EQ(BrokenPromises(setup, none, traced.result, RunKind::Faulted), std::vector<std::string>{})
      << OutputOf(traced.result);
  ASSERT_TRUE(traced.result.exited && traced.result.exitCode == 0) << OutputOf(traced.result);
  ASSERT_FALSE(traced.calls.empty()) << "the injector saw no call";
  EXPECT_EQ(DurableOrderBroken(traced.calls, foldersBefore), std::vector<std::string>{});

  const std::vector<Fault> faults = FaultsFor(traced.calls);
  const std::vector<Finding> findings = RunAll(CaseRunner(pass, scratch.path()), faults);
  std::cout << pass.name << ": " << traced.calls.size() << " calls, " << faults.size()
            << " faulted runs, " << findings.size() << " broke a promise\n";
  const std::string command = Join(setup.run.arguments, " ");
  for (const Finding& f : findings) {
    ADD_FAILURE() << pass.name << " (" << command << "), " << f.fault.action << " at call "
                  << f.fault.call.number << " " << f.fault.call.function << " "
                  << f.fault.call.argument << ":\n  " << Join(f.broken, "\n  ") << "\n"
                  << f.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Passes, FaultWalkTest, ::testing::ValuesIn(FaultPasses()),
                         [](const ::testing::TestParamInfo<FaultPass>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vidmend::testing
