// Whole copy passes of the engine on the Windows file host and real folders.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "scratch_folder.h"
#include "vidmend.h"
#include "win32_file_host.h"

namespace vidmend {
namespace {

using test::NamesIn;
using test::ReadWholeFile;
using test::ScratchFolder;
using Names = std::vector<std::string>;

// Answers every question with Ignore and keeps what it was told.
class IgnoringUser : public UserHost {
 public:
  PromptAnswer AskAbortRetryIgnore(const std::string& text) override {
    prompts.push_back(text);
    return PromptAnswer::Ignore;
  }
  void SetStatusLabel(int, const std::string&) override {}
  void FileFinished(const FileReport& report) override { reports.push_back(report); }
  void AlreadyCopied(const FileReport& report) override {
    alreadyCopied.push_back(report.sourcePath);
  }

  std::vector<std::string> prompts;
  std::vector<FileReport> reports;
  std::vector<std::string> alreadyCopied;
};

class CopyPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::MakeFolder(source);
    test::MakeFolder(target);
    test::WriteWholeFile(source + "20090627-093350.MPG", std::string(5000, 'a'));
    test::WriteWholeFile(source + "MOV001.mpg", std::string(100, 'b'));
    test::WriteWholeFile(source + ".hidden.mpg", "c");
    test::WriteWholeFile(source + "notes.txt", "d");
  }

  CopyOptions Options(bool overwrite) const {
    CopyOptions options;
    options.fromDirectory = source;
    options.toDirectory = target;
    options.fromExtension = "mpg";
    options.toExtension = "mpg";
    options.overwrite = overwrite;
    return options;
  }

  bool Run(const CopyOptions& options) { return CopyDirectory(Host{files, user}, options); }

  ScratchFolder folder;
  std::string source = folder / "card\\";
  std::string target = folder / "copies\\";
  Win32FileHost files;
  IgnoringUser user;
};

TEST_F(CopyPassTest, CopiesEveryMatchingFileUnderItsNewName) {
  ASSERT_TRUE(Run(Options(false)));
  EXPECT_EQ(user.prompts, Names{});
  const Names copies = NamesIn(target);
  ASSERT_EQ(copies.size(), 2u);
  // A long name beginning with digits is kept; a short one is replaced by the
  // creation date and time.
  EXPECT_EQ(copies[0].substr(0, 15), "20090627-093350");
  EXPECT_EQ(ReadWholeFile(target + copies[0]), std::string(5000, 'a'));
  EXPECT_TRUE(std::regex_match(copies[1], std::regex(R"(\d{8}-\d{6}\.mpg)"))) << copies[1];
  EXPECT_EQ(ReadWholeFile(target + copies[1]), std::string(100, 'b'));
  // The sources are as they were.
  EXPECT_EQ(NamesIn(source), (Names{".hidden.mpg", "20090627-093350.MPG", "MOV001.mpg", "notes.txt"}));
}

TEST_F(CopyPassTest, ASecondPassKeepsOrReplacesAsAsked) {
  ASSERT_TRUE(Run(Options(false)));
  const Names first = NamesIn(target);
  test::WriteWholeFile(source + "20090627-093350.MPG", "changed");

  // The unchanged recording's copy is there already; the changed one's name
  // is taken by another file.
  user.prompts.clear();
  ASSERT_TRUE(Run(Options(false)));
  EXPECT_EQ(user.alreadyCopied, Names{source + "MOV001.mpg"});
  ASSERT_EQ(user.prompts.size(), 1u);
  EXPECT_NE(user.prompts[0].find("error code 80"), std::string::npos) << user.prompts[0];
  EXPECT_EQ(ReadWholeFile(target + first[0]), std::string(5000, 'a'));

  user.prompts.clear();
  ASSERT_TRUE(Run(Options(true)));
  EXPECT_EQ(user.prompts, Names{});
  EXPECT_EQ(NamesIn(target), first);
  EXPECT_EQ(ReadWholeFile(target + first[0]), "changed");
}

TEST_F(CopyPassTest, ASourceIsNeverItsOwnTarget) {
  CopyOptions options = Options(true);
  options.toDirectory = options.fromDirectory;
  ASSERT_TRUE(Run(options));
  // The kept name is the source itself: a source of the pass is never
  // replaced, so it meets the "exists" refusal.
  bool refused = false;
  for (const std::string& prompt : user.prompts) {
    refused |= prompt.find("error code 80") != std::string::npos;
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(ReadWholeFile(source + "20090627-093350.MPG"), std::string(5000, 'a'));
  EXPECT_EQ(ReadWholeFile(source + "MOV001.mpg"), std::string(100, 'b'));
}

}  // namespace
}  // namespace vidmend
