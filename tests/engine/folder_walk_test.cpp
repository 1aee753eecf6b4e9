// The walk of a pass: the order it takes entries in, what it reports when a
// folder or an entry cannot be read, and a recording reached by two names.
#include "folder_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "card_pass.h"
#include "fake_recording_files.h"
#include "pass_plan.h"
#include "recording_examination.h"

namespace vidmend::testing {
namespace {

// What a walk meets, one line each.
class Trace : public WalkVisitor {
 public:
  bool Entry(const std::string& folder, const FindEntry& entry) override {
    lines.push_back("entry " + folder + entry.name);
    return true;
  }
  void SpecialFile(const std::string& path) override { lines.push_back("special " + path); }
  void FolderNotListed(const std::string& folder, ErrorCode code) override {
    lines.push_back("unlisted " + folder + " " + std::to_string(code));
  }
  void EntryNotExamined(const std::string& path, ErrorCode code) override {
    lines.push_back("unexamined " + path + " " + std::to_string(code));
  }

  std::vector<std::string> lines;
};

std::vector<std::string> Walked(FakeFileHost& files) {
  WalkRules rules{"mpg", true, {}};
  Trace trace;
  EXPECT_TRUE(WalkFolders(files, "/card/", rules, trace));
  EXPECT_EQ(files.openHandles(), 0);
  return trace.lines;
}

// The fake host lists a folder backwards; the walk takes names in byte order
// (capitals before small letters, UTF-8 after ASCII), files before folders.
TEST(FolderWalkTest, TakesNamesInByteOrderFilesFirst) {
  FakeFileHost files;
  files.AddFolder("/card");
  for (const char* name : {"b.mpg", "B.mpg", "a.mpg", "\xC3\xA9t\xC3\xA9.mpg", "_x.mpg",
                           "10.mpg", "9.mpg"}) {
    files.AddFile(std::string("/card/") + name, "x");
  }
  files.AddSpecial("/card/fifo.mpg");
  for (const char* folder : {"/card/z", "/card/A", "/card/m"}) {
    files.AddFolder(folder);
    files.AddFile(std::string(folder) + "/2.mpg", "x");
    files.AddFile(std::string(folder) + "/1.mpg", "x");
  }

  EXPECT_EQ(Walked(files),
            (std::vector<std::string>{
                "entry /card/10.mpg", "entry /card/9.mpg", "entry /card/B.mpg",
                "entry /card/_x.mpg", "entry /card/a.mpg", "entry /card/b.mpg",
                "special /card/fifo.mpg", "entry /card/\xC3\xA9t\xC3\xA9.mpg",
                "entry /card/A/1.mpg", "entry /card/A/2.mpg", "entry /card/m/1.mpg",
                "entry /card/m/2.mpg", "entry /card/z/1.mpg", "entry /card/z/2.mpg"}));
}

struct FailureCase {
  const char* name;
  std::function<void(FakeFileHost&)> setUp;
  std::vector<std::string> lines;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WalkFailureTest : public ::testing::TestWithParam<FailureCase> {};

// A listing that fails part-way is reported, what it listed is walked; an
// entry that cannot be examined is reported instead of taken for a file.
TEST_P(WalkFailureTest, IsReportedAndWhatWasListedIsWalked) {
  FakeFileHost files;
  files.AddFolder("/card");
  GetParam().setUp(files);
  EXPECT_EQ(Walked(files), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, WalkFailureTest,
    ::testing::Values(
        FailureCase{"files_listing_ends_part_way",
                    [](FakeFileHost& files) {
                      files.AddFile("/card/a.mpg", "a");
                      files.AddFile("/card/b.mpg", "b");
                      files.AddFolder("/card/sub");
                      files.AddFile("/card/sub/c.mpg", "c");
                      files.FailOn("FindNext", "/card", {5});
                    },
                    {"unlisted /card/ 5", "entry /card/b.mpg", "entry /card/sub/c.mpg"}},
        FailureCase{"sub_folder_listing_ends_part_way",
                    [](FakeFileHost& files) {
                      files.AddFolder("/card/a");
                      files.AddFile("/card/a/x.mpg", "x");
                      files.AddFolder("/card/b");
                      files.AddFile("/card/b/y.mpg", "y");
                      files.FailOn("FindNext", "/card", {5});
                    },
                    {"unlisted /card/ 5", "entry /card/b/y.mpg"}},
        FailureCase{"both_listings_fail_one_report",
                    [](FakeFileHost& files) {
                      files.AddFile("/card/a.mpg", "a");
                      files.AddFile("/card/b.mpg", "b");
                      files.AddFolder("/card/s1");
                      files.AddFolder("/card/s2");
                      files.FailOn("FindNext", "/card", {5, 5});
                    },
                    {"unlisted /card/ 5", "entry /card/b.mpg"}},
        FailureCase{"folder_that_cannot_be_opened",
                    [](FakeFileHost& files) {
                      files.AddFolder("/card/sub");
                      files.AddFile("/card/sub/c.mpg", "c");
                      files.FailOn("FindFirst", "/card/sub", {13});
                    },
                    {"unlisted /card/sub/ 13"}},
        // A sub-folder behind a name that cannot be examined (no search
        // permission, a path too long) is named; one carrying the extension
        // goes to the visitor once, whose opening tells what it is.
        FailureCase{"entries_not_examined",
                    [](FakeFileHost& files) {
                      files.AddFile("/card/a.mpg", "a");
                      files.AddUnexamined("/card/dim", 13);
                      files.AddUnexamined("/card/deep", 36);
                      files.AddUnexamined("/card/x.mpg", 5);
                    },
                    {"entry /card/a.mpg", "entry /card/x.mpg", "unexamined /card/deep 36",
                     "unexamined /card/dim 13"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The copy pass hands both reports on to its user, and copies what it reached.
TEST_F(CardPass, ReportsWhatItCouldNotReach) {
  files.AddFile("/card/a.mpg", "a", 1000);
  files.AddFile("/card/b.mpg", "b", 2000);
  files.AddUnexamined("/card/dim", 13);
  files.FailOn("FindNext", "/card", {5});
  options.copyFromSubDirs = true;

  EXPECT_TRUE(Run());
  EXPECT_EQ(user.notices, (std::vector<std::string>{"unlisted /card/ 5", "unexamined /card/dim 13"}));
  ASSERT_EQ(user.reports.size(), 1u);
  EXPECT_EQ(user.reports[0].sourcePath, "/card/b.mpg");
}

// So do --check and --repair, as errors of the paths concerned.
TEST(ExamineRecordingsWalkTest, ReportsWhatItCouldNotReachAsErrors) {
  FakeFileHost tree;
  tree.AddFolder("/lib");
  tree.AddFile("/lib/a.mpg", "a");
  tree.AddFile("/lib/b.mpg", "b");
  tree.AddUnexamined("/lib/dim", 13);
  tree.FailOn("FindNext", "/lib", {5});
  FakeRecordingFiles files(tree);
  ExaminationRequest request;
  request.paths = {"/lib"};
  request.recursive = true;

  class Errors : public ExaminationListener {
   public:
    void FileExamined(const RecordingReport& report) override {
      if (!report.error.empty()) lines.push_back(report.path + ": " + report.error);
    }
    std::vector<std::string> lines;
  } errors;
  EXPECT_TRUE(ExamineRecordings(tree, files, request, errors));
  EXPECT_EQ(errors.lines, (std::vector<std::string>{"/lib/: error 5", "/lib/dim: error 13"}));
}

struct SameRecordingCase {
  const char* name;
  bool overwrite;
  bool firstIgnored;  // the first name fails to open and is ignored
  std::vector<std::string> notices;
  std::vector<std::string> copied;
};

void PrintTo(const SameRecordingCase& c, std::ostream* os) { *os << c.name; }

class SameRecordingTest : public CardPass,
                          public ::testing::WithParamInterface<SameRecordingCase> {};

// Two names of one file (a hard link): the recording is copied once, the
// second name passed over without a question; a name whose copy was not made
// leaves the recording to the next one.
TEST_P(SameRecordingTest, IsCopiedOnce) {
  const SameRecordingCase& c = GetParam();
  files.AddFile("/card/a.mpg", "recording");
  files.AddFile("/card/b.mpg", "recording");
  files.AddFolder("/card/sub");
  files.AddFile("/card/sub/c.mpg", "recording");
  for (const char* path : {"/card/a.mpg", "/card/b.mpg", "/card/sub/c.mpg"}) {
    files.nodes[path].identity = "inode 7";
  }
  options.copyFromSubDirs = true;
  options.overwrite = c.overwrite;
  if (c.firstIgnored) {
    files.FailOn("OpenSource", "/card/a.mpg", {5});
    user.answers = {PromptAnswer::Ignore};
  }

  EXPECT_TRUE(Run());
  EXPECT_EQ(user.prompts.size(), c.firstIgnored ? 1u : 0u);
  EXPECT_EQ(user.notices, c.notices);
  std::vector<std::string> copied;
  for (const FileReport& report : user.reports) {
    if (report.outcome == FileOutcome::Copied) copied.push_back(report.sourcePath);
  }
  EXPECT_EQ(copied, c.copied);
  EXPECT_EQ(files.Bytes("/out/20090627-093350.mpg"), "recording");
  EXPECT_EQ(PlanPass(files, options, false).files, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    HardLinks, SameRecordingTest,
    ::testing::Values(
        SameRecordingCase{"copied_once",
                          false,
                          false,
                          {"same /card/b.mpg as /card/a.mpg", "same /card/sub/c.mpg as /card/a.mpg"},
                          {"/card/a.mpg"}},
        SameRecordingCase{"copied_once_with_overwrite",
                          true,
                          false,
                          {"same /card/b.mpg as /card/a.mpg", "same /card/sub/c.mpg as /card/a.mpg"},
                          {"/card/a.mpg"}},
        SameRecordingCase{"first_name_ignored",
                          false,
                          true,
                          {"same /card/sub/c.mpg as /card/b.mpg"},
                          {"/card/b.mpg"}}),
    [](const ::testing::TestParamInfo<SameRecordingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vidmend::testing
