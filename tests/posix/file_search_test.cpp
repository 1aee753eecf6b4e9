/*
 * Tests the POSIX folder search of PosixFileHost: splitting a search pattern into folder and
 * wildcard, wildcard matching that ignores case and treats only ? and * as special, and the
 * FindFirst, FindNext and FindClose cycle on a scratch folder. FindFirst fills the first entry and
 * returns a handle, or kInvalidHandle with LastError set. FindNext fills further entries until it
 * returns false, and FindClose ends the handle. Some tests drop to another user through AsNobody
 * to reach permission errors, and one walks a folder deeper than the path limit with a visitor
 * that records what it could not reach.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "as_other_user.h"
#include "deep_folder.h"
#include "folder_walk.h"
#include "posix_file_host.h"
#include "search_pattern.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

// Each of the three callbacks returns a fixed value, so the sources give the same answers on any
// machine.
TimeZoneSources NoMounts() {
  return {[] { return std::string(); }, [](std::int64_t) { return std::int64_t{0}; }, [] { return 0; }};
}

// Collects every name one search delivers. An invalid handle gives an empty set, and a name
// delivered twice fails the test instead of being silently merged by the set.
std::set<std::string> SearchNames(PosixFileHost& host, const std::string& pattern) {
  std::set<std::string> names;
  FindEntry entry;
  const SearchHandle search = host.FindFirst(pattern, entry);
  if (search == kInvalidHandle) return names;
  do {
    EXPECT_TRUE(names.insert(entry.name).second) << "delivered twice: " << entry.name;
  } while (host.FindNext(search, entry));
  // Closed only on this path, since a failed FindFirst leaves no handle to close.
  host.FindClose(search);
  return names;
}

// The folder is everything before the last slash and the wildcard is everything after it. A
// pattern with no slash gives the folder ".", a lone leading slash stays "/", and a backslash is
// an ordinary character; for example, "video/" gives folder "video" and an empty wildcard.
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

// Matching ignores case on both sides and gives no special meaning to a leading dot. Brackets and
// backslashes match only themselves, and the whole name must match, so "mov001.mpg.bak" fails. An
// empty wildcard matches nothing.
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
    // clip.mpeg and clip.mpg.bak check that the extension must end the name; the folder sub.mpg
    // shows that folders are delivered too.
    for (const char* name : {"MOV001.MPG", "mov002.mpg", "Mov003.Mpg", "clip.mpeg",
                             "clip.mpg.bak", ".hidden.mpg", "notes.txt"}) {
      testing::WriteFile(folder_ / name, "x");
    }
    ASSERT_EQ(mkdir((folder_ / "sub.mpg").c_str(), 0777), 0);
  }

  testing::ScratchFolder folder_;
  PosixFileHost host_{NoMounts()};
};

// Both patterns give the same five names: case is ignored and ? stands for exactly one character.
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
  // The search may deliver these two, so they are removed before the comparison with ListFolder's
  // entries.
  names.erase(".");
  names.erase("..");
  const auto listed = testing::ListFolder(folder_.path());
  EXPECT_EQ(names, std::set<std::string>(listed.begin(), listed.end()));
}

TEST_F(FileSearchTest, NothingToDeliverGivesAnInvalidHandle) {
  FindEntry entry;
  // A folder with no match gives no handle. The next two calls also check the reason: ENOENT for a
  // missing folder, and ENOTDIR for a file used as a folder.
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
  // Mode 0 shuts out everyone but root, and the scratch folder is opened to 0755 so that nobody
  // can reach locked itself. The check returns 0 on success, 1 if the search opened, and 2 for a
  // wrong error.
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  chmod(folder_.path().c_str(), 0755);
  EXPECT_EQ(testing::AsNobody([&] {
              PosixFileHost host(NoMounts());
              FindEntry entry;
              if (host.FindFirst(locked + "/*.mpg", entry) != kInvalidHandle) return 1;
              return host.LastError() == static_cast<ErrorCode>(EACCES) ? 0 : 2;
            }),
            0);
  // Gives the owner access again.
  chmod(locked.c_str(), 0700);
}

TEST_F(FileSearchTest, SearchesRunSideBySide) {
  FindEntry outer;
  FindEntry inner;
  const SearchHandle a = host_.FindFirst(folder_ / "*.mpg", outer);
  const SearchHandle b = host_.FindFirst(folder_ / "*.txt", inner);
  ASSERT_NE(a, kInvalidHandle);
  ASSERT_NE(b, kInvalidHandle);
  // Two open searches must have distinct handles and must not disturb each other.
  EXPECT_NE(a, b);
  EXPECT_EQ(inner.name, "notes.txt");
  EXPECT_FALSE(host_.FindNext(b, inner));
  host_.FindClose(b);
  int count = 1;
  while (host_.FindNext(a, outer)) ++count;
  // The first entry plus each FindNext must add up to the five .mpg names made in SetUp.
  EXPECT_EQ(count, 5);
  host_.FindClose(a);
  // A closed handle delivers nothing more.
  EXPECT_FALSE(host_.FindNext(a, outer));
}

// The end of a listing leaves no error; a listing that cannot go on (here its
// descriptor is made a file's under it) is no end but a failure, with reason.
TEST_F(FileSearchTest, ListingThatFailsPartWayIsNoEnd) {
  FindEntry entry;
  SearchHandle search = host_.FindFirst(folder_ / "*", entry);
  ASSERT_NE(search, kInvalidHandle);
  while (host_.FindNext(search, entry)) {
  }
  // Running to the end of the listing leaves no error.
  EXPECT_EQ(host_.LastError(), 0u);
  host_.FindClose(search);

  search = host_.FindFirst(folder_ / "*", entry);
  ASSERT_NE(search, kInvalidHandle);
  // realpath resolves any symlinks in the scratch path, so it compares equal with the targets
  // listed under /proc/self/fd.
  char* real = realpath(folder_.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string folder = real;
  free(real);
  int listing = -1;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(fd.path(), error) == folder) {
      listing = std::stoi(fd.path().filename().string());
    }
  }
  ASSERT_GE(listing, 0);
  const int file = open((folder_ / "notes.txt").c_str(), O_RDONLY | O_CLOEXEC);
  // Replaces the search's open folder descriptor with a file's, so the next read of the listing
  // fails with ENOTDIR.
  ASSERT_EQ(dup2(file, listing), listing);
  close(file);
  while (host_.FindNext(search, entry)) {
  }
  EXPECT_EQ(host_.LastError(), static_cast<ErrorCode>(ENOTDIR));
  host_.FindClose(search);
}

// Runs one search until it meets the name. It returns an empty FindEntry when there is no handle
// or no such name, so callers check the name first.
FindEntry EntryNamed(PosixFileHost& host, const std::string& pattern, const std::string& name) {
  FindEntry entry;
  const SearchHandle search = host.FindFirst(pattern, entry);
  if (search == kInvalidHandle) return {};
  bool found = entry.name == name;
  while (!found && host.FindNext(search, entry)) found = entry.name == name;
  host.FindClose(search);
  return found ? entry : FindEntry{};
}

// An entry whose kind cannot be told carries the reason where something may
// be behind it, none where it leads nowhere.
TEST_F(FileSearchTest, EntryThatCannotBeExaminedCarriesTheReason) {
  ASSERT_EQ(symlink("gone", (folder_ / "dangling").c_str()), 0);
  // A link that points to itself.
  ASSERT_EQ(symlink("loop", (folder_ / "loop").c_str()), 0);
  for (const char* name : {"dangling", "loop"}) {
    SCOPED_TRACE(name);
    const FindEntry entry = EntryNamed(host_, folder_ / "*", name);
    EXPECT_EQ(entry.name, name);
    EXPECT_EQ(entry.kind, EntryKind::Unknown);
    EXPECT_EQ(entry.examineError, 0u);
  }

  // A folder that may be read but not searched: its entries cannot be looked at.
  const std::string dim = folder_ / "dim";
  testing::MakeFolders(dim + "/inner");
  // Without the execute bit, dim can be listed but its entries cannot be looked at, so inner's
  // kind is unknown and EACCES is carried as the reason.
  ASSERT_EQ(chmod(dim.c_str(), 0644), 0);
  chmod(folder_.path().c_str(), 0755);
  EXPECT_EQ(testing::AsNobody([&] {
              PosixFileHost host(NoMounts());
              const FindEntry entry = EntryNamed(host, dim + "/*", "inner");
              if (entry.name != "inner") return 1;
              return entry.kind == EntryKind::Unknown &&
                             entry.examineError == static_cast<ErrorCode>(EACCES)
                         ? 0
                         : 2;
            }),
            0);
  chmod(dim.c_str(), 0755);
}

// What a walk meets that it could not reach, one line each.
class Unreached : public WalkVisitor {
 public:
  // Records each delivered entry and returns true so the walk goes on. The test expects only one
  // line in all.
  bool Entry(const std::string& folder, const FindEntry& entry) override {
    lines.push_back("entry " + folder + entry.name);
    return true;
  }
  void SpecialFile(const std::string&) override {}
  void FolderNotListed(const std::string&, ErrorCode code) override {
    lines.push_back("unlisted " + std::to_string(code));
  }
  void EntryNotExamined(const std::string&, ErrorCode code) override {
    lines.push_back("unexamined " + std::to_string(code));
  }
  std::vector<std::string> lines;
};

// A recording below a path longer than any path call takes is named as not
// reached, never silently left behind.
TEST_F(FileSearchTest, FoldersBeyondThePathLimitAreReportedNotDropped) {
  testing::MakeFolders(folder_ / "deep");
  // Builds a chain of folders under deep, and far.mpg is written at its bottom.
  const testing::DeepFolder deep(folder_ / "deep");
  ASSERT_TRUE(deep.WriteFile("far.mpg", "x", 0));
  WalkRules rules{"mpg", true, {}};
  Unreached walk;
  EXPECT_TRUE(WalkFolders(host_, folder_ / "deep/", rules, walk));
  ASSERT_EQ(walk.lines.size(), 1u);
  // Whatever word starts the line, the code after the first space must be ENAMETOOLONG.
  EXPECT_EQ(walk.lines[0].substr(walk.lines[0].find(' ') + 1), std::to_string(ENAMETOOLONG))
      << walk.lines[0];
}

}  // namespace
}  // namespace vidmend
