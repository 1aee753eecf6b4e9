// A copy that exists already: what each answer to the question about it, and
// each --on-error policy, makes of the run.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include <csignal>
#include <optional>
#include <sstream>
#include <utility>

#include "cli_run_fixture.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

constexpr char kPromptAboutCopy[] = "Failed to write file 20090627-093350.mpg";

// One row of the table below, checked against a single run of the program. Its exit codes are 0
// when the copy is replaced, 1 when the run aborts and 3 when the failure is ignored and the run
// goes on. A prompt is the failure put on stderr and a question is an answer being read, so with
// ignore or abort there is one prompt and no question.
struct ExistingCopyCase {
  const char* name;
  std::vector<std::string> options;
  std::optional<std::string> answers;  // piped in; none: stdin is /dev/null
  int exitCode;
  // True: the name must end up holding the mended copy and the recording's time. False: the
  // earlier text and its 2001 time must stay as they were.
  bool replaced;
  int prompts;    // how often the failure is put to the user
  int questions;  // how often an answer is read
};

// googletest prints a parameter with this on failure, so a failing case shows its name rather than
// the struct's bytes.
void PrintTo(const ExistingCopyCase& c, std::ostream* out) { *out << c.name; }

// Joins CliRunTest's scratch source and target folders and its Run helper with the table of cases.
class ExistingCopyTest : public CliRunTest,
                         public ::testing::WithParamInterface<ExistingCopyCase> {};

TEST_P(ExistingCopyTest, IsKeptOrReplacedAsAnswered) {
  const ExistingCopyCase& c = GetParam();
  // a.mpg's copy is expected under this name, so the file written below takes the name before the
  // run starts.
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  // A time far from RecordedAt, so the copy's time alone shows whether the run replaced or touched
  // it.
  const std::time_t oldTime = UtcTime(2001, 2, 3, 4, 5, 6);
  const std::string copy = target + "/20090627-093350.mpg";
  WriteFile(copy, "an earlier copy", oldTime);

  // Options come first, and the source and target go last as the positional arguments.
  std::vector<std::string> arguments = c.options;
  arguments.push_back(source);
  arguments.push_back(target);
  const CliResult r = Run(arguments, c.answers);
  // The run must have exited rather than died by a signal, and with the case's exit code; Describe
  // adds the run's output to the failure.
  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);

  // A replaced copy holds the mended bytes, which may differ from the source's, and is dated by
  // its recording.
  if (c.replaced) {
    EXPECT_TRUE(SameBytes(recording.copy, ReadFile(copy)));
    EXPECT_EQ(ModifiedTime(copy), RecordedAt());
  } else {
    // Checking the time as well as the text catches a run that rewrote or touched the file without
    // changing it.
    EXPECT_EQ(ReadFile(copy), "an earlier copy");
    EXPECT_EQ(ModifiedTime(copy), oldTime);
  }
  // No temporary file is left behind, whatever the answer.
  EXPECT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
  // One prompt per attempt: a retry that fails again puts the failure a second time.
  EXPECT_EQ(CountOf(r.err, kPromptAboutCopy), c.prompts) << Describe(r);
  EXPECT_EQ(CountOf(r.err, kQuestion), c.questions) << Describe(r);
  // The explanation is required only when the failure was put at all; with -f nothing is reported
  // and its absence is not checked.
  if (c.prompts > 0) {
    EXPECT_NE(r.err.find("File probably already exists."), std::string::npos) << Describe(r);
  }
}

// With "r\ni\n" the first answer retries, the copy fails again, and the second answer ignores it:
// 2 prompts, 2 questions, exit 3. With "retry\n" the input ends after the retry, which aborts with
// exit 1, as does /dev/null at the first question. "I\n" and "i" without a newline are both read
// as ignore. With -f the name is replaced, so even --on-error=ask asks nothing. The last argument
// makes each case's name part of the test's name.
INSTANTIATE_TEST_SUITE_P(
    CopyRun, ExistingCopyTest,
    ::testing::Values(
        ExistingCopyCase{"ignore", {"--on-error=ignore"}, std::nullopt, 3, false, 1, 0},
        ExistingCopyCase{"abort", {"--on-error=abort"}, std::nullopt, 1, false, 1, 0},
        ExistingCopyCase{"default_without_terminal_aborts", {}, std::nullopt, 1, false, 1, 0},
        ExistingCopyCase{"ask_at_end_of_input", {"--on-error=ask"}, std::nullopt, 1, false, 1, 1},
        ExistingCopyCase{"ask_answered_abort", {"--on-error=ask"}, "a\n", 1, false, 1, 1},
        ExistingCopyCase{"ask_answered_ignore", {"--on-error=ask"}, "I\n", 3, false, 1, 1},
        ExistingCopyCase{"ask_retry_then_ignore", {"--on-error=ask"}, "r\ni\n", 3, false, 2, 2},
        ExistingCopyCase{"ask_retry_then_end_of_input", {"--on-error=ask"}, "retry\n", 1, false,
                         2, 2},
        ExistingCopyCase{"ask_answer_without_newline", {"--on-error=ask"}, "i", 3, false, 1, 1},
        ExistingCopyCase{"overwrite", {"-f"}, std::nullopt, 0, true, 0, 0},
        ExistingCopyCase{"overwrite_ask", {"-f", "--on-error=ask"}, std::nullopt, 0, true, 0,
                         0}),
    [](const ::testing::TestParamInfo<ExistingCopyCase>& info) { return info.param.name; });

// Ignoring a's failure must not end the run: b.mpg, dated 09:40:00, is still copied under its own
// name. The exit code stays 3 because one failure was ignored.
TEST_F(CliRunTest, OtherCopiesGoOnAfterIgnore) {
  const Recording first = NarrowRecording(0x23);
  const Recording second = NarrowRecording(0x33);
  WriteFile(source + "/a.mpg", first.source, RecordedAt());
  WriteFile(source + "/b.mpg", second.source, UtcTime(2009, 6, 27, 9, 40, 0));
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));

  const CliResult r = Run({"--on-error=ignore", source, target});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
  EXPECT_TRUE(SameBytes(second.copy, ReadFile(target + "/20090627-094000.mpg")));
}

// A child that keeps asking, as a program that loops on a failure would, is
// stopped once past the cap on questions and fails the test at once.
TEST_F(CliRunTest, ChildAskingWithoutEndIsStoppedAtTheQuestionCap) {
  // The same collision as above: a.mpg's copy name is already taken.
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));
  std::string retries;
  // Twice the cap in retries, so the child would pass kQuestionCap if it kept asking.
  for (int i = 0; i < 2 * kQuestionCap; ++i) retries += "r\n";

  // The input stays open: the child would wait for more answers for ever.
  CliProcess child({"--on-error=ask", source, target}, scratch.path(), CliInput::OpenPipe);
  // All answers are written at once and the pipe stays open, so the child never sees the end of
  // its input.
  child.WriteInput(retries);
  bool ended = false;
  // Wait must report a nonfatal failure containing "stopped as looping". The assignment inside the
  // macro keeps Wait's result for the check after it.
  EXPECT_NONFATAL_FAILURE(ended = child.Wait(kHangLimit), "stopped as looping");
  const CliResult r = child.Result();
  EXPECT_TRUE(ended) << Describe(r);
  // A child stopped as looping is killed with SIGKILL, and its runaway text gives questions as the
  // reason.
  EXPECT_EQ(r.signal, SIGKILL) << Describe(r);
  EXPECT_NE(r.runaway.find("questions"), std::string::npos) << Describe(r);
  // No number of retries may replace the earlier copy.
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
}

// A card imported again: what stands at each copy's name decides between
// "already copied", the question about a taken name, and a numbered name
// (--keep-both). The dry run before each real run predicts it line for line.
enum class AtName { Copy, Source, Truncated, Other, LinkToCopy, LinkToNowhere };

// One re-import case. before lists the names and contents written into the target. alreadyCopied
// counts the "already copied: " lines on stdout. after lists the target folder, with numbered
// names ahead of the plain one, as '-' precedes '.' in byte order.
struct ReimportCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::pair<std::string, AtName>> before;  // in the target folder
  int exitCode;
  int alreadyCopied;
  int prompts;
  std::vector<std::string> after;  // the target folder after the real run
  std::string madeAs;  // where a's copy is made, relative to the target; "" for nowhere
};

void PrintTo(const ReimportCase& c, std::ostream* out) { *out << c.name; }

// a is the recording that is imported; other only supplies unlike bytes of the same size.
class ReimportTest : public CliRunTest, public ::testing::WithParamInterface<ReimportCase> {
 protected:
  const Recording a = NarrowRecording(0x23);  // 20090627-093350.mpg
  const Recording other = NarrowRecording(0x13);  // the same size, another aspect

  // The bytes that should stand at a name after the run. For LinkToCopy they sit in a file outside
  // the target that the link points at. Truncated is one byte short, so a copy of 1000 bytes
  // leaves 999 and a prefix match must not count as home.
  std::string Bytes(AtName what) const {
    switch (what) {
      case AtName::Copy: return a.copy;
      case AtName::Source: return a.source;  // the same size, not mended
      case AtName::Truncated: return a.copy.substr(0, a.copy.size() - 1);
      case AtName::Other: return other.copy;
      case AtName::LinkToCopy: return a.copy;  // in a file outside the target
      case AtName::LinkToNowhere: break;
    }
    // Reached only for LinkToNowhere, whose name is never written as a file.
    return {};
  }
};

// The lines of out that begin with prefix.
std::vector<std::string> LinesWith(const std::string& out, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // rfind from position 0 can only match at the start, so this keeps lines that begin with
    // prefix; getline has already dropped the newline.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST_P(ReimportTest, CopiesAlreadyHomeAreNotAskedAbout) {
  const ReimportCase& c = GetParam();
  const std::time_t earlier = UtcTime(2001, 2, 3, 4, 5, 6);
  WriteFile(source + "/a.mpg", a.source, RecordedAt());
  // Plain entries are written with the earlier time. A link points at scratch/elsewhere-<name>,
  // which is written only for LinkToCopy, so LinkToNowhere's link dangles.
  for (const auto& [name, what] : c.before) {
    if (what != AtName::LinkToCopy && what != AtName::LinkToNowhere) {
      WriteFile(target + "/" + name, Bytes(what), earlier);
      continue;
    }
    const std::string elsewhere = scratch / ("elsewhere-" + name);
    if (what == AtName::LinkToCopy) WriteFile(elsewhere, Bytes(what), earlier);
    // ASSERT stops the test if the link cannot be made, since every check below depends on it.
    ASSERT_EQ(::symlink(elsewhere.c_str(), (target + "/" + name).c_str()), 0);
  }
  std::vector<std::string> arguments = c.options;
  // --on-error=ignore makes a taken name end the run with exit 3 instead of waiting for an answer.
  arguments.insert(arguments.end(), {"--on-error=ignore", source, target});
  std::vector<std::string> dry = arguments;
  dry.insert(dry.begin(), "--dry-run");

  // The tree is taken before the dry run, so any file or folder the dry run makes fails the test.
  const std::vector<std::string> treeBefore = TreeOf(target);
  const CliResult predicted = Run(dry);
  EXPECT_EQ(TreeOf(target), treeBefore) << "the dry run changed the target";
  const CliResult r = Run(arguments);

  EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);
  // The dry run must predict the exit code, the already-copied lines word for word, and the number
  // of prompts.
  EXPECT_EQ(predicted.exitCode, r.exitCode) << Describe(predicted);
  const std::vector<std::string> already = LinesWith(r.out, "already copied: ");
  EXPECT_EQ(static_cast<int>(already.size()), c.alreadyCopied) << Describe(r);
  EXPECT_EQ(LinesWith(predicted.out, "already copied: "), already) << Describe(predicted);
  // The summary's count appears once when there is any: for one, ", 1 already copied".
  if (c.alreadyCopied > 0) {
    EXPECT_EQ(CountOf(r.out, ", " + std::to_string(c.alreadyCopied) + " already copied"), 1)
        << Describe(r);
  }
  EXPECT_EQ(CountOf(r.err, "File probably already exists."), c.prompts) << Describe(r);
  EXPECT_EQ(CountOf(predicted.err, "File probably already exists."), c.prompts)
      << Describe(predicted);

  EXPECT_EQ(TreeOf(target), c.after);
  // Every file that stood before keeps its bytes and its time, whether it was found home, passed
  // over or reported.
  for (const auto& [name, what] : c.before) {
    // exists follows the link and is false for a dangling one; is_symlink looks at the link
    // itself, so together they show it is still there and still points nowhere.
    if (what == AtName::LinkToNowhere) {
      EXPECT_FALSE(std::filesystem::exists(target + "/" + name)) << name << " was made";
      EXPECT_TRUE(std::filesystem::is_symlink(target + "/" + name)) << name << " was removed";
      continue;
    }
    // For LinkToCopy, ReadFile and ModifiedTime go through the link to the file outside the
    // target.
    EXPECT_EQ(ReadFile(target + "/" + name), Bytes(what)) << name << " was changed";
    EXPECT_EQ(ModifiedTime(target + "/" + name), earlier) << name << " was touched";
  }
  // The made copy has a's mended bytes and its recording's time, and the dry run's "-> path " line
  // named the same place beforehand.
  if (!c.madeAs.empty()) {
    const std::string made = target + "/" + c.madeAs;
    EXPECT_TRUE(SameBytes(a.copy, ReadFile(made)));
    EXPECT_EQ(ModifiedTime(made), RecordedAt());
    EXPECT_NE(predicted.out.find("-> " + made + " "), std::string::npos) << Describe(predicted);
  }
}

// The plain name and the numbered names that --keep-both tries in order, first -1 and then -2.
constexpr char kName[] = "20090627-093350.mpg";
constexpr char kFirst[] = "20090627-093350-1.mpg";
constexpr char kSecond[] = "20090627-093350-2.mpg";

// In keep_both_passes_over_taken_numbers, kName holds other's bytes and kFirst a truncated copy;
// neither matches a, so a goes to kSecond with no prompt and exit 0. In
// keep_both_finds_its_earlier_copy, kFirst already holds a's copy, so nothing is made and one
// already-copied line is printed. Without --keep-both, any unlike content at kName, dangling link
// included, gives one prompt and exit 3.
INSTANTIATE_TEST_SUITE_P(
    CopyRun, ReimportTest,
    ::testing::Values(
        ReimportCase{"same_copy_is_already_copied", {}, {{kName, AtName::Copy}}, 0, 1, 0,
                     {kName}, ""},
        ReimportCase{"unmended_bytes_differ", {}, {{kName, AtName::Source}}, 3, 0, 1,
                     {kName}, ""},
        ReimportCase{"shorter_file_differs", {}, {{kName, AtName::Truncated}}, 3, 0, 1,
                     {kName}, ""},
        ReimportCase{"another_recording_differs", {}, {{kName, AtName::Other}}, 3, 0, 1,
                     {kName}, ""},
        ReimportCase{"keep_both_takes_the_first_number", {"--keep-both"},
                     {{kName, AtName::Other}}, 0, 0, 0, {kFirst, kName}, kFirst},
        ReimportCase{"keep_both_passes_over_taken_numbers", {"--keep-both"},
                     {{kName, AtName::Other}, {kFirst, AtName::Truncated}}, 0, 0, 0,
                     {kFirst, kSecond, kName}, kSecond},
        ReimportCase{"keep_both_finds_its_earlier_copy", {"--keep-both"},
                     {{kName, AtName::Other}, {kFirst, AtName::Copy}}, 0, 1, 0,
                     {kFirst, kName}, ""},
        ReimportCase{"keep_both_same_copy_is_already_copied", {"--keep-both"},
                     {{kName, AtName::Copy}}, 0, 1, 0, {kName}, ""},
        ReimportCase{"link_to_a_copy_elsewhere_differs", {}, {{kName, AtName::LinkToCopy}}, 3, 0,
                     1, {kName}, ""},
        ReimportCase{"keep_both_passes_over_a_link", {"--keep-both"},
                     {{kName, AtName::LinkToCopy}}, 0, 0, 0, {kFirst, kName}, kFirst},
        // A link to nowhere takes its name as any file does.
        ReimportCase{"link_to_nowhere_is_a_taken_name", {}, {{kName, AtName::LinkToNowhere}}, 3,
                     0, 1, {kName}, ""},
        ReimportCase{"keep_both_passes_over_a_link_to_nowhere", {"--keep-both"},
                     {{kName, AtName::LinkToNowhere}}, 0, 0, 0, {kFirst, kName}, kFirst},
        ReimportCase{"keep_both_passes_over_a_numbered_link_to_nowhere", {"--keep-both"},
                     {{kName, AtName::Other}, {kFirst, AtName::LinkToNowhere}}, 0, 0, 0,
                     {kFirst, kSecond, kName}, kSecond},
        ReimportCase{"free_name_is_copied", {"--keep-both"}, {}, 0, 0, 0, {kName}, kName}),
    [](const ::testing::TestParamInfo<ReimportCase>& info) { return info.param.name; });

// Importing a card twice: the second run copies nothing, asks nothing, adds no
// second checksum line, and says so in its summary.
TEST_F(CliRunTest, SecondImportOfACardFindsEveryCopyHome) {
  // -r also reaches sub/b.mpg, and -d puts copies under date folders, as the expected path through
  // 2009-06-27 shows.
  const Recording first = LongRecording();
  const Recording second = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", first.source, RecordedAt());
  WriteFile(source + "/sub/b.mpg", second.source, UtcTime(2009, 6, 28, 10, 0, 0));
  // The checksum list sits outside the target, so it never shows up in the target's tree.
  const std::string list = scratch / "copies.xxh128";
  const std::vector<std::string> arguments = {"-r", "-d", "--checksums", list, source, target};
  ASSERT_EQ(Run(arguments).exitCode, 0);
  // Snapshots of the first import's results, which the second import must leave as they are.
  const std::string lines = ReadFile(list);
  const std::vector<std::string> tree = TreeOf(target);

  const CliResult again = Run(arguments);
  EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
  // An unchanged list means no checksum line was added for copies that were already home.
  EXPECT_EQ(ReadFile(list), lines);
  EXPECT_EQ(TreeOf(target), tree);
  EXPECT_EQ(CountOf(again.out, "already copied: "), 2) << Describe(again);
  EXPECT_NE(again.out.find("already copied: " + source + "/a.mpg = " + target +
                           "/2009-06-27/20090627-093350.mpg\n"),
            std::string::npos)
      << Describe(again);
  EXPECT_NE(again.out.find("0 files copied, 0 bytes, 0 blocks corrected, 0 skipped, 0 without "
                           "recording time, 2 already copied"),
            std::string::npos)
      << Describe(again);
  // An empty stderr means no failure was put and no question asked.
  EXPECT_EQ(again.err, "");
}

// A run cut off between a copy and its checksum line: the next import finds
// the copy home and lists it, once.
TEST_F(CliRunTest, ACopyHomeWithoutItsChecksumLineGetsIt) {
  WriteFile(source + "/a.mpg", LongRecording().source, RecordedAt());
  WriteFile(source + "/b.mpg", NarrowRecording(0x23).source, UtcTime(2009, 6, 28, 10, 0, 0));
  const std::string list = scratch / "copies.xxh128";
  const std::vector<std::string> arguments = {"-d", "--checksums", list, source, target};
  ASSERT_EQ(Run(arguments).exitCode, 0);
  const std::string lines = ReadFile(list);
  // Offset just past the first newline, where the second line begins.
  const std::size_t secondLine = lines.find('\n') + 1;
  // Requires exactly two lines: the second newline must be the last character.
  ASSERT_EQ(lines.find('\n', secondLine) + 1, lines.size()) << lines;
  // Keeps only the second line, as though the run had stopped before writing the first one.
  WriteFile(list, lines.substr(secondLine));

  const CliResult again = Run(arguments);
  EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
  EXPECT_EQ(CountOf(again.out, "already copied: "), 2) << Describe(again);
  // The missing line is appended after the one kept, so the list is the two lines in swapped
  // order.
  EXPECT_EQ(ReadFile(list), lines.substr(secondLine) + lines.substr(0, secondLine));
  ASSERT_EQ(Run(arguments).exitCode, 0);
  // A third run adds nothing more: the list is back to the size of the two original lines.
  EXPECT_EQ(ReadFile(list).size(), lines.size());
}

// Two recordings of one second, whose copies come out alike (the mending
// makes their aspects one): with --keep-both both are kept, and the dry run
// names the same two copies.
TEST_F(CliRunTest, TwoRecordingsOfOneSecondAreBothKept) {
  const Recording a = NarrowRecording(0x23);
  const Recording b = NarrowRecording(0x33);
  // The test depends on the two copies being byte for byte alike; both files get the same time, so
  // they want the same name.
  ASSERT_EQ(a.copy, b.copy);
  WriteFile(source + "/a.mpg", a.source, RecordedAt());
  WriteFile(source + "/b.mpg", b.source, RecordedAt());
  const std::vector<std::string> arguments = {"--keep-both", source, target};
  std::vector<std::string> dry = arguments;
  // -n is used here as the dry run's short form.
  dry.insert(dry.begin(), "-n");

  const CliResult predicted = Run(dry);
  const CliResult r = Run(arguments);
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  EXPECT_EQ(predicted.exitCode, 0) << Describe(predicted);
  EXPECT_EQ(TreeOf(target), (std::vector<std::string>{kFirst, kName}));
  for (const char* name : {kFirst, kName}) {
    // Each name must appear as a copy's target in both the real run and the dry run.
    EXPECT_NE(r.out.find(" -> " + target + "/" + name + " ("), std::string::npos) << Describe(r);
    EXPECT_NE(predicted.out.find(" -> " + target + "/" + name + " ("), std::string::npos)
        << Describe(predicted);
  }
  // Although the bytes are alike, the second recording is copied and is not reported as already
  // copied.
  EXPECT_EQ(CountOf(r.out, "already copied"), 0) << Describe(r);
}

TEST_F(CliRunTest, KeepBothAndOverwriteExcludeEachOther) {
  // Both orders, and both the long and the short form of overwrite, must be refused.
  for (const auto& options : {std::vector<std::string>{"--keep-both", "-f"},
                              std::vector<std::string>{"--overwrite", "--keep-both"}}) {
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {source, target});
    const CliResult r = Run(arguments);
    // The refusal ends with exit code 2, apart from the 1 and 3 that the copy cases use.
    EXPECT_TRUE(r.exited && r.exitCode == 2) << Describe(r);
    EXPECT_NE(r.err.find("--keep-both and --overwrite (-f) exclude each other"),
              std::string::npos)
        << Describe(r);
  }
}

// Without a terminal and without --on-error the run aborts at the first
// question; it must not sit waiting on an input that never ends.
TEST_F(CliRunTest, DefaultPolicyNeverWaitsOnAnOpenInput) {
  WriteFile(source + "/a.mpg", NarrowRecording(0x23).source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an earlier copy", UtcTime(2001, 2, 3, 4, 5, 6));

  // No --on-error option, and stdin is a pipe that stays open rather than a terminal.
  CliProcess child({source, target}, scratch.path(), CliInput::OpenPipe);
  // A bounded wait; a child still running is killed, so the test cannot hang and its output can
  // still be read.
  const bool ended = child.Wait(std::chrono::seconds(30));
  if (!ended) child.Kill(SIGKILL);
  const CliResult r = child.Result();
  // ASSERT ends the test here, since the exit checks mean nothing for a child that was killed.
  ASSERT_TRUE(ended) << "vidmend-cli waited for an answer on a pipe\n" << Describe(r);
  EXPECT_TRUE(r.exited && r.exitCode == 1) << Describe(r);
  EXPECT_EQ(ReadFile(target + "/20090627-093350.mpg"), "an earlier copy");
}

}  // namespace
}  // namespace vidmend::testing
