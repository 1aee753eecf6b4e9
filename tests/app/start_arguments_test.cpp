// What the dialog program makes of its command line, and the title that
// shows a pass's progress.
#include <gtest/gtest.h>

#include "progress_title.h"
#include "start_arguments.h"

namespace {

using Action = StartArguments::Action;

struct ArgumentsCase {
  std::vector<std::string> arguments;
  char separator;
  Action action;
  std::string folderOrError;
};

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

INSTANTIATE_TEST_SUITE_P(
    CommandLines, StartArgumentsTable,
    ::testing::Values(
        ArgumentsCase{{}, '/', Action::OpenDialog, ""},
        ArgumentsCase{{"/media/card/DCIM"}, '/', Action::OpenDialog, "/media/card/DCIM"},
        ArgumentsCase{{"file:///media/card/My%20Videos/"}, '/', Action::OpenDialog,
                      "/media/card/My Videos/"},
        ArgumentsCase{{"FILE://localhost/media/card"}, '/', Action::OpenDialog, "/media/card"},
        ArgumentsCase{{"file:///D:/DCIM/100%25"}, '\\', Action::OpenDialog, "D:\\DCIM\\100%"},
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
