/*
 * Tests LoadSettings, which reads the stored copy options through the settings key and fills a
 * dialog, and SaveSettings, which writes CopyOptions back. When SaveSettings cannot save a value
 * it shows one error box for it and goes on with the rest. RecordingView stands in for the dialog
 * and logs each call as text, so tests compare the exact sequence of calls. As the save-then-load
 * test shows, ids 1000, 1001, 1003 and 1004 are the directory and extension fields, 1002 and 1005
 * are the two sub-folder boxes, and the selection is the date format.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "settings_store.h"
#include "temp_config_home.h"

namespace vidmend::testing {
namespace {

using namespace std::string_literals;

// Records every call the store makes on the dialog, in order.
class RecordingView : public SettingsView {
 public:
  void SetDlgItemText(int id, const std::string& text) override {
    calls.push_back("text " + std::to_string(id) + " " + text);
  }
  void CheckDlgButton(int id, int check) override {
    calls.push_back("check " + std::to_string(id) + " " + std::to_string(check));
  }
  void SetDateFormatSelection(int index) override {
    calls.push_back("select " + std::to_string(index));
  }
  void MessageBox(const std::string& text, const std::string& caption) override {
    calls.push_back("box " + caption + ": " + text);
    // The hook runs after the box is logged, so a test can change the disk between a failed value
    // and the next one.
    if (onMessageBox) onMessageBox();
  }

  std::vector<std::string> calls;
  std::function<void()> onMessageBox;
};

class SettingsStoreTest : public TempConfigHome {};

// kDateMonthDayYear is stored as "3" and loads as selection 2. The overwrite option is set here
// but is never stored.
CopyOptions SampleOptions() {
  CopyOptions options;
  options.fromDirectory = "/media/card/DCIM/";
  options.toDirectory = "C:\\Videos\\";
  options.fromExtension = "mpg";
  options.toExtension = "MPG";
  options.createSubDirs = true;
  options.copyFromSubDirs = false;
  options.dateFormat = kDateMonthDayYear;
  options.overwrite = true;
  return options;
}

// There is one box per stored value, in save order. Overwrite has no box because it is not stored.
const std::vector<std::string> kAllSaveFailures = {
    "box Error: Failed to save \"from directory\"",
    "box Error: Failed to save \"to directory\"",
    "box Error: Failed to save \"from extension\"",
    "box Error: Failed to save \"to extension\"",
    "box Error: Failed to save \"create sub dirs\" flag",
    "box Error: Failed to save \"copy from sub dirs\" flag",
    "box Error: Failed to save \"directory date format\".",
};

TEST_F(SettingsStoreTest, FirstLoadCreatesTheKeyAndShowsDefaults) {
  RecordingView view;
  LoadSettings(view);
  EXPECT_TRUE(fs::is_regular_file(KeyFile()));
  // A new key gives empty text fields and selection 0 with no check calls, so an unchecked box is
  // never touched.
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "text 1000 ", "text 1001 ", "text 1003 ", "text 1004 ", "select 0"}));
}

TEST_F(SettingsStoreTest, OnlyTheFirstCharacterOfTheDateFormatCounts) {
  // Stored "1" to "4" select 0 to 3, and only the first byte counts: "3x" gives 2 and "4\0 3"
  // gives 3. Anything else, even a leading space, selects 0.
  const std::vector<std::pair<std::string, int>> cases = {
      {"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"3x", 2}, {"0", 0},
      {"5", 0}, {"", 0},  {" 3", 0}, {"yyyymmdd", 0}, {"4\0"s + "3", 3},
  };
  for (const auto& [stored, index] : cases) {
    SCOPED_TRACE("stored \"" + stored + "\"");
    StoreRaw("directory date format", stored + '\0');
    RecordingView view;
    LoadSettings(view);
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(view.calls.back(), "select " + std::to_string(index));
  }
}

TEST_F(SettingsStoreTest, ABoxIsCheckedOnlyByExactlyYes) {
  // Only the exact bytes "yes" check a box; any other text gives no check call at all.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"yes", true}, {"Yes", false}, {"YES", false}, {"yes ", false},
      {"1", false},  {"no", false},  {"", false},    {"yess", false},
  };
  for (const auto& [stored, checked] : cases) {
    SCOPED_TRACE("stored \"" + stored + "\"");
    StoreRaw("create sub dirs", stored + '\0');
    StoreRaw("copy from sub dirs", stored + '\0');
    RecordingView view;
    LoadSettings(view);
    std::vector<std::string> checks;
    for (const std::string& call : view.calls) {
      if (call.rfind("check ", 0) == 0) checks.push_back(call);
    }
    const std::vector<std::string> expected =
        checked ? std::vector<std::string>{"check 1002 1", "check 1005 1"}
                : std::vector<std::string>{};
    EXPECT_EQ(checks, expected);
  }
}

TEST_F(SettingsStoreTest, ReadSettingReadsUpTo1023CharactersWholeAndNeverCutsShort) {
  const std::string c1023(1023, 'a');
  const std::string c1024(1024, 'b');
  struct Case {
    const char* what;
    std::string stored;
    std::string expected;
  };
  // Up to 1023 characters fit with their NUL. A longer value reads as empty rather than cut, a
  // value stops at its first NUL, and a stored value needs no NUL.
  const std::vector<Case> cases = {
      {"1023 characters", c1023 + '\0', c1023},
      {"1024 characters", c1024 + '\0', ""},
      {"5000 characters", std::string(5000, 'c') + '\0', ""},
      {"1023 characters without NUL", c1023, c1023},
      {"1024 characters without NUL", c1024, ""},
      {"short without NUL", "xyz", "xyz"},
      {"empty without NUL", "", ""},
      {"embedded NUL", "ab\0cd\0"s, "ab"},
  };
  SettingsKey key = nullptr;
  ASSERT_EQ(SettingsKeyCreate(kSettingsKeyName, kKeyRead, &key), kErrorSuccess);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw("value", c.stored);
    // Fill the shared buffer first: a short text must not pick up what a
    // longer one left behind.
    StoreRaw("filler", c1023 + '\0');
    // ReadSetting returns a pointer into one buffer, so each result is copied into a string before
    // the next call.
    ASSERT_EQ(std::string(ReadSetting(key, "filler")), c1023);
    EXPECT_EQ(std::string(ReadSetting(key, "value")), c.expected);
  }
  // A missing value and a null key both read as an empty string, never as a null pointer.
  EXPECT_STREQ(ReadSetting(key, "missing"), "");
  EXPECT_STREQ(ReadSetting(nullptr, "value"), "");
  SettingsKeyClose(key);
}

TEST_F(SettingsStoreTest, SavedInputsComeBackAtTheNextLoad) {
  CopyOptions options = SampleOptions();
  options.fromDirectory = std::string(300, 'f') + "\\";  // folders are never cut
  RecordingView saving;
  SaveSettings(saving, options);
  // A save that succeeds makes no dialog calls.
  EXPECT_TRUE(saving.calls.empty());

  RecordingView view;
  LoadSettings(view);
  // The four texts come first, then checks only for boxes that are true, so 1005 is absent because
  // copy from sub dirs is false, then the selection.
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "text 1000 " + options.fromDirectory,
                            "text 1001 C:\\Videos\\",
                            "text 1003 mpg",
                            "text 1004 MPG",
                            "check 1002 1",
                            "select 2",
                        }));
}

TEST_F(SettingsStoreTest, SaveWritesTheStringFormsWithTheirNul) {
  struct Case {
    bool createSubDirs;
    bool copyFromSubDirs;
    DateFolderFormat dateFormat;
    std::string create, copy, format;
  };
  // Formats 1 to 4 are stored as their digit, and 0, 7 and -2 fall back to "1". Flags become "yes"
  // or "no", each stored with a NUL.
  const std::vector<Case> cases = {
      {false, false, 1, "no", "no", "1"},   {true, false, 2, "yes", "no", "2"},
      {false, true, 3, "no", "yes", "3"},   {true, true, 4, "yes", "yes", "4"},
      {false, false, 0, "no", "no", "1"},   {false, false, 7, "no", "no", "1"},
      {false, false, -2, "no", "no", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dateFormat);
    CopyOptions options = SampleOptions();
    options.fromDirectory = "\\";  // an empty folder field as the dialog passes it
    options.createSubDirs = c.createSubDirs;
    options.copyFromSubDirs = c.copyFromSubDirs;
    options.dateFormat = c.dateFormat;
    RecordingView view;
    SaveSettings(view, options);
    EXPECT_TRUE(view.calls.empty());
    EXPECT_EQ(LoadRaw("from directory"), "\\\0"s);
    EXPECT_EQ(LoadRaw("create sub dirs"), c.create + '\0');
    EXPECT_EQ(LoadRaw("copy from sub dirs"), c.copy + '\0');
    EXPECT_EQ(LoadRaw("directory date format"), c.format + '\0');
  }
}

TEST_F(SettingsStoreTest, TheOverwriteOptionIsNeverStored) {
  CopyOptions options = SampleOptions();
  RecordingView view;
  options.overwrite = false;
  SaveSettings(view, options);
  const std::string without = ReadFile(KeyFile());
  options.overwrite = true;
  SaveSettings(view, options);
  // The file is identical whichever way overwrite is set, and it never names the option.
  EXPECT_EQ(ReadFile(KeyFile()), without);
  EXPECT_EQ(without.find("overwrite"), std::string::npos);
}

// The key's file replaced by a folder: the key opens but no value can be written.
TEST_F(SettingsStoreTest, EveryValueThatCannotBeSavedGetsItsOwnErrorBox) {
  fs::create_directories(KeyFile());
  RecordingView view;
  SaveSettings(view, SampleOptions());
  // Every set fails, each failure gets its own box in order, and saving does not stop at the first
  // one.
  EXPECT_EQ(view.calls, kAllSaveFailures);
}

TEST_F(SettingsStoreTest, AfterAFailedValueTheRestAreStillSaved) {
  fs::create_directories(KeyFile());
  RecordingView view;
  // Clear the obstacle while the first message is up.
  view.onMessageBox = [this] { fs::remove(KeyFile()); };
  SaveSettings(view, SampleOptions());
  // Only the first value fails. With the folder gone the later sets succeed, so saving carries on
  // past a failure.
  EXPECT_EQ(view.calls, std::vector<std::string>{kAllSaveFailures.front()});
  EXPECT_FALSE(LoadRaw("from directory").has_value());
  EXPECT_EQ(LoadRaw("to directory"), "C:\\Videos\\\0"s);
  EXPECT_EQ(LoadRaw("directory date format"), "3\0"s);
}

TEST_F(SettingsStoreTest, ReadOnlySettingsFolderFailsEveryValueAndKeepsTheOldOnes) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  RecordingView view;
  CopyOptions old = SampleOptions();
  // The first save succeeds before the folder is made read-only, so the old values are on disk.
  SaveSettings(view, old);
  fs::permissions(KeyFolder(), fs::perms::owner_read | fs::perms::owner_exec);
  CopyOptions next = old;
  next.fromDirectory = "/elsewhere/";
  SaveSettings(view, next);
  // All seven sets fail, each with its box, and the value saved earlier is kept.
  EXPECT_EQ(view.calls, kAllSaveFailures);
  EXPECT_EQ(LoadRaw("from directory"), old.fromDirectory + '\0');
}

TEST_F(SettingsStoreTest, AKeyThatCannotBeOpenedLeavesTheDialogUntouched) {
  fs::create_directories(configHome_);
  WriteFile(KeyFolder(), "a file where the key's folder belongs");
  RecordingView view;
  LoadSettings(view);
  SaveSettings(view, SampleOptions());
  // When the key cannot be opened, load fills nothing, and save shows no box and writes nothing.
  EXPECT_TRUE(view.calls.empty());
  EXPECT_EQ(ReadFile(KeyFolder()), "a file where the key's folder belongs");
}

TEST_F(SettingsStoreTest, ADamagedFileLoadsWhatCanBeRead) {
  fs::create_directories(KeyFolder());
  WriteFile(KeyFile(), "\x01\x02\xFF garbage\nto extension=avi\ncreate sub dirs=\\q\n"
                       "directory date format=4\n\x00\x00"s);
  RecordingView view;
  LoadSettings(view);
  // The garbage line is skipped, and the bad escape drops the flag's line, which leaves its box
  // unchecked. "avi" and format 4, shown as selection 3, still load.
  EXPECT_EQ(view.calls, (std::vector<std::string>{
                            "text 1000 ", "text 1001 ", "text 1003 ", "text 1004 avi",
                            "select 3"}));
}

}  // namespace
}  // namespace vidmend::testing
