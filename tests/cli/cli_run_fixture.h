// A test with its own scratch folder holding a source folder "card" and an
// empty target folder "copies", and a way to run vidmend-cli on them.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "cli_process.h"
#include "scratch_folder.h"

namespace vidmend::testing {

class CliRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeFolders(source);
    MakeFolders(target);
  }

  CliResult Run(const std::vector<std::string>& arguments,
                const std::optional<std::string>& input = std::nullopt) {
    return RunCli(arguments, scratch.path(), input);
  }

  ScratchFolder scratch;
  const std::string source = scratch / "card";
  const std::string target = scratch / "copies";
};

// The recording time used throughout: 2009-06-27 09:33:50 UTC.
inline std::time_t RecordedAt() { return UtcTime(2009, 6, 27, 9, 33, 50); }

// Shows the exit and the output of a run when an expectation on it fails.
inline std::string Describe(const CliResult& r) {
  return "exit " + (r.exited ? std::to_string(r.exitCode) : "by signal " + std::to_string(r.signal)) +
         (r.runaway.empty() ? "" : ", stopped as looping: " + r.runaway) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// Compares file contents without printing megabytes when they differ.
inline ::testing::AssertionResult SameBytes(const std::string& expected,
                                            const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "expected " << expected.size() << " bytes, got "
                                       << actual.size() << "; first difference at byte " << at;
}

}  // namespace vidmend::testing
