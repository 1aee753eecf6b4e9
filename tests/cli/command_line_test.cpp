// ParseCommandLine: what each form of the arguments turns into, and which
// forms are refused.
#include "command_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace vidmend::cli {
namespace {

struct GoodCase {
  const char* name;
  std::vector<std::string> arguments;
  // Changes the line expected for "SRC DST" into the one these arguments give.
  std::function<void(CommandLine&)> expect;
};

void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

// What "vidmend-cli SRC DST" means.
CommandLine Defaults() {
  CommandLine line;
  line.options.fromDirectory = "SRC";
  line.options.toDirectory = "DST";
  line.options.fromExtension = "mpg";
  line.options.toExtension = "mpg";
  line.options.createSubDirs = false;
  line.options.copyFromSubDirs = false;
  line.options.dateFormat = kDateYearMonthDay;
  line.options.overwrite = false;
  line.onErrorGiven = false;
  return line;
}

void ExpectSameLine(const CommandLine& expected, const CommandLine& actual) {
  const CopyOptions& e = expected.options;
  const CopyOptions& a = actual.options;
  EXPECT_EQ(e.fromDirectory, a.fromDirectory);
  EXPECT_EQ(e.toDirectory, a.toDirectory);
  EXPECT_EQ(e.fromExtension, a.fromExtension);
  EXPECT_EQ(e.toExtension, a.toExtension);
  EXPECT_EQ(e.createSubDirs, a.createSubDirs);
  EXPECT_EQ(e.copyFromSubDirs, a.copyFromSubDirs);
  EXPECT_EQ(e.createSubDirs ? e.dateFormat : 0, a.createSubDirs ? a.dateFormat : 0);
  EXPECT_EQ(e.overwrite, a.overwrite);
  EXPECT_EQ(expected.onErrorGiven, actual.onErrorGiven);
  if (expected.onErrorGiven) {
    EXPECT_EQ(expected.onError, actual.onError);
  }
  EXPECT_EQ(expected.dryRun, actual.dryRun);
  EXPECT_EQ(expected.quiet, actual.quiet);
  EXPECT_EQ(expected.help, actual.help);
  EXPECT_EQ(expected.version, actual.version);
}

class GoodArgumentsTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodArgumentsTest, GiveTheExpectedLine) {
  const GoodCase& c = GetParam();
  const ParseResult result = ParseCommandLine(c.arguments);
  ASSERT_EQ(result.error, "");
  CommandLine expected = Defaults();
  c.expect(expected);
  ExpectSameLine(expected, result.commandLine);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, GoodArgumentsTest,
    ::testing::Values(
        GoodCase{"defaults", {"SRC", "DST"}, [](CommandLine&) {}},
        GoodCase{"target_extension_follows_extension",
                 {"-e", "MOD", "SRC", "DST"},
                 [](CommandLine& l) { l.options.fromExtension = l.options.toExtension = "MOD"; }},
        GoodCase{"extension_given_after_target_extension",
                 {"-t", "mpeg", "--extension", "MOD", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.fromExtension = "MOD";
                   l.options.toExtension = "mpeg";
                 }},
        GoodCase{"leading_dots_stripped",
                 {"--extension=.m2ts", "-t.mpg", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.fromExtension = "m2ts";
                   l.options.toExtension = "mpg";
                 }},
        GoodCase{"attached_short_value",
                 {"-tmpeg", "SRC", "DST"},
                 [](CommandLine& l) { l.options.toExtension = "mpeg"; }},
        GoodCase{"date_folders_default_layout",
                 {"-d", "SRC", "DST"},
                 [](CommandLine& l) { l.options.createSubDirs = true; }},
        GoodCase{"date_folders_long_default_layout",
                 {"SRC", "--date-folders", "DST"},
                 [](CommandLine& l) { l.options.createSubDirs = true; }},
        GoodCase{"date_folders_named_layout",
                 {"--date-folders=dd-mm-yyyy", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                 }},
        GoodCase{"date_folders_numbered_layout",
                 {"--date-folders=3", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateMonthDayYear;
                 }},
        GoodCase{"date_folders_short_attached_layout",
                 {"-dyyyymmdd", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateCompact;
                 }},
        GoodCase{"combined_flags",
                 {"-rf", "SRC", "DST"},
                 [](CommandLine& l) { l.options.copyFromSubDirs = l.options.overwrite = true; }},
        GoodCase{"combined_flags_ending_in_date_layout",
                 {"-rnd2", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.copyFromSubDirs = l.dryRun = l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                 }},
        GoodCase{"long_flags",
                 {"--recursive", "--overwrite", "--dry-run", "--quiet", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.copyFromSubDirs = l.options.overwrite = true;
                   l.dryRun = l.quiet = true;
                 }},
        GoodCase{"on_error_attached",
                 {"--on-error=ignore", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.onErrorGiven = true;
                   l.onError = OnError::Ignore;
                 }},
        GoodCase{"on_error_separate",
                 {"--on-error", "ask", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.onErrorGiven = true;
                   l.onError = OnError::Ask;
                 }},
        GoodCase{"on_error_abort",
                 {"SRC", "DST", "--on-error=abort"},
                 [](CommandLine& l) {
                   l.onErrorGiven = true;
                   l.onError = OnError::Abort;
                 }},
        GoodCase{"double_dash_ends_options",
                 {"-f", "--", "-r", "--quiet"},
                 [](CommandLine& l) {
                   l.options.overwrite = true;
                   l.options.fromDirectory = "-r";
                   l.options.toDirectory = "--quiet";
                 }},
        GoodCase{"single_dash_is_a_folder",
                 {"-", "DST"},
                 [](CommandLine& l) { l.options.fromDirectory = "-"; }}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

TEST(CommandLineTest, HelpAndVersionNeedNoFolders) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--help"}, {"-V"}, {"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    const ParseResult result = ParseCommandLine(arguments);
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(result.commandLine.help || result.commandLine.version);
  }
}

struct BadCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* errorMentions;  // a part of the message that points at the fault
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadArgumentsTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadArgumentsTest, AreRefusedWithAMessage) {
  const BadCase& c = GetParam();
  const ParseResult result = ParseCommandLine(c.arguments);
  EXPECT_NE(result.error.find(c.errorMentions), std::string::npos)
      << "message: '" << result.error << "'";
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadArgumentsTest,
    ::testing::Values(
        BadCase{"no_folders", {}, "folder"},
        BadCase{"only_a_source", {"SRC"}, "folder"},
        BadCase{"flags_but_no_folders", {"-r", "-f"}, "folder"},
        BadCase{"three_folders", {"SRC", "DST", "MORE"}, "MORE"},
        BadCase{"separate_layout_name", {"-d", "dd-mm-yyyy", "SRC", "DST"},
                "attaches with '=': --date-folders=dd-mm-yyyy"},
        BadCase{"separate_layout_digit", {"-d", "2", "SRC", "DST"}, "--date-folders=2 or -d2"},
        BadCase{"empty_target_extension", {"-t", "", "SRC", "DST"}, "copies is empty"},
        BadCase{"target_extension_leaving_the_folder", {"-t", "x/../../gone", "SRC", "DST"},
                "separator"},
        BadCase{"source_extension_as_target_with_separator", {"-e", "a/b", "SRC", "DST"},
                "separator"},
        BadCase{"source_extension_with_star", {"-e", "*", "SRC", "DST"}, "wildcard"},
        BadCase{"source_extension_with_question_mark", {"--extension=m?g", "SRC", "DST"},
                "wildcard"},
        BadCase{"target_extension_with_star", {"-t", "mp*", "SRC", "DST"}, "wildcard"},
        BadCase{"target_extension_with_line_break", {"-t", "m\npg", "SRC", "DST"},
                "control character"},
        BadCase{"source_extension_with_escape", {"-e", "mpg\x1b", "SRC", "DST"},
                "control character"},
        BadCase{"empty_folder", {"", "DST"}, "empty"},
        BadCase{"unknown_short_option", {"-x", "SRC", "DST"}, "-x"},
        BadCase{"unknown_short_option_in_group", {"-rfz", "SRC", "DST"}, "-z"},
        BadCase{"unknown_long_option", {"--frobnicate", "SRC", "DST"}, "--frobnicate"},
        BadCase{"bad_layout_name", {"--date-folders=yyyy-dd-mm", "SRC", "DST"}, "yyyy-dd-mm"},
        BadCase{"bad_layout_number", {"--date-folders=5", "SRC", "DST"}, "5"},
        BadCase{"zero_layout", {"-d0", "SRC", "DST"}, "0"},
        BadCase{"empty_layout", {"--date-folders=", "SRC", "DST"}, "layout"},
        BadCase{"bad_on_error", {"--on-error=retry", "SRC", "DST"}, "retry"},
        BadCase{"on_error_without_value", {"SRC", "DST", "--on-error"}, "--on-error"},
        BadCase{"extension_without_value", {"SRC", "DST", "-e"}, "-e"},
        BadCase{"empty_extension", {"-e", "", "SRC", "DST"}, "extension"},
        BadCase{"extension_only_a_dot", {"--extension=.", "SRC", "DST"}, "extension"},
        BadCase{"flag_with_value", {"--recursive=yes", "SRC", "DST"}, "--recursive"},
        // Appending to such a file would change a source recording or a copy.
        BadCase{"checksum_list_named_as_a_recording", {"--checksums", "SRC/a.MPG", "SRC", "DST"},
                "ends in .mpg"},
        BadCase{"checksum_list_named_as_a_copy",
                {"-t", "mts", "--checksums=DST/20090627-093350.mts", "SRC", "DST"},
                "ends in .mts"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vidmend::cli
