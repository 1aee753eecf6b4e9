// What a killed run left in the target: its temporary files, listed in the
// journal at the top of the target, go with the next run into it, wherever
// below it they lie and however that run goes; other files stay.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

struct LeftoverCase {
  const char* name;
  std::vector<std::string> options;
  bool withRecording;  // else the card is empty
  bool nameTaken;      // by another file, so that the run aborts at its question
  int exitCode;
};

void PrintTo(const LeftoverCase& c, std::ostream* out) { *out << c.name; }

class LeftoverTest : public CliRunTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverTest, KilledRunsTemporariesGoAndNothingElse) {
  const LeftoverCase& c = GetParam();
  if (c.withRecording) WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  // A killed run wrote into another date folder than this run will.
  const std::string stale = "2001-02-03/.20010203-040506.mpg.vidmend-Ab12Cd";
  const std::string lookalike = "2001-02-03/20010203-040506.mpg.vidmend-Cd34Ef";
  WriteFile(target + "/" + stale, "half a copy");
  WriteFile(target + "/" + lookalike, "the user's own file");
  WriteFile(target + "/.vidmend-temporaries", stale + '\0' + lookalike + '\0');
  const std::string copy = "2009-06-27/20090627-093350.mpg";
  if (c.nameTaken) WriteFile(target + "/" + copy, "another file");

  std::vector<std::string> arguments = c.options;
  arguments.insert(arguments.end(), {"-d", source, target});
  const CliResult r = Run(arguments);
  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);

  std::vector<std::string> expected = {"2001-02-03/", lookalike};
  const bool dryRun = !c.options.empty() && c.options[0] == "-n";
  if ((c.withRecording && !dryRun) || c.nameTaken) {
    expected.insert(expected.end(), {"2009-06-27/", copy});
  }
  EXPECT_EQ(TreeOf(target), expected);
}

INSTANTIATE_TEST_SUITE_P(
    CopyRun, LeftoverTest,
    ::testing::Values(LeftoverCase{"copy", {}, true, false, 0},
                      LeftoverCase{"nothing_to_copy", {}, false, false, 0},
                      LeftoverCase{"dry_run", {"-n"}, true, false, 0},
                      LeftoverCase{"aborted_at_the_first_question", {"--on-error=abort"}, true,
                                   true, 1}),
    [](const ::testing::TestParamInfo<LeftoverCase>& info) { return info.param.name; });

// A list of temporaries that is no file of vidmend-cli's (a link to a file
// elsewhere, a pipe), or an entry that leads out of the target: the run says
// once what is wrong and that it is the user's to remove, promises no removal,
// and touches neither it nor what it leads to.
TEST_F(CliRunTest, WhatIsNotOursIsToldOnceForRemovalByHand) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  const std::string outside = scratch / "outside";
  WriteFile(outside, "the user's own file");
  const std::string journal = target + "/.vidmend-temporaries";
  const std::string entry = target + "/.b.mpg.vidmend-Ab12Cd";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string told;
    int again;  // the exit status of the next run
  };
  const Case cases[] = {
      {"list a link", [&] { ASSERT_EQ(::symlink(outside.c_str(), journal.c_str()), 0); },
       journal + " is a symbolic link", 3},
      {"list a pipe", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0); },
       journal + " is not a regular file", 3},
      {"entry a link to outside",
       [&] {
         ASSERT_EQ(::symlink(outside.c_str(), entry.c_str()), 0);
         WriteFile(journal, std::string(".b.mpg.vidmend-Ab12Cd") + '\0');
       },
       entry + " is a symbolic link", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(target);
    MakeFolders(target);
    c.make();
    const CliResult r = Run({source, target});
    EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
    EXPECT_EQ(CountOf(r.err, c.told + ", not a file of vidmend-cli's; remove it by hand"), 1)
        << Describe(r);
    EXPECT_EQ(CountOf(r.err, "the next run into it removes them"), 0) << Describe(r);
    EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), NarrowRecording(0x23).copy);
    EXPECT_EQ(ReadFile(outside), "the user's own file");
    EXPECT_EQ(Run({source, target}).exitCode, c.again);
  }
}

}  // namespace
}  // namespace vidmend::testing
