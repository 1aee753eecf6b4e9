#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include <gtest/gtest.h>

#include "as_other_user.h"
#include "posix_file_host.h"
#include "search_pattern.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [] { return std::int64_t{0}; }, [] { return 0; }};
}

std::set<std::string> SearchNames(PosixFileHost& host, const std::string& pattern) {
  std::set<std::string> names;
  FindEntry entry;
  const SearchHandle search = host.FindFirst(pattern, entry);
  if (search == kInvalidHandle) return names;
  do {
    EXPECT_TRUE(names.insert(entry.name).second) << "delivered twice: " << entry.name;
  } while (host.FindNext(search, entry));
  host.FindClose(search);
  return names;
}

TEST(SearchPatternTest, SplitsAtTheLastSlash) {
  struct Case {
    const char* pattern;
    const char* folder;
    const char* wildcard;
  };
  const Case cases[] = {
      {"/media/card/DCIM/*.mpg", "/media/card/DCIM", "*.mpg"},
      {"/*", "/", "*"},
      {"*.mpg", ".", "*.mpg"},
      {"video/", "video", ""},
      {"back\\slash/*.mpg", "back\\slash", "*.mpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const auto split = SplitSearchPattern(c.pattern);
    EXPECT_EQ(split.folder, c.folder);
    EXPECT_EQ(split.wildcard, c.wildcard);
  }
}

TEST(SearchPatternTest, MatchesOnlyQuestionMarkAndStarAsWildcards) {
  struct Case {
    const char* wildcard;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.mpg", "MOV001.MPG", true},
      {"*.mpg", "mov001.Mpg", true},
      {"*.MPG", "mov001.mpg", true},
      {"*.mpg", ".hidden.mpg", true},
      {"*.mpg", "mov001.mpeg", false},
      {"*.mpg", "mov001.mpg.bak", false},
      {"*.mpg", "mpg", false},
      {"*.m?g", "a.MOG", true},
      {"*.m*", "a.mod", true},
      {"*", ".", true},
      {"*", "anything at all", true},
      {"*.[mpg]", "a.[MPG]", true},
      {"*.[mpg]", "a.m", false},
      {"*.m\\g", "a.m\\g", true},
      {"*.m\\g", "a.mg", false},
      {"", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.wildcard) + " ~ " + c.name);
    EXPECT_EQ(MatchesWildcard(c.wildcard, c.name), c.matches);
  }
}

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"MOV001.MPG", "mov002.mpg", "Mov003.Mpg", "clip.mpeg",
                             "clip.mpg.bak", ".hidden.mpg", "notes.txt"}) {
      testing::WriteFile(folder_ / name, "x");
    }
    ASSERT_EQ(mkdir((folder_ / "sub.mpg").c_str(), 0777), 0);
  }

  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

TEST_F(FileSearchTest, ExtensionMatchesWithoutRegardToCaseDotNamesIncluded) {
  EXPECT_EQ(SearchNames(host_, folder_ / "*.mpg"),
            (std::set<std::string>{".hidden.mpg", "MOV001.MPG", "Mov003.Mpg", "mov002.mpg",
                                   "sub.mpg"}));
  EXPECT_EQ(SearchNames(host_, folder_ / "*.MP?"),
            (std::set<std::string>{".hidden.mpg", "MOV001.MPG", "Mov003.Mpg", "mov002.mpg",
                                   "sub.mpg"}));
}

TEST_F(FileSearchTest, StarListsEveryEntry) {
  auto names = SearchNames(host_, folder_ / "*");
  names.erase(".");
  names.erase("..");
  const auto listed = testing::ListFolder(folder_.path());
  EXPECT_EQ(names, std::set<std::string>(listed.begin(), listed.end()));
}

TEST_F(FileSearchTest, NothingToDeliverGivesAnInvalidHandle) {
  FindEntry entry;
  EXPECT_EQ(host_.FindFirst(folder_ / "*.mod", entry), kInvalidHandle);
  EXPECT_EQ(host_.FindFirst(folder_ / "missing/*.mpg", entry), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(ENOENT));
  EXPECT_EQ(host_.FindFirst(folder_ / "notes.txt/*", entry), kInvalidHandle);
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(ENOTDIR));
}

TEST_F(FileSearchTest, UnreadableFolderGivesAnInvalidHandle) {
  const std::string locked = folder_ / "locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0777), 0);
  testing::WriteFile(locked + "/a.mpg", "x");
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  chmod(folder_.path().c_str(), 0755);
  EXPECT_EQ(testing::AsNobody([&] {
              PosixFileHost host(NoMounts());
              FindEntry entry;
              if (host.FindFirst(locked + "/*.mpg", entry) != kInvalidHandle) return 1;
              return host.LastError() == static_cast<ErrorCode>(EACCES) ? 0 : 2;
            }),
            0);
  chmod(locked.c_str(), 0700);
}

TEST_F(FileSearchTest, SearchesRunSideBySide) {
  FindEntry outer;
  FindEntry inner;
  const SearchHandle a = host_.FindFirst(folder_ / "*.mpg", outer);
  const SearchHandle b = host_.FindFirst(folder_ / "*.txt", inner);
  ASSERT_NE(a, kInvalidHandle);
  ASSERT_NE(b, kInvalidHandle);
  EXPECT_NE(a, b);
  EXPECT_EQ(inner.name, "notes.txt");
  EXPECT_FALSE(host_.FindNext(b, inner));
  host_.FindClose(b);
  int count = 1;
  while (host_.FindNext(a, outer)) ++count;
  EXPECT_EQ(count, 5);
  host_.FindClose(a);
  EXPECT_FALSE(host_.FindNext(a, outer));
}

}  // namespace
}  // namespace vidmend
