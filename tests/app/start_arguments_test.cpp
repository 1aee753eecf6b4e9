// What the dialog program makes of its command line, and the title that
// shows a pass's progress.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "progress_title.h"
#include "start_arguments.h"

namespace {

using Action = StartArguments::Action;

// folderOrError holds the expected folder for OpenDialog and the error text for RefuseUsage. For
// ShowHelp and ShowVersion, the folder is expected to be empty.
struct ArgumentsCase {
  std::vector<std::string> arguments;
  char separator;
  Action action;
  std::string folderOrError;
};

// gtest uses this overload to name a failing row as a command line. Each argument is quoted, so
// empty arguments and spaces stay visible.
void PrintTo(const ArgumentsCase& c, std::ostream* out) {
  *out << "vidmend";
  for (const std::string& argument : c.arguments) *out << " '" << argument << "'";
}

class StartArgumentsTable : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(StartArgumentsTable, Parses) {
  const ArgumentsCase& c = GetParam();
  const StartArguments start = ParseStartArguments(c.arguments, c.separator);
  EXPECT_EQ(start.action, c.action);
  EXPECT_EQ(c.action == Action::RefuseUsage ? start.error : start.folder, c.folderOrError);
}

// The rows show these rules. A trailing quote becomes the separator only when it is '\\'. "--"
// ends the options, so "-card" is a folder, and a lone "-" is a folder. "-V -h" gives help, and
// "--version" ignores a folder after it. The scheme is matched in any case, and "localhost" counts
// as this computer. A host such as "nas", or a broken escape like "%2", is refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartArgumentsTable,
    ::testing::Values(
        ArgumentsCase{{}, '/', Action::OpenDialog, ""},
        ArgumentsCase{{"/media/card/DCIM"}, '/', Action::OpenDialog, "/media/card/DCIM"},
        ArgumentsCase{{"file:///media/card/My%20Videos/"}, '/', Action::OpenDialog,
                      "/media/card/My Videos/"},
        ArgumentsCase{{"FILE://localhost/media/card"}, '/', Action::OpenDialog, "/media/card"},
        ArgumentsCase{{"file:///D:/DCIM/100%25"}, '\\', Action::OpenDialog, "D:\\DCIM\\100%"},
        // "E:\" on a Windows command line arrives as E:" (the backslash quotes the quote).
        ArgumentsCase{{"E:\""}, '\\', Action::OpenDialog, "E:\\"},
        ArgumentsCase{{"D:\\My Card\""}, '\\', Action::OpenDialog, "D:\\My Card\\"},
        ArgumentsCase{{"/media/odd\""}, '/', Action::OpenDialog, "/media/odd\""},
        ArgumentsCase{{"--", "-card"}, '/', Action::OpenDialog, "-card"},
        ArgumentsCase{{"-"}, '/', Action::OpenDialog, "-"},
        ArgumentsCase{{"--help"}, '/', Action::ShowHelp, ""},
        ArgumentsCase{{"-V", "-h"}, '/', Action::ShowHelp, ""},
        ArgumentsCase{{"--version", "/card"}, '/', Action::ShowVersion, ""},
        ArgumentsCase{{"--verbose"}, '/', Action::RefuseUsage, "unknown option '--verbose'"},
        ArgumentsCase{{"/a", "/b"}, '/', Action::RefuseUsage, "one folder at most"},
        ArgumentsCase{{"file://nas/share/card"}, '/', Action::RefuseUsage,
                      "'file://nas/share/card' is not a folder of this computer"},
        ArgumentsCase{{"file:///card%2"}, '/', Action::RefuseUsage,
                      "'file:///card%2' is not a folder of this computer"},
        ArgumentsCase{{""}, '/', Action::RefuseUsage, "the folder is empty"}));

// A card as the fake host holds it: folders end in the separator, files hold
// a few bytes.
struct CardCase {
  // Names the row in gtest output through PrintTo.
  const char* what;
  char separator;
  std::vector<std::string> entries;
  std::string startFolder;
  std::string fromDirectory;
  // std::nullopt means the field is expected to be left untouched, not cleared.
  std::optional<std::string> fromExtension;
  std::optional<bool> copyFromSubDirs;
};

void PrintTo(const CardCase& c, std::ostream* out) { *out << c.what; }

class StartFolderTable : public ::testing::TestWithParam<CardCase> {};

TEST_P(StartFolderTable, FillsTheSourceFieldsForTheCard) {
  const CardCase& c = GetParam();
  // Each entry ending in the separator becomes a folder, with that separator removed first. Every
  // other entry becomes a file whose content is "recording".
  vidmend::testing::FakeFileHost files(c.separator);
  for (const std::string& entry : c.entries) {
    if (entry.back() == c.separator) {
      files.AddFolder(entry.substr(0, entry.size() - 1));
    } else {
      files.AddFile(entry, "recording");
    }
  }
  const StartFields fields = FieldsForStartFolder(files, c.startFolder);
  EXPECT_EQ(fields.fromDirectory, c.fromDirectory);
  EXPECT_EQ(fields.fromExtension, c.fromExtension);
  EXPECT_EQ(fields.copyFromSubDirs, c.copyFromSubDirs);
  // Every handle FieldsForStartFolder opened on the fake host must be closed again by the time it
  // returns.
  EXPECT_EQ(files.openHandles(), 0);
}

// An SD_VIDEO layout with two PRG folders holding .MOD files (and one .MOI), plus a DCIM photo
// folder beside it.
const std::vector<std::string> kSdVideoCard = {
    "/card/", "/card/SD_VIDEO/", "/card/SD_VIDEO/MGR_INFO/", "/card/SD_VIDEO/PRG001/",
    "/card/SD_VIDEO/PRG001/MOV001.MOD", "/card/SD_VIDEO/PRG001/MOV001.MOI",
    "/card/SD_VIDEO/PRG002/", "/card/SD_VIDEO/PRG002/MOV002.MOD", "/card/DCIM/",
    "/card/DCIM/100CDPFQ/", "/card/DCIM/100CDPFQ/IMGA0001.JPG"};

// Takes the list by value, so kSdVideoCard itself is never changed by the rows built from it.
std::vector<std::string> With(std::vector<std::string> entries,
                              const std::vector<std::string>& more) {
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

// In "mostly mpg", three .MPG files outnumber the two .MOD files, so "mpg" is chosen. SD_VIDEO
// rows expect copying from subfolders, and AVCHD rows expect the STREAM folder without it. An
// SD_VIDEO holding only MGR_INFO still counts as a layout with no extension, but an empty SD_VIDEO
// or BDMV does not.
INSTANTIATE_TEST_SUITE_P(
    Cards, StartFolderTable,
    ::testing::Values(
        CardCase{"SD-Video card with photos beside", '/', kSdVideoCard, "/card", "/card/SD_VIDEO",
                 "MOD", true},
        CardCase{"root given with its separator", '/', kSdVideoCard, "/card/", "/card/SD_VIDEO",
                 "MOD", true},
        CardCase{"a lower-case FAT mount with TOD recordings", '/',
                 {"/card/", "/card/sd_video/", "/card/sd_video/prg001/",
                  "/card/sd_video/prg001/mov001.tod", "/card/sd_video/prg001/mov002.tod"},
                 "/card", "/card/sd_video", "TOD", true},
        CardCase{"mostly mpg", '/',
                 With(kSdVideoCard, {"/card/SD_VIDEO/PRG002/MOV003.MPG",
                                     "/card/SD_VIDEO/PRG002/MOV004.MPG",
                                     "/card/SD_VIDEO/PRG002/MOV005.MPG"}),
                 "/card", "/card/SD_VIDEO", "mpg", true},
        CardCase{"EXTMOV recordings beside SD_VIDEO: the whole card", '/',
                 With(kSdVideoCard, {"/card/EXTMOV/", "/card/EXTMOV/MOV_0001.MOD"}), "/card",
                 "/card", "MOD", true},
        CardCase{"SD_VIDEO without recordings yet", '/',
                 {"/card/", "/card/SD_VIDEO/", "/card/SD_VIDEO/MGR_INFO/"}, "/card",
                 "/card/SD_VIDEO", std::nullopt, true},
        CardCase{"AVCHD card with photos beside", '/',
                 {"/card/", "/card/PRIVATE/", "/card/PRIVATE/AVCHD/", "/card/PRIVATE/AVCHD/BDMV/",
                  "/card/PRIVATE/AVCHD/BDMV/INDEX.BDM", "/card/PRIVATE/AVCHD/BDMV/STREAM/",
                  "/card/PRIVATE/AVCHD/BDMV/STREAM/00000.MTS", "/card/DCIM/",
                  "/card/DCIM/100CANON/", "/card/DCIM/100CANON/IMG_0001.JPG"},
                 "/card", "/card/PRIVATE/AVCHD/BDMV/STREAM", "MTS", false},
        CardCase{"AVCHD without PRIVATE", '/',
                 {"/card/", "/card/AVCHD/", "/card/AVCHD/BDMV/", "/card/AVCHD/BDMV/STREAM/",
                  "/card/AVCHD/BDMV/STREAM/00001.MTS"},
                 "/card", "/card/AVCHD/BDMV/STREAM", "MTS", false},
        CardCase{"AVCHD recordings win over an SD_VIDEO without any", '/',
                 {"/card/", "/card/SD_VIDEO/", "/card/SD_VIDEO/MGR_INFO/", "/card/AVCHD/",
                  "/card/AVCHD/BDMV/", "/card/AVCHD/BDMV/STREAM/",
                  "/card/AVCHD/BDMV/STREAM/00001.MTS"},
                 "/card", "/card/AVCHD/BDMV/STREAM", "MTS", false},
        CardCase{"SD_VIDEO recordings win over an AVCHD folder without any", '/',
                 With(kSdVideoCard, {"/card/PRIVATE/", "/card/PRIVATE/AVCHD/",
                                     "/card/PRIVATE/AVCHD/BDMV/",
                                     "/card/PRIVATE/AVCHD/BDMV/INDEX.BDM"}),
                 "/card", "/card/SD_VIDEO", "MOD", true},
        CardCase{"drive root on Windows", '\\',
                 {"E:\\", "E:\\SD_VIDEO\\", "E:\\SD_VIDEO\\PRG001\\",
                  "E:\\SD_VIDEO\\PRG001\\MOV001.MOD", "E:\\EXTMOV\\",
                  "E:\\EXTMOV\\MOV_0001.MOD"},
                 "E:\\", "E:\\", "MOD", true},
        // No card layout: the folder as given, the other fields untouched.
        CardCase{"an empty SD_VIDEO", '/', {"/card/", "/card/SD_VIDEO/", "/card/DCIM/"}, "/card",
                 "/card", std::nullopt, std::nullopt},
        CardCase{"an empty BDMV", '/',
                 {"/card/", "/card/PRIVATE/", "/card/PRIVATE/AVCHD/", "/card/PRIVATE/AVCHD/BDMV/"},
                 "/card", "/card", std::nullopt, std::nullopt},
        CardCase{"a file named SD_VIDEO", '/', {"/card/", "/card/SD_VIDEO"}, "/card", "/card",
                 std::nullopt, std::nullopt},
        CardCase{"the SD_VIDEO folder itself", '/', kSdVideoCard, "/card/SD_VIDEO",
                 "/card/SD_VIDEO", std::nullopt, std::nullopt},
        CardCase{"a folder of videos", '/', {"/videos/", "/videos/20090627-093350.mpg"},
                 "/videos", "/videos", std::nullopt, std::nullopt},
        CardCase{"a folder that is not there", '/', kSdVideoCard, "/gone", "/gone", std::nullopt,
                 std::nullopt}));

// The expected shares equal done × 100 / total with fractions dropped: 1999/2000 gives 99, and 0
// of 0 bytes gives 0. When file exceeds files, the count is raised to match and the share stops at
// 100.
TEST(ProgressTitle, ShowsFileCountAndShareOfBytes) {
  struct Row {
    std::uint64_t file, files, done, total;
    const char* title;
  };
  const Row rows[] = {
      {3, 12, 42, 100, "3 of 12 \u00b7 42 % \u2014 Vidmend"},
      {1, 1, 0, 0, "1 of 1 \u00b7 0 % \u2014 Vidmend"},
      {12, 12, 100, 100, "12 of 12 \u00b7 100 % \u2014 Vidmend"},
      // More met than planned (a file added during the pass): never "13 of 12".
      {13, 12, 130, 100, "13 of 13 \u00b7 100 % \u2014 Vidmend"},
      // Large cards: no overflow in the share.
      {2, 5, 3000000000000ull, 6000000000000ull, "2 of 5 \u00b7 50 % \u2014 Vidmend"},
      {1, 2, 1999, 2000, "1 of 2 \u00b7 99 % \u2014 Vidmend"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ProgressTitle(row.file, row.files, row.done, row.total, "Vidmend"), row.title);
  }
}

}  // namespace
