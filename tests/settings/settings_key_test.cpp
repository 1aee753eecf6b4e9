/*
 * Exercises a registry-like key API kept in a settings file under the user's config folder.
 * SettingsKeyCreate opens or makes the key with read or read-write access, SettingsKeySet stores a
 * typed value, SettingsKeyQuery reports type, size and bytes, and SettingsKeyClose ends a handle.
 * The TempConfigHome fixture supplies the config home and helpers that read values straight from
 * the key's file. The tests cover where the file goes, refused names, the registry's size rules,
 * access, odd names, case, sharing between handles and writes that fail.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings_key.h"
#include "temp_config_home.h"

namespace vidmend::testing {
namespace {

using namespace std::string_literals;

// With the config root under $HOME, this name leads to .config/<middle part>/Settings.ini, as the
// fallback test checks.
constexpr char kKeyName[] = "Software\\VidmendByQuillon\\Settings";

class SettingsKeyTest : public TempConfigHome {};

// Opens the key on construction and closes it on scope exit. The key stays null when creation
// fails, and closing a null key is accepted, as the query test shows.
struct OpenKey {
  explicit OpenKey(std::uint32_t access, const char* name = kKeyName) {
    result = SettingsKeyCreate(name, access, &key);
  }
  ~OpenKey() { SettingsKeyClose(key); }
  long Set(const std::string& name, const std::string& bytes) const {
    return SettingsKeySet(key, name.c_str(), kRegSz, bytes.data(),
                          static_cast<std::uint32_t>(bytes.size()));
  }
  long result = -1;
  SettingsKey key = nullptr;
};

TEST_F(SettingsKeyTest, CreateMakesPrivateFoldersAndAnEmptyFile) {
  // None of these folders exist yet, so create must make the whole chain. It gives the key's
  // folder mode 0700 and makes an empty file, even for a read handle.
  configHome_ = root_ / "not" / "yet" / "there";
  setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
  OpenKey open(kKeyRead);
  ASSERT_EQ(open.result, kErrorSuccess);
  ASSERT_NE(open.key, nullptr);
  ASSERT_TRUE(fs::is_regular_file(KeyFile()));
  EXPECT_EQ(fs::file_size(KeyFile()), 0u);
  struct stat info {};
  ASSERT_EQ(stat(KeyFolder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SettingsKeyTest, WithoutAUsableXdgConfigHomeTheKeyLivesUnderHome) {
  const fs::path home = root_ / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    SCOPED_TRACE(xdg ? xdg : "(unset)");
    if (xdg) {
      setenv("XDG_CONFIG_HOME", xdg, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    OpenKey open(kKeyReadWrite);
    ASSERT_EQ(open.result, kErrorSuccess);
    EXPECT_EQ(open.Set("probe", "1\0"s), kErrorSuccess);
    EXPECT_TRUE(fs::is_regular_file(home / ".config" / "VidmendByQuillon" / "Settings.ini"));
    fs::remove_all(home / ".config");
  }
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(SettingsKeyTest, CreateGivesNoHandleWhenTheKeyCannotBeMade) {
  fs::create_directories(configHome_);
  // A plain file in the folder's place blocks creation for both access modes and leaves the handle
  // null.
  WriteFile(KeyFolder(), "a file where the key's folder belongs");
  for (std::uint32_t access : {kKeyRead, kKeyReadWrite}) {
    OpenKey open(access);
    EXPECT_NE(open.result, kErrorSuccess);
    EXPECT_EQ(open.key, nullptr);
  }
  // Refused names: an empty name, an empty part, a ".." part, a part holding '/', and a trailing
  // empty part.
  for (const char* badName : {"", "Software\\\\Settings", "Software\\..\\Settings",
                              "Software\\a/b\\Settings", "Software\\Vendor\\"}) {
    SCOPED_TRACE(badName);
    OpenKey open(kKeyReadWrite, badName);
    EXPECT_NE(open.result, kErrorSuccess);
    EXPECT_EQ(open.key, nullptr);
  }
}

TEST_F(SettingsKeyTest, QueryReportsSizesAndShortBuffersAsTheRegistryDoes) {
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.Set("name", "text\0"s), kErrorSuccess);

  std::uint32_t type = 0;
  std::uint32_t size = 0;
  // With no buffer, the query gives the type and the size needed, which is 5 for "text" and its
  // NUL.
  EXPECT_EQ(SettingsKeyQuery(open.key, "name", &type, nullptr, &size), kErrorSuccess);
  EXPECT_EQ(type, kRegSz);
  EXPECT_EQ(size, 5u);

  char buffer[8] = "#######";
  size = 4;
  // Four bytes is one short, so the result is kErrorMoreData and size is set to the 5 bytes
  // needed.
  EXPECT_EQ(SettingsKeyQuery(open.key, "name", nullptr, buffer, &size), kErrorMoreData);
  EXPECT_EQ(size, 5u);
  size = 5;
  EXPECT_EQ(SettingsKeyQuery(open.key, "name", nullptr, buffer, &size), kErrorSuccess);
  EXPECT_EQ(size, 5u);
  // The sixth byte keeps its '#' because the query copies exactly the stored bytes and no more.
  EXPECT_EQ(std::string(buffer, 6), "text\0#"s);

  size = 99;
  EXPECT_NE(SettingsKeyQuery(open.key, "missing", nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_NE(SettingsKeyQuery(open.key, "missing", nullptr, buffer, &size), kErrorSuccess);
  EXPECT_NE(SettingsKeyQuery(nullptr, "name", nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_NE(SettingsKeySet(nullptr, "name", kRegSz, "x", 2), kErrorSuccess);
  EXPECT_EQ(SettingsKeyClose(nullptr), kErrorSuccess);
}

TEST_F(SettingsKeyTest, AReadHandleCannotSet) {
  { OpenKey(kKeyReadWrite).Set("name", "old\0"s); }
  const std::string before = ReadFile(KeyFile());
  OpenKey readOnly(kKeyRead);
  // A set through a read handle is refused with kErrorAccessDenied, and the file stays byte for
  // byte as it was.
  EXPECT_EQ(readOnly.Set("name", "new\0"s), kErrorAccessDenied);
  EXPECT_EQ(ReadFile(KeyFile()), before);
}

TEST_F(SettingsKeyTest, OddNamesAndTextsRoundTripThroughTheFile) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"from directory", "C:\\Cards\\\0"s},
      {"back\\slash\\", "\\\\server\\share\\\0"s},
      {"new\nline", "first\nsecond\r\n\0"s},
      {"a=b", "=leading equals=\0"s},
      {";semicolon", ";not a comment\0"s},
      {"\"quoted\"", "\"quoted\"\0"s},
      {"[section]", "[not a section]\0"s},
      {"caf\xE9", "\xE9t\xE9 \xC3\xA9t\xC3\xA9 \xFF\0"s},
      {"trailing space ", "yes \0"s},
      {"empty", "\0"s},
      {"unterminated", "no nul"s},
      {"embedded nul", "a\0b\0"s},
      {"long", std::string(100000, 'x') + '\0'},
  };
  {
    OpenKey open(kKeyReadWrite);
    for (const auto& [name, bytes] : values) ASSERT_EQ(open.Set(name, bytes), kErrorSuccess);
  }
  // Each name and text collides with some part of the file's syntax. The file still opens with a
  // ';' comment line, and every value reads back exactly.
  EXPECT_EQ(ReadFile(KeyFile()).front(), ';');
  for (const auto& [name, bytes] : values) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadRaw(name), bytes);
  }
}

TEST_F(SettingsKeyTest, NamesIgnoreAsciiCaseAndASetReplacesTheValue) {
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.Set("Create Sub Dirs", "no\0"s), kErrorSuccess);
  ASSERT_EQ(open.Set("create sub dirs", "yes\0"s), kErrorSuccess);
  EXPECT_EQ(LoadRaw("CREATE SUB DIRS"), "yes\0"s);
}

// Values set through one handle survive a later set through another, so a set cannot write back
// only what its own handle knew.
TEST_F(SettingsKeyTest, EachSetKeepsValuesWrittenThroughAnotherHandle) {
  OpenKey first(kKeyReadWrite);
  OpenKey second(kKeyReadWrite);
  ASSERT_EQ(first.Set("a", "1\0"s), kErrorSuccess);
  ASSERT_EQ(second.Set("b", "2\0"s), kErrorSuccess);
  ASSERT_EQ(first.Set("c", "3\0"s), kErrorSuccess);
  EXPECT_EQ(LoadRaw("a"), "1\0"s);
  EXPECT_EQ(LoadRaw("b"), "2\0"s);
  EXPECT_EQ(LoadRaw("c"), "3\0"s);
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

// A file size limit makes writing fail even for root, which ignores modes.
TEST_F(SettingsKeyTest, ASetThatCannotWriteLeavesTheOldFileIntact) {
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.Set("kept", "old value\0"s), kErrorSuccess);
  const std::string before = ReadFile(KeyFile());

  rlimit oldLimit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  // Past the limit the kernel sends SIGXFSZ, which kills the process unless it is ignored. With
  // the signal ignored, the write fails with EFBIG instead.
  sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit tiny = oldLimit;
  tiny.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  const long result = open.Set("kept", std::string(4096, 'n') + '\0');
  // The limit and the handler are put back before any check runs, so a failed expectation cannot
  // leave later tests under the limit.
  setrlimit(RLIMIT_FSIZE, &oldLimit);
  signal(SIGXFSZ, oldHandler);

  EXPECT_NE(result, kErrorSuccess);
  EXPECT_EQ(ReadFile(KeyFile()), before);
  // FolderEntries lists names in no set order. With one expected entry that does not matter, and
  // the check shows the failed set left no extra file beside the key file.
  EXPECT_EQ(FolderEntries(KeyFolder()), std::vector<std::string>{"Settings.ini"});
}

TEST_F(SettingsKeyTest, ASetFailsOnceTheKeyFolderIsGone) {
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.result, kErrorSuccess);
  fs::remove_all(KeyFolder());
  WriteFile(KeyFolder(), "a file in the folder's place");
  EXPECT_NE(open.Set("name", "text\0"s), kErrorSuccess);
  EXPECT_FALSE(LoadRaw("name").has_value());
}

TEST_F(SettingsKeyTest, ADamagedFileReadsAsMissingValuesAndIsRepairedByASet) {
  fs::create_directories(KeyFolder());
  std::string damaged = "\x00\x01garbage without equals\n\\x=\\zz\nkept=value\n"s;
  for (int i = 0; i < 2048; ++i) damaged.push_back(static_cast<char>(i * 31));
  WriteFile(KeyFile(), damaged);

  // Lines without '=' and lines with a bad escape are dropped, while the readable line before the
  // noise still gives its value.
  EXPECT_EQ(LoadRaw("kept"), "value\0"s);
  EXPECT_FALSE(LoadRaw("garbage without equals").has_value());

  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.Set("new", "n\0"s), kErrorSuccess);
  EXPECT_EQ(LoadRaw("kept"), "value\0"s);
  EXPECT_EQ(LoadRaw("new"), "n\0"s);
}

// Something other than a file where the key's file belongs: the key opens,
// reads as empty, and refuses every set rather than replacing it.
TEST_F(SettingsKeyTest, AnUnreadableFileReadsAsMissingAndRefusesSets) {
  fs::create_directories(KeyFile());
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.result, kErrorSuccess);
  std::uint32_t size = 0;
  EXPECT_NE(SettingsKeyQuery(open.key, "name", nullptr, nullptr, &size), kErrorSuccess);
  EXPECT_NE(open.Set("name", "text\0"s), kErrorSuccess);
  EXPECT_TRUE(fs::is_directory(KeyFile()));
}

TEST_F(SettingsKeyTest, ASetInAReadOnlyFolderFailsAndKeepsTheFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  OpenKey open(kKeyReadWrite);
  ASSERT_EQ(open.Set("kept", "old\0"s), kErrorSuccess);
  // The folder keeps only read and search rights. The set fails even though the file itself was
  // not made read-only, and the old value stays.
  fs::permissions(KeyFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_NE(open.Set("kept", "new\0"s), kErrorSuccess);
  EXPECT_EQ(LoadRaw("kept"), "old\0"s);
}

}  // namespace
}  // namespace vidmend::testing
