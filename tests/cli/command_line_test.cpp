// ParseCommandLine: what each form of the arguments turns into, and which
// forms are refused.
#include "command_line.h"

#include "check_repair_line.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace vidmend::cli {
namespace {

// A case that parses: expect edits the defaults of "SRC DST" instead of spelling out every field,
// so each case shows only what its arguments change.
struct GoodCase {
  const char* name;
  std::vector<std::string> arguments;
  // Changes the line expected for "SRC DST" into the one these arguments give.
  std::function<void(CommandLine&)> expect;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* out) { *out << c.name; }

// What "vidmend-cli SRC DST" means.
CommandLine Defaults() {
  // dateFormat is set even though date folders are off; ExpectSameLine ignores the layout in that
  // state.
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

// Field by field, so a failure names the one field that differs; only the fields listed here are
// checked.
void ExpectSameLine(const CommandLine& expected, const CommandLine& actual) {
  const CopyOptions& e = expected.options;
  const CopyOptions& a = actual.options;
  EXPECT_EQ(e.fromDirectory, a.fromDirectory);
  EXPECT_EQ(e.toDirectory, a.toDirectory);
  EXPECT_EQ(e.fromExtension, a.fromExtension);
  EXPECT_EQ(e.toExtension, a.toExtension);
  EXPECT_EQ(e.createSubDirs, a.createSubDirs);
  EXPECT_EQ(e.copyFromSubDirs, a.copyFromSubDirs);
  // The layout matters only with date folders on; with createSubDirs false both sides compare as
  // 0, so any layout the parser leaves there passes.
  EXPECT_EQ(e.createSubDirs ? e.dateFormat : 0, a.createSubDirs ? a.dateFormat : 0);
  EXPECT_EQ(e.overwrite, a.overwrite);
  EXPECT_EQ(expected.onErrorGiven, actual.onErrorGiven);
  // onError is compared only when the option was given, since these cases fix no value for it
  // otherwise.
  if (expected.onErrorGiven) {
    EXPECT_EQ(expected.onError, actual.onError);
  }
  EXPECT_EQ(expected.dryRun, actual.dryRun);
  EXPECT_EQ(expected.quiet, actual.quiet);
  EXPECT_EQ(expected.help, actual.help);
  EXPECT_EQ(expected.progress, actual.progress);
  EXPECT_EQ(expected.version, actual.version);
}

class GoodArgumentsTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodArgumentsTest, GiveTheExpectedLine) {
  const GoodCase& c = GetParam();
  const ParseResult result = ParseCommandLine(c.arguments);
  // ASSERT rather than EXPECT: a refused parse has no line worth comparing, so the case stops
  // here.
  ASSERT_EQ(result.error, "");
  CommandLine expected = Defaults();
  c.expect(expected);
  ExpectSameLine(expected, result.commandLine);
}

// The last argument names each test after its case, so the names must stay unique and hold only
// letters, digits and underscores, as gtest requires of parameter names.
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
                   // The source extension sets the target extension only when -t is not given,
                   // whichever comes first: here -t came before --extension and keeps mpeg.
                   l.options.fromExtension = "MOD";
                   l.options.toExtension = "mpeg";
                 }},
        GoodCase{"leading_dots_stripped",
                 {"--extension=.m2ts", "-t.mpg", "SRC", "DST"},
                 [](CommandLine& l) {
                   // The leading dot is stripped in both forms, the long option with '=' and the
                   // short option with its value attached: ".m2ts" becomes "m2ts", "-t.mpg" gives
                   // "mpg".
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
                   // Layouts can be named; dd-mm-yyyy maps to kDateDayMonthYear, the same layout
                   // that the number 2 gives in the -rnd2 and --date=2 cases.
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                 }},
        GoodCase{"date_folders_numbered_layout",
                 {"--date-folders=3", "SRC", "DST"},
                 [](CommandLine& l) {
                   // A number picks a layout too: 3 maps to kDateMonthDayYear, as the layout name
                   // mm-dd-yyyy does.
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateMonthDayYear;
                 }},
        GoodCase{"date_folders_short_attached_layout",
                 {"-dyyyymmdd", "SRC", "DST"},
                 [](CommandLine& l) {
                   // Everything after d in a short option is its layout, here yyyymmdd, which maps
                   // to kDateCompact.
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateCompact;
                 }},
        // A layout by name in the next word is the option's value; a folder
        // named like no layout stays a folder.
        GoodCase{"date_folders_short_separate_layout",
                 {"-d", "dd-mm-yyyy", "SRC", "DST"},
                 [](CommandLine& l) {
                   // The next word is taken as the layout only when it names one; a lone digit
                   // there is refused with a hint instead, and a word that names no layout stays a
                   // folder, as the yyyy case shows.
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                 }},
        GoodCase{"date_folders_long_separate_layout",
                 {"--date-folders", "yyyymmdd", "SRC", "DST"},
                 [](CommandLine& l) {
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateCompact;
                 }},
        GoodCase{"date_folders_in_a_cluster_then_a_layout",
                 {"-rd", "mm-dd-yyyy", "SRC", "DST"},
                 [](CommandLine& l) {
                   // d may end a cluster and still take the following layout name: -rd turns on
                   // recursion and date folders, then mm-dd-yyyy becomes the layout.
                   l.options.copyFromSubDirs = l.options.createSubDirs = true;
                   l.options.dateFormat = kDateMonthDayYear;
                 }},
        GoodCase{"date_folders_then_a_folder",
                 {"-d", "yyyy", "DST"},
                 [](CommandLine& l) {
                   // yyyy names no layout, so -d keeps the default layout and yyyy becomes the
                   // source folder, leaving DST as the target.
                   l.options.createSubDirs = true;
                   l.options.fromDirectory = "yyyy";
                 }},
        GoodCase{"combined_flags",
                 {"-rf", "SRC", "DST"},
                 [](CommandLine& l) { l.options.copyFromSubDirs = l.options.overwrite = true; }},
        GoodCase{"combined_flags_ending_in_date_layout",
                 {"-rnd2", "SRC", "DST"},
                 [](CommandLine& l) {
                   // In -rnd2 the letters r and n are flags (n is a dry run) and d takes the 2
                   // attached after it as layout 2.
                   l.options.copyFromSubDirs = l.dryRun = l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                 }},
        GoodCase{"long_flags",
                 {"--recursive", "--overwrite", "--dry-run", "--quiet", "SRC", "DST"},
                 [](CommandLine& l) {
                   // dryRun and quiet sit on the command line itself, not on the copy options.
                   l.options.copyFromSubDirs = l.options.overwrite = true;
                   l.dryRun = l.quiet = true;
                 }},
        GoodCase{"on_error_attached",
                 {"--on-error=ignore", "SRC", "DST"},
                 [](CommandLine& l) {
                   // onErrorGiven is set alongside onError, since ExpectSameLine compares onError
                   // only when it was given.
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
                   // Options are read after the folders as well as before them.
                   l.onErrorGiven = true;
                   l.onError = OnError::Abort;
                 }},
        GoodCase{"double_dash_ends_options",
                 {"-f", "--", "-r", "--quiet"},
                 [](CommandLine& l) {
                   // -f before "--" still counts; every word after it is a folder, even one that
                   // looks like an option.
                   l.options.overwrite = true;
                   l.options.fromDirectory = "-r";
                   l.options.toDirectory = "--quiet";
                 }},
        GoodCase{"long_options_by_unambiguous_prefix",
                 {"--recur", "--date=2", "--over", "--on-e=ignore", "--no-prog", "SRC", "DST"},
                 [](CommandLine& l) {
                   // Each prefix here matches one long option only: --recur, --date with its value
                   // 2, --over, --on-e with its value, and --no-prog, which hides the progress
                   // line.
                   l.options.copyFromSubDirs = l.options.createSubDirs = true;
                   l.options.dateFormat = kDateDayMonthYear;
                   l.options.overwrite = true;
                   l.onErrorGiven = true;
                   l.onError = OnError::Ignore;
                   l.progress = Progress::Hidden;
                 }},
        GoodCase{"flag_repeated",
                 {"-r", "SRC", "-r", "DST", "--recursive"},
                 [](CommandLine& l) { l.options.copyFromSubDirs = true; }},
        GoodCase{"date_folders_repeated_without_layout",
                 {"-d", "-d3", "SRC", "DST"},
                 [](CommandLine& l) {
                   // A -d without a layout followed by -d3 is accepted and ends with layout 3,
                   // whereas --extension or --on-error given twice is refused.
                   l.options.createSubDirs = true;
                   l.options.dateFormat = kDateMonthDayYear;
                 }},
        GoodCase{"single_dash_is_a_folder",
                 {"-", "DST"},
                 [](CommandLine& l) { l.options.fromDirectory = "-"; }}),
    [](const ::testing::TestParamInfo<GoodCase>& info) { return info.param.name; });

TEST(CommandLineTest, HelpAndVersionNeedNoFolders) {
  // None of these needs folders; the parse must succeed with the lone option.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--help"}, {"-V"}, {"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    const ParseResult result = ParseCommandLine(arguments);
    EXPECT_EQ(result.error, "");
    // Help and version share one check, so this test does not tell which of the two flags each
    // option set.
    EXPECT_TRUE(result.commandLine.help || result.commandLine.version);
  }
}

// A refused form and a piece of its message; the case passes when that piece appears anywhere in
// the error.
struct BadCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* errorMentions;  // a part of the message that points at the fault
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << c.name; }

class BadArgumentsTest : public ::testing::TestWithParam<BadCase> {};

// Only the message is checked; the rest of the parse result is not compared for refused forms.
TEST_P(BadArgumentsTest, AreRefusedWithAMessage) {
  const BadCase& c = GetParam();
  const ParseResult result = ParseCommandLine(c.arguments);
  EXPECT_NE(result.error.find(c.errorMentions), std::string::npos)
      << "message: '" << result.error << "'";
}

// Some cases hold full messages, such as the unknown layout number and the ambiguous prefixes, so
// they tie the test to the exact wording; the rest hold only a fragment. The checksum list named
// SRC/a.MPG is refused as ending in .mpg, so that check matches the source extension whatever its
// case, and the list named like a copy is checked against the target extension mts.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadArgumentsTest,
    ::testing::Values(
        BadCase{"no_folders", {}, "folder"},
        BadCase{"only_a_source", {"SRC"}, "folder"},
        BadCase{"flags_but_no_folders", {"-r", "-f"}, "folder"},
        BadCase{"three_folders", {"SRC", "DST", "MORE"}, "MORE"},
        BadCase{"separate_layout_digit", {"-d", "2", "SRC", "DST"}, "-d2 or --date-folders=2"},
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
        BadCase{"bad_layout_number", {"--date-folders=5", "SRC", "DST"},
                "unknown date-folder layout '5': use yyyy-mm-dd, dd-mm-yyyy, mm-dd-yyyy, "
                "yyyymmdd or 1-4"},
        BadCase{"zero_layout", {"-d0", "SRC", "DST"}, "0"},
        BadCase{"empty_layout", {"--date-folders=", "SRC", "DST"}, "layout"},
        BadCase{"bad_on_error", {"--on-error=retry", "SRC", "DST"}, "retry"},
        BadCase{"on_error_without_value", {"SRC", "DST", "--on-error"}, "--on-error"},
        BadCase{"extension_without_value", {"SRC", "DST", "-e"}, "-e"},
        BadCase{"empty_extension", {"-e", "", "SRC", "DST"}, "extension"},
        BadCase{"extension_only_a_dot", {"--extension=.", "SRC", "DST"}, "extension"},
        BadCase{"flag_with_value", {"--recursive=yes", "SRC", "DST"},
                "option --recursive (-r) takes no value"},
        BadCase{"long_only_flag_with_value", {"--verify=yes", "SRC", "DST"},
                "option --verify takes no value"},
        BadCase{"long_option_without_value", {"SRC", "DST", "--checksums"},
                "option --checksums needs a value"},
        BadCase{"ambiguous_prefix", {"--re", "SRC", "DST"},
                "option --re is ambiguous: --recursive or --repair"},
        BadCase{"ambiguous_prefix_with_value", {"--ch=x", "SRC", "DST"},
                "option --ch is ambiguous: --checksums or --check"},
        BadCase{"unknown_long_option_with_value", {"--colour=never", "SRC", "DST"},
                "unknown option --colour"},
        BadCase{"json_without_check", {"--json", "SRC", "DST"},
                "--json goes with --check or --repair"},
        // An equals sign after a short option is part of its value.
        BadCase{"short_extension_with_equals", {"-e=mpg", "SRC", "DST"},
                "begins with '=': write -e mpg or --extension=mpg"},
        BadCase{"short_target_extension_with_equals", {"-t=mts", "SRC", "DST"},
                "write -t mts or --target-extension=mts"},
        BadCase{"short_layout_with_equals", {"-d=2", "SRC", "DST"},
                "write -d2 or --date-folders=2"},
        BadCase{"extension_given_twice", {"-e", "mpg", "SRC", "DST", "--ext=MOD"},
                "option --extension (-e) is given twice"},
        BadCase{"target_extension_given_twice", {"-tmts", "-t", "mpg", "SRC", "DST"},
                "option --target-extension (-t) is given twice"},
        BadCase{"on_error_given_twice", {"--on-error=ask", "--on-error=ignore", "SRC", "DST"},
                "option --on-error is given twice"},
        // Windows drops the dots and spaces that end a name.
        BadCase{"target_extension_of_dots", {"-t", "..", "SRC", "DST"}, "ends in a dot or a space"},
        BadCase{"target_extension_of_a_space", {"-t", " ", "SRC", "DST"},
                "ends in a dot or a space"},
        BadCase{"target_extension_ending_in_a_dot", {"--target-extension=mpg.", "SRC", "DST"},
                "'mpg.' ends in a dot or a space"},
        BadCase{"extension_ending_in_a_space_as_the_copies", {"-e", "mpg ", "SRC", "DST"},
                "the extension of the copies 'mpg ' ends in a dot or a space"},
        // Appending to such a file would change a source recording or a copy.
        BadCase{"checksum_list_named_as_a_recording", {"--checksums", "SRC/a.MPG", "SRC", "DST"},
                "ends in .mpg"},
        BadCase{"checksum_list_named_as_a_copy",
                {"-t", "mts", "--checksums=DST/20090627-093350.mts", "SRC", "DST"},
                "ends in .mts"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

// --check and --repair read their options from the same table, prefixes
// included; the options of a copy are refused by name.
TEST(CheckRepairLineTest, ReadsItsOwnOptionsByAnyUnambiguousPrefix) {
  // --rep is a prefix of --repair, -rn gives recursion and a dry run, --ext=.MOD loses its dot and
  // --js is a prefix of --json.
  const Arguments arguments = ReadArguments({"--rep", "-rn", "--ext=.MOD", "--js", "a", "b"});
  ASSERT_TRUE(IsCheckOrRepair(arguments));
  const CheckRepairParse parsed = ParseCheckRepairLine(arguments);
  ASSERT_EQ(parsed.error, "");
  // With -n a repair writes nothing, so the request runs in Check mode while dryRun stays set.
  EXPECT_EQ(parsed.line.request.mode, RepairMode::Check);  // -n: nothing written
  EXPECT_TRUE(parsed.line.dryRun);
  EXPECT_TRUE(parsed.line.json);
  EXPECT_TRUE(parsed.line.request.recursive);
  EXPECT_EQ(parsed.line.request.extension, "MOD");
  // The words that are not options become the paths, in the order given.
  EXPECT_EQ(parsed.line.request.paths, (std::vector<std::string>{"a", "b"}));
  // After "--", --check is a path, so the line is read as a copy, not as a check or a repair.
  EXPECT_FALSE(IsCheckOrRepair(ReadArguments({"--", "--check", "b"})));
}

// Each pair is a check line and a piece of the message that refuses it.
TEST(CheckRepairLineTest, RefusesWhatDoesNotGoWithIt) {
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"--check", "-t", "mts", "a"}, "option --target-extension (-t) does not go with --check"},
      {{"--check", "--verify", "a"}, "option --verify does not go with --check"},
      {{"--check", "--repair", "a"}, "--check and --repair go alone"},
      {{"--check", "-n", "a"}, "--dry-run (-n) goes with --repair"},
      {{"--check", "-e=mpg", "a"}, "write -e mpg or --extension=mpg"},
      {{"--check", "-e", "mpg", "-e", "mod", "a"}, "--extension (-e) is given twice"},
      {{"--check", "-e"}, "option --extension (-e) needs a value"},
      {{"--check"}, "a file or folder to examine is needed"},
  };
  for (const auto& [arguments, errorMentions] : cases) {
    // The trace shows the last argument, which for the bare --check case is the option itself.
    SCOPED_TRACE(arguments.back());
    const Arguments read = ReadArguments(arguments);
    ASSERT_TRUE(IsCheckOrRepair(read));
    // Only the error is checked; IsCheckOrRepair must accept each line first, so the refusal comes
    // from ParseCheckRepairLine and not from the copy parser.
    const std::string error = ParseCheckRepairLine(read).error;
    EXPECT_NE(error.find(errorMentions), std::string::npos) << "message: '" << error << "'";
  }
}

}  // namespace
}  // namespace vidmend::cli
