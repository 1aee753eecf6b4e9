// vidmend-cli run on real folders: what it copies where, with which bytes and
// times, and what it refuses before copying anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "cli_run_fixture.h"
#include "movie_sidecar_bytes.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

using Tree = std::vector<std::string>;

// One copy a run must make: where it lies below the target, which recording's corrected bytes it
// must hold, and the modification time it must carry.
struct ExpectedCopy {
  std::string path;  // below the target folder
  Recording recording;
  std::time_t recordedAt;
};

// A card with recordings at three depths, in names of any case, beside hidden
// files and folders and files of other kinds. Returns the copies that
// "-r -d" must make.
std::vector<ExpectedCopy> WriteCard(const std::string& card) {
  // The three recordings differ by the argument given, so each copy can be told apart by its
  // bytes.
  const Recording a = LongRecording();
  const Recording b = NarrowRecording(0x23);
  const Recording c = NarrowRecording(0x33);
  // Copies are named from the file's time. For example, bTime 2009-06-28 10:00:00 gives the folder
  // 2009-06-28 and the name 20090628-100000.mpg in the list returned below.
  const std::time_t bTime = UtcTime(2009, 6, 28, 10, 0, 0);
  const std::time_t cTime = UtcTime(2010, 1, 2, 3, 4, 5);
  WriteFile(card + "/a.mpg", a.source, RecordedAt());
  WriteFile(card + "/sub/B.MPG", b.source, bTime);
  WriteFile(card + "/sub/deeper/c.Mpg", c.source, cTime);
  // Hidden files, and files in hidden folders, hold real recording bytes and carry later years. If
  // any of them were copied, an extra dated folder would appear in the target.
  WriteFile(card + "/.x.mpg", b.source, UtcTime(2011, 1, 1, 0, 0, 0));
  WriteFile(card + "/.thumbs/d.mpg", b.source, UtcTime(2012, 1, 1, 0, 0, 0));
  WriteFile(card + "/sub/.e.MPG", b.source, UtcTime(2013, 1, 1, 0, 0, 0));
  // Only names that end in the extension count. f.mpg.txt holds a real recording and is left out
  // by its name alone.
  WriteFile(card + "/sub/notes.txt", "not a recording", UtcTime(2014, 1, 1, 0, 0, 0));
  WriteFile(card + "/sub/f.mpg.txt", b.source, UtcTime(2015, 1, 1, 0, 0, 0));
  // The order is a, b, c, so callers use copies[0] for the top-level a.mpg.
  return {{"2009-06-27/20090627-093350.mpg", a, RecordedAt()},
          {"2009-06-28/20090628-100000.mpg", b, bTime},
          {"2010-01-02/20100102-030405.mpg", c, cTime}};
}

// The lines of text that contain needle.
std::vector<std::string> LinesWith(const std::string& text, const std::string& needle) {
  // Splits on '\n'. A last line without a newline is still checked, and a trailing newline adds no
  // empty line. Empty text gives no lines, and an empty needle matches every line. For example,
  // "x\ny" with needle "y" gives {"y"}.
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.find(needle) != std::string::npos) lines.push_back(line);
    // When end is text.size(), start moves past the end and the loop stops.
    start = end + 1;
  }
  return lines;
}

// Adds nothing of its own. source, target, scratch, Run and the file helpers come from CliRunTest.
class CopyRunTest : public CliRunTest {};

TEST_F(CopyRunTest, RecursiveRunWithDateFoldersCopiesEveryRecordingOnce) {
  const std::vector<ExpectedCopy> copies = WriteCard(source);
  // Snapshot of the card, so the test can show afterwards that the run changed none of it.
  const Tree cardBefore = TreeOf(source);

  // Folders without a trailing separator: the program adds it.
  const CliResult r = Run({"-r", "-d", source, target});
  // ASSERT rather than EXPECT: if the run failed, the checks on the target below would only add
  // noise.
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);

  // TreeOf lists folders with a trailing "/", each ahead of its contents. Exactly three folders
  // and three files are expected, and nothing from hidden entries or other kinds of file.
  EXPECT_EQ(TreeOf(target), (Tree{"2009-06-27/", "2009-06-27/20090627-093350.mpg",
                                  "2009-06-28/", "2009-06-28/20090628-100000.mpg",
                                  "2010-01-02/", "2010-01-02/20100102-030405.mpg"}));
  for (const ExpectedCopy& copy : copies) {
    SCOPED_TRACE(copy.path);
    const std::string path = target + "/" + copy.path;
    // The copy must hold recording.copy, the corrected form, not the source bytes.
    EXPECT_TRUE(SameBytes(copy.recording.copy, ReadFile(path)));
    EXPECT_EQ(ModifiedTime(path), copy.recordedAt);
  }

  // The card is read, never changed.
  EXPECT_EQ(TreeOf(source), cardBefore);
  // The source keeps its bytes and its time, so the copy was not made by rewriting it in place.
  EXPECT_TRUE(SameBytes(copies[0].recording.source, ReadFile(source + "/a.mpg")));
  EXPECT_EQ(ModifiedTime(source + "/a.mpg"), RecordedAt());

  // One line per copy, naming source and target and counting the corrections.
  const std::vector<std::string> lines =
      LinesWith(r.out, source + "/a.mpg -> " + target + "/2009-06-27/20090627-093350.mpg");
  ASSERT_EQ(lines.size(), 1u) << Describe(r);
  EXPECT_NE(lines[0].find(std::to_string(copies[0].recording.correctedBlocks)),
            std::string::npos)
      << lines[0];
  // The sources are named as they are on the card, in their own case.
  EXPECT_EQ(LinesWith(r.out, source + "/sub/B.MPG -> ").size(), 1u) << Describe(r);
  EXPECT_EQ(LinesWith(r.out, source + "/sub/deeper/c.Mpg -> ").size(), 1u) << Describe(r);
  // Skipped hidden entries are not even mentioned in the output.
  EXPECT_EQ(LinesWith(r.out, ".x.mpg").size() + LinesWith(r.out, ".thumbs").size(), 0u);
}

TEST_F(CopyRunTest, DryRunPrintsTheTargetsAndCreatesNothing) {
  const std::vector<ExpectedCopy> copies = WriteCard(source);
  const Tree cardBefore = TreeOf(source);

  const CliResult r = Run({"--dry-run", "-r", "-d", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);

  // Not even the date folders are made.
  EXPECT_EQ(TreeOf(target), Tree{});
  EXPECT_EQ(TreeOf(source), cardBefore);
  for (const ExpectedCopy& copy : copies) {
    // Each target path the real run would write is printed.
    EXPECT_NE(r.out.find(target + "/" + copy.path), std::string::npos)
        << copy.path << "\n" << Describe(r);
  }
}

TEST_F(CopyRunTest, QuietRunCopiesAndPrintsNothing) {
  // A single recording at the top of the card and no -r, so one copy is made.
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());

  const CliResult r = Run({"-q", source, target});
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // The name comes from the recording time, with the default .mpg extension and no date folder.
  EXPECT_TRUE(Exists(target + "/20090627-093350.mpg"));
}

// trailingSeparators has a default, so most cases in the instantiation below leave it out.
struct NamingCase {
  const char* name;
  std::vector<std::string> options;
  std::string sourceName;
  std::string copyPath;  // below the target folder
  bool trailingSeparators = false;
};

// gtest uses this to show a case by its name in failure messages, instead of as raw bytes.
void PrintTo(const NamingCase& c, std::ostream* out) { *out << c.name; }

class CopyNamingTest : public CliRunTest, public ::testing::WithParamInterface<NamingCase> {};

TEST_P(CopyNamingTest, PutsTheCopyWhereTheOptionsSay) {
  const NamingCase& c = GetParam();
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/" + c.sourceName, recording.source, RecordedAt());
  // Without -r a sub-folder's recordings stay where they are.
  WriteFile(source + "/sub/" + c.sourceName, recording.source, UtcTime(2010, 5, 5, 5, 5, 5));

  // The options come first, then the source and target, each with a trailing "/" when the case
  // asks for one.
  std::vector<std::string> arguments = c.options;
  const std::string separator = c.trailingSeparators ? "/" : "";
  arguments.push_back(source + separator);
  arguments.push_back(target + separator);
  const CliResult r = Run(arguments);
  ASSERT_TRUE(r.exited && r.exitCode == 0) << Describe(r);

  // A copy in a date folder also brings the folder entry ahead of it. For example,
  // "2009-06-27/20090627-093350.mpg" has its slash at index 10, so "2009-06-27/" is put first.
  Tree expected = {c.copyPath};
  const std::size_t slash = c.copyPath.find('/');
  if (slash != std::string::npos) expected.insert(expected.begin(), c.copyPath.substr(0, slash + 1));
  EXPECT_EQ(TreeOf(target), expected);
  const std::string copy = target + "/" + c.copyPath;
  EXPECT_TRUE(SameBytes(recording.copy, ReadFile(copy)));
  EXPECT_EQ(ModifiedTime(copy), RecordedAt());
  // The source is given with the case's separator, but the printed line is expected with a single
  // "/". A trailing separator must therefore not show up doubled.
  EXPECT_NE(r.out.find(source + "/" + c.sourceName + " -> " + copy), std::string::npos)
      << Describe(r);
}

// Test names come from each case's name field, so that field may hold only letters, digits and
// underscores. Layouts are chosen by name or by number, attached to the option. In the last case,
// -e MOD matches a.mod, and the copy takes the extension in the case written on the command line.
INSTANTIATE_TEST_SUITE_P(
    CopyRun, CopyNamingTest,
    ::testing::Values(
        NamingCase{"no_date_folder", {}, "a.mpg", "20090627-093350.mpg"},
        NamingCase{"folders_ending_in_separator", {}, "a.mpg", "20090627-093350.mpg", true},
        NamingCase{"upper_case_extension", {}, "MOV001.MPG", "20090627-093350.mpg"},
        NamingCase{"date_folder_default", {"-d"}, "a.mpg", "2009-06-27/20090627-093350.mpg"},
        NamingCase{"date_folder_day_first",
                   {"--date-folders=dd-mm-yyyy"}, "a.mpg", "27-06-2009/20090627-093350.mpg"},
        NamingCase{"date_folder_month_first",
                   {"--date-folders=3"}, "a.mpg", "06-27-2009/20090627-093350.mpg"},
        NamingCase{"date_folder_compact", {"-d4"}, "a.mpg", "20090627/20090627-093350.mpg"},
        NamingCase{"target_extension", {"-t", ".mpeg"}, "a.mpg", "20090627-093350.mpeg"},
        NamingCase{"extension_carries_over", {"-e", "MOD"}, "a.mod", "20090627-093350.MOD"}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.name; });

TEST_F(CopyRunTest, CopyIntoItsOwnSourceIsRefusedEvenWithOverwrite) {
  // Target folder = source folder, and a source name the copy takes over: the
  // copy would replace its own source.
  const Recording recording = LongRecording();
  // The target folder is the source folder, and the file already bears the name its copy would
  // get.
  const std::string path = source + "/20090627-093350.mpg";
  WriteFile(path, recording.source, RecordedAt());

  // -f allows replacing files, and --on-error=ask prints the question. The run still ends with
  // status 1 and leaves the file untouched.
  const CliResult r = Run({"-f", "--on-error=ask", source, source});
  EXPECT_TRUE(r.exited && r.exitCode == 1) << Describe(r);
  EXPECT_NE(r.err.find("Failed to write file 20090627-093350.mpg"), std::string::npos)
      << Describe(r);
  EXPECT_NE(r.err.find("continuing on to the others?\nCause: the name is a source of this pass.\n"
                       "[a]bort"),
            std::string::npos)
      << Describe(r);
  EXPECT_EQ(TreeOf(source), Tree{"20090627-093350.mpg"});
  EXPECT_TRUE(SameBytes(recording.source, ReadFile(path)));
  EXPECT_EQ(ModifiedTime(path), RecordedAt());
}

// The sidecar beside a recording is read for its time: it is a source of the
// pass too, and a copy named as it is never replaces it, even with -f.
TEST_F(CopyRunTest, SidecarTheRunReadsIsNeverReplaced) {
  // With -t MOI, the copy of the .MOD recording would take the name of its own sidecar.
  const Recording recording = LongRecording();
  WriteFile(source + "/20090627-093350.MOD", recording.source, RecordedAt());
  const auto bytes = SidecarBytes({});
  const std::string sidecar(bytes.begin(), bytes.end());
  const std::string sidecarPath = source + "/20090627-093350.MOI";
  WriteFile(sidecarPath, sidecar, RecordedAt());

  const CliResult r = Run({"-f", "-e", "MOD", "-t", "MOI", "--on-error=ignore", source, source});
  // With --on-error=ignore, a failed write still ends the run with status 3, not 0.
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_NE(r.err.find("Failed to write file 20090627-093350.MOI"), std::string::npos)
      << Describe(r);
  // The sidecar keeps exactly the bytes SidecarBytes gave it.
  EXPECT_EQ(ReadFile(sidecarPath), sidecar);
  EXPECT_EQ(TreeOf(source), (Tree{"20090627-093350.MOD", "20090627-093350.MOI"}));
}

// A copy beyond the process's file size limit fails as a write, with the
// system's text, instead of ending the program by a signal.
TEST_F(CopyRunTest, CopyBeyondTheFileSizeLimitIsAFailedWrite) {
  const Recording recording = LongRecording();
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  // The limit is 256 * 1024 = 262144 bytes, and the test relies on the long recording's copy being
  // larger. RunCli is called directly so the start settings can be passed.
  const CliResult r = RunCli({"--on-error=abort", source, target}, scratch.path(),
                             CliStart{.fileSizeLimit = 256 * 1024});
  EXPECT_TRUE(r.exited && r.exitCode == 1) << Describe(r);
  EXPECT_NE(r.err.find("error code 27 (File too large)"), std::string::npos) << Describe(r);
  // Aborting reports zero files copied and leaves no partial copy in the target.
  EXPECT_NE(r.out.find("Aborted: 0 files copied"), std::string::npos) << Describe(r);
  EXPECT_EQ(TreeOf(target), Tree{});
}

struct UsageCase {
  const char* name;
  // {SRC}, {DST} and {DIR} stand for the card, the target and the scratch folder.
  std::vector<std::string> arguments;
  int exitCode;
  const char* says;  // on standard error for a refused run, on standard output otherwise
};

void PrintTo(const UsageCase& c, std::ostream* out) { *out << c.name; }

class UsageTest : public CliRunTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageTest, CopiesNothing) {
  const UsageCase& c = GetParam();
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  // Each argument has the first occurrence of each placeholder replaced. The map visits them in
  // key order, so the case "--checksums={DIR}/loop/list" becomes the scratch path followed by
  // "/loop/list".
  const std::map<std::string, std::string> placeholders = {
      {"{SRC}", source}, {"{DST}", target}, {"{DIR}", scratch.path()}};
  std::vector<std::string> arguments;
  for (std::string argument : c.arguments) {
    for (const auto& [placeholder, value] : placeholders) {
      if (const std::size_t at = argument.find(placeholder); at != std::string::npos) {
        argument.replace(at, placeholder.size(), value);
      }
    }
    arguments.push_back(argument);
  }

  // A relative link named loop that points to itself. Any path through {DIR}/loop fails with "Too
  // many levels" of links.
  ASSERT_EQ(::symlink("loop", (scratch / "loop").c_str()), 0);
  const CliResult r = Run(arguments);
  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);
  if (c.exitCode != 0) {
    EXPECT_NE(r.err.find(c.says), std::string::npos) << Describe(r);
    // A refused run writes nothing to standard output.
    EXPECT_EQ(r.out, "");
  } else {
    EXPECT_NE(r.out.find(c.says), std::string::npos) << Describe(r);
  }
  // Whatever the case, nothing is copied, the card is unchanged, and a missing folder named as an
  // argument is not created.
  EXPECT_EQ(TreeOf(target), Tree{});
  EXPECT_EQ(TreeOf(source), Tree{"a.mpg"});
  EXPECT_TRUE(SameBytes(recording.source, ReadFile(source + "/a.mpg")));
  EXPECT_FALSE(Exists(scratch / "absent"));
  // The help hint appears exactly when the status is 2, the usage errors. It is missing for the
  // system failures with status 1 and for help and version with status 0.
  EXPECT_EQ(r.err.find("Try 'vidmend-cli --help'") != std::string::npos, c.exitCode == 2)
      << Describe(r);
}

// Status 2 covers wrong usage and folders that are missing or are files. Status 1 covers what the
// system reports about a path. --help and -V end with status 0 and copy nothing, even when both
// folders are given.
INSTANTIATE_TEST_SUITE_P(
    CopyRun, UsageTest,
    ::testing::Values(
        UsageCase{"no_arguments", {}, 2, "a source and a target folder are needed"},
        UsageCase{"one_folder", {"{SRC}"}, 2, "a source and a target folder are needed"},
        UsageCase{"three_folders", {"{SRC}", "{DST}", "{DIR}"}, 2, "too many folders"},
        UsageCase{"layout_as_a_separate_word", {"-d", "2", "{SRC}", "{DST}"}, 2,
                  "attaches to its option: -d2 or --date-folders=2"},
        UsageCase{"unknown_option", {"-z", "{SRC}", "{DST}"}, 2, "-z"},
        UsageCase{"bad_layout", {"--date-folders=9", "{SRC}", "{DST}"}, 2, "layout"},
        UsageCase{"bad_on_error", {"--on-error=maybe", "{SRC}", "{DST}"}, 2, "maybe"},
        UsageCase{"target_extension_leaving_the_target", {"-t", "x/../../gone", "{SRC}", "{DST}"},
                  2, "separator"},
        UsageCase{"wildcard_extension", {"-e", "*", "{SRC}", "{DST}"}, 2, "wildcard"},
        UsageCase{"missing_source", {"{DIR}/absent", "{DST}"}, 2, "absent' does not exist"},
        UsageCase{"source_is_a_file", {"{SRC}/a.mpg", "{DST}"}, 2, "is not a folder"},
        UsageCase{"missing_target", {"-d", "{SRC}", "{DIR}/absent"}, 2, "absent' does not exist"},
        UsageCase{"target_is_a_file", {"{SRC}", "{SRC}/a.mpg"}, 2, "is not a folder"},
        UsageCase{"extension_with_equals", {"-e=mpg", "{SRC}", "{DST}"}, 2,
                  "write -e mpg or --extension=mpg"},
        // What the system cannot tell about a folder is no fault of the usage.
        UsageCase{"target_path_too_long", {"{SRC}", "{DIR}/" + std::string(300, 'x')}, 1,
                  "error code 36 (File name too long)"},
        UsageCase{"source_in_a_loop_of_links", {"{DIR}/loop/card", "{DST}"}, 1,
                  "/loop/card': error code 40 (Too many levels"},
        UsageCase{"checksum_list_in_a_loop_of_links", {"--checksums={DIR}/loop/list", "{SRC}", "{DST}"}, 1,
                  "cannot open the checksum list"},
        UsageCase{"help", {"--help", "{SRC}", "{DST}"}, 0, "Usage:"},
        UsageCase{"version", {"-V", "{SRC}", "{DST}"}, 0, "1.2.0"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vidmend::testing
