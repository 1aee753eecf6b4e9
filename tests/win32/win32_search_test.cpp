// Directory search on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "folder_walk.h"
#include "scratch_folder.h"
#include "win32_file_host.h"

namespace vidmend {
namespace {

using test::ScratchFolder;

// Collects every name a search returns, sorted so the result does not depend on listing order; a
// search that finds nothing gives an empty list.
std::vector<std::string> Search(Win32FileHost& host, const std::string& pattern) {
  std::vector<std::string> names;
  FindEntry entry;
  const SearchHandle search = host.FindFirst(pattern, entry);
  if (search == kInvalidHandle) return names;
  do {
    names.push_back(entry.name);
  } while (host.FindNext(search, entry));
  // FindNext returning false at the end must leave LastError at 0, which is how callers tell the
  // end of a listing from a failure.
  EXPECT_EQ(host.LastError(), 0u) << "the end of a listing is no failure";
  host.FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

class SearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Extensions in several cases, a longer extension, a name that is only "mpg" and a dot-name
    // give the matching rules something to tell apart.
    for (const char* name : {"A.MPG", "b.mpg", "c.Mpg", "d.mpgx", "e.txt", "mpg", ".hidden.mpg"}) {
      test::WriteWholeFile(folder / name, "x");
    }
    test::MakeFolder(folder / "sub");
  }

  ScratchFolder folder;
  Win32FileHost host;
};

TEST_F(SearchTest, MatchesTheExtensionWithoutRegardToCaseAndNothingLonger) {
  const std::vector<std::string> expected{".hidden.mpg", "A.MPG", "b.mpg", "c.Mpg"};
  // Neither d.mpgx nor mpg matches, and the case of the pattern makes no difference.
  EXPECT_EQ(Search(host, folder / "*.mpg"), expected);
  EXPECT_EQ(Search(host, folder / "*.MPG"), expected);
}

TEST_F(SearchTest, StarListsEveryEntryWithTheFolderLinks) {
  // "*" also returns the . and .. links, which sort before every other name.
  EXPECT_EQ(Search(host, folder / "*"),
            (std::vector<std::string>{".", "..", ".hidden.mpg", "A.MPG", "b.mpg", "c.Mpg",
                                      "d.mpgx", "e.txt", "mpg", "sub"}));
}

TEST_F(SearchTest, NothingMatchedIsNoFailureButAnUnlistedFolderIs) {
  struct Case {
    std::string pattern;
    ErrorCode error;
  };
  const Case cases[] = {
      {folder / "*.avi", 0},  // nothing matched: no failure
      {folder / "missing\\*.mpg", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    FindEntry entry;
    // Neither call returns a handle; only LastError tells an empty result (0) from a folder that
    // does not exist.
    EXPECT_EQ(host.FindFirst(c.pattern, entry), kInvalidHandle);
    EXPECT_EQ(host.LastError(), c.error);
  }
  // A file taken for a folder cannot be listed; the reason varies.
  FindEntry entry;
  EXPECT_EQ(host.FindFirst(folder / "e.txt\\*.mpg", entry), kInvalidHandle);
  EXPECT_NE(host.LastError(), 0u);
}

TEST_F(SearchTest, EntriesCarryTheirKindAndSize) {
  test::WriteWholeFile(folder / "long.mpg", std::string(70000, 'x'));
  test::MakeFolder(folder / "dates.mpg");
  // Names that the system takes for devices; only a path that bypasses the
  // conversion can make such a file.
  for (const char* name : {"nul.mpg", "COM1.mpg"}) {
    test::WriteWholeFile("\\\\?\\" + (folder / name), "x");
  }
  struct Expected {
    EntryKind kind;
    std::uint64_t size;
  };
  // Files report their byte size, while folders and device-named files report other kinds; sizes
  // are checked for files only.
  const std::map<std::string, Expected> expected{
      {"long.mpg", {EntryKind::File, 70000}},  {"b.mpg", {EntryKind::File, 1}},
      {"dates.mpg", {EntryKind::Folder, 0}},    {"nul.mpg", {EntryKind::Special, 1}},
      {"COM1.mpg", {EntryKind::Special, 1}},
  };
  FindEntry entry;
  const SearchHandle search = host.FindFirst(folder / "*.mpg", entry);
  ASSERT_NE(search, kInvalidHandle);
  std::size_t seen = 0;
  do {
    const auto found = expected.find(entry.name);
    // Names that are not in the map, such as A.MPG, are skipped, but seen must still reach the
    // map's five entries.
    if (found == expected.end()) continue;
    SCOPED_TRACE(entry.name);
    ++seen;
    EXPECT_EQ(entry.kind, found->second.kind);
    if (entry.kind == EntryKind::File) EXPECT_EQ(entry.size, found->second.size);
  } while (host.FindNext(search, entry));
  host.FindClose(search);
  EXPECT_EQ(seen, expected.size());
}

TEST_F(SearchTest, SearchesRunSideBySide) {
  FindEntry outer, inner;
  const SearchHandle first = host.FindFirst(folder / "*.mpg", outer);
  // The second search is opened before the first one is used again, so each must keep its own
  // position.
  const SearchHandle second = host.FindFirst(folder / "*.txt", inner);
  ASSERT_NE(first, kInvalidHandle);
  ASSERT_NE(second, kInvalidHandle);
  EXPECT_NE(first, second);
  EXPECT_EQ(inner.name, "e.txt");
  // e.txt is the only .txt file, so the second search ends after it.
  EXPECT_FALSE(host.FindNext(second, inner));
  host.FindClose(second);
  int more = 0;
  while (host.FindNext(first, outer)) ++more;
  // *.mpg matches .hidden.mpg, A.MPG, b.mpg and c.Mpg; FindFirst returned one, so three remain.
  EXPECT_EQ(more, 3);
  host.FindClose(first);
}

// Entries met by a walk, in the order it takes them.
class Names : public WalkVisitor {
 public:
  bool Entry(const std::string& folder, const FindEntry& entry) override {
    names.push_back(folder + entry.name);
    return true;
  }
  void SpecialFile(const std::string&) override {}
  // Failures are recorded as names too, so any folder left unlisted or entry left unexamined
  // breaks the expected list.
  void FolderNotListed(const std::string& folder, ErrorCode) override {
    names.push_back("unlisted " + folder);
  }
  void EntryNotExamined(const std::string& path, ErrorCode) override {
    names.push_back("unexamined " + path);
  }
  std::vector<std::string> names;
};

// Whatever order the file system lists them in, a walk takes the names in
// byte order, files before sub-folders.
TEST_F(SearchTest, WalkTakesNamesInByteOrder) {
  test::MakeFolder(folder / "Sub2");
  for (const char* name : {"sub\\z.mpg", "sub\\Y.mpg", "Sub2\\a.mpg", "_u.mpg", "B2.mpg"}) {
    test::WriteWholeFile(folder / name, "x");
  }
  WalkRules rules{"mpg", true, {}};
  Names walk;
  const std::string top = folder.Path();
  EXPECT_TRUE(WalkFolders(host, top, rules, walk));
  // Byte order puts upper case before '_' before lower case (A, B2, _u, b, c), and Sub2 before
  // sub; d.mpgx, e.txt, mpg and .hidden.mpg do not appear under these rules.
  EXPECT_EQ(walk.names,
            (std::vector<std::string>{top + "A.MPG", top + "B2.mpg", top + "_u.mpg",
                                      top + "b.mpg", top + "c.Mpg", top + "Sub2\\a.mpg",
                                      top + "sub\\Y.mpg", top + "sub\\z.mpg"}));
}

TEST_F(SearchTest, CreationTimeIsTheLocalWallClock) {
  // A file made just now was created at this minute of the local clock.
  test::WriteWholeFile(folder / "now.mpg", "x");
  SYSTEMTIME now;
  GetLocalTime(&now);
  FindEntry entry;
  const SearchHandle search = host.FindFirst(folder / "now.mpg", entry);
  ASSERT_NE(search, kInvalidHandle);
  host.FindClose(search);
  ASSERT_TRUE(entry.timeCreate.has_value());
  // LocalTime turns the stored creation time into local calendar fields.
  const auto fields = host.LocalTime(*entry.timeCreate);
  ASSERT_TRUE(fields.has_value());
  // Folds day, hour and minute into one count, so a minute or hour rollover between making the
  // file and reading the clock stays within the 2-minute tolerance.
  const auto minutes = [](std::int64_t day, int hour, int minute) {
    return (day * 24 + hour) * 60 + minute;
  };
  EXPECT_EQ(fields->year, now.wYear);
  EXPECT_EQ(fields->month, now.wMonth);
  EXPECT_NEAR(minutes(fields->day, fields->hour, fields->minute),
              minutes(now.wDay, now.wHour, now.wMinute), 2);
}

}  // namespace
}  // namespace vidmend
