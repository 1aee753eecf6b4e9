// What vidmend-cli writes, and where it cannot: a full disk or a reader that
// has gone on standard output, standard streams closed at the start, names
// that hold control characters, answers longer than any buffer.
#include <gtest/gtest.h>

#include <csignal>

#include "cli_run_fixture.h"
#include "display_text.h"
#include "prompts.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

class OutputTest : public CliRunTest {
 protected:
  void SetUp() override {
    CliRunTest::SetUp();
    WriteFile(source + "/a.mpg", a.source, RecordedAt());
    WriteFile(source + "/b.mpg", b.source, RecordedAt() + 60);
  }
  const Recording a = NarrowRecording(0x23);
  const Recording b = NarrowRecording(0x33);
};

TEST_F(OutputTest, FullDiskOnStandardOutputIsReportedAndFailsTheRun) {
  const CliResult r =
      RunCli({source, target}, scratch.path(), CliStart{.output = CliOutput::FullDisk});
  EXPECT_TRUE(r.exited && r.exitCode == 4) << Describe(r);
  EXPECT_NE(r.err.find("cannot write the output: error code 28 (No space left on device)"),
            std::string::npos)
      << Describe(r);
  // The copies themselves are made.
  EXPECT_EQ(TreeOf(target), (std::vector<std::string>{"20090627-093350.mpg",
                                                      "20090627-093450.mpg"}));
}

TEST_F(OutputTest, ReaderThatWentAwayEndsTheRunQuietly) {
  const CliResult r =
      RunCli({source, target}, scratch.path(), CliStart{.output = CliOutput::ReaderGone});
  EXPECT_EQ(r.signal, SIGPIPE) << Describe(r);
  EXPECT_EQ(r.err, "");
  // It ends at the line it could not write: one copy made, nothing half made.
  EXPECT_EQ(TreeOf(target).size(), 1u);
  EXPECT_EQ(VisibleTreeOf(target), TreeOf(target));
}

TEST_F(OutputTest, CheckResultsToAFullDiskNameTheCause) {
  for (const char* mode : {"--check", "--repair"}) {
    const CliResult r =
        RunCli({mode, source}, scratch.path(), CliStart{.output = CliOutput::FullDisk});
    EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
    EXPECT_NE(r.err.find("the results could not be written out: error code 28 (No space left on "
                         "device)"),
              std::string::npos)
        << Describe(r);
  }
}

TEST_F(OutputTest, HelpToAFullDiskFails) {
  const CliResult r = RunCli({"--help"}, scratch.path(), CliStart{.output = CliOutput::FullDisk});
  EXPECT_TRUE(r.exited && r.exitCode == 4) << Describe(r);
}

// Started with every standard stream closed, the program must not take their
// numbers for its files: no text of it may land in a copy.
TEST_F(CliRunTest, ClosedStandardStreamsNeverReceiveACopysFile) {
  const Recording a = LongRecording();
  const Recording b = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", a.source, RecordedAt());
  WriteFile(source + "/b.mpg", b.source, RecordedAt());  // same second: a question

  const CliResult r =
      RunCli({"--on-error=ignore", source, target}, scratch.path(),
             CliStart{.output = CliOutput::AllClosed});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  ASSERT_EQ(TreeOf(target), std::vector<std::string>{"20090627-093350.mpg"});
  const std::string copy = ReadFile(target + "/20090627-093350.mpg");
  EXPECT_TRUE(copy == a.copy || copy == b.copy) << "the copy holds " << copy.size() << " bytes";
}

TEST_F(CliRunTest, NamesAreShownWithTheirControlCharactersWrittenOut) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/x\n\tdone\x1b[2J\x7f.mpg", recording.source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an older copy");

  const CliResult first = Run({"--on-error=ignore", source, target});
  const CliResult second = Run({"-f", source, target});
  for (const CliResult& r : {first, second}) {
    const std::string both = r.out + r.err;
    EXPECT_NE(both.find("x\\n\\tdone\\x1b[2J\\x7f.mpg"), std::string::npos) << Describe(r);
    EXPECT_EQ(both.find('\x1b'), std::string::npos) << Describe(r);
    EXPECT_EQ(both.find('\t'), std::string::npos) << Describe(r);
  }
}

// Bytes from 0x80 up: letters in well-formed UTF-8 are kept; the controls
// U+0080 to U+009F (U+009B opens an escape sequence, as ESC [ does) and bytes
// outside a well-formed sequence are written out.
TEST(EscapedTest, WritesOutEightBitControlsAndBrokenUtf8) {
  struct Case {
    std::string name;
    std::string shown;
  };
  for (const Case& c : {
           Case{"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5.mpg",
                "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xa5.mpg"},
           Case{"a\xc2\x9b" "2Jb", "a\\xc2\\x9b2Jb"},
           Case{"a\x9b" "2Jb", "a\\x9b2Jb"},
           Case{"\xff\xfe\xc3", "\\xff\\xfe\\xc3"},
           Case{"\xc0\xaf\xed\xa0\x80", "\\xc0\\xaf\\xed\\xa0\\x80"},
       }) {
    EXPECT_EQ(cli::Escaped(c.name), c.shown);
  }
}

// An answer is one whole line: the rest of a long one is not taken for the
// answers to the questions after it.
TEST_F(CliRunTest, LongAnswerCountsOnce) {
  const Recording recording = NarrowRecording(0x23);
  WriteFile(source + "/a.mpg", recording.source, RecordedAt());
  WriteFile(target + "/20090627-093350.mpg", "an older copy");

  const CliResult r = Run({"--on-error=ask", source, target},
                          "r" + std::string(5000, 'a') + "\ni\n");
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(CountOf(r.err, "[a]bort, [r]etry, [i]gnore? "), 2) << Describe(r);
}

// The questions as printed: the names in them escaped, the system's
// description after the code, the program's own line breaks kept.
TEST(DisplayedPromptTest, DescribesTheCodeAndEscapesOnlyTheNames) {
  const std::string name = "a\nerror code 5\x1b.mpg";
  const std::string escapedName = "a\\nerror code 5\\x1b.mpg";
  struct Case {
    std::string prompt;
    std::string begins;
  };
  for (const Case& c : {
           Case{ReadFailurePrompt(name, 5), "Failed to read file " + escapedName +
                                                " with error code 5 (Input/output error).\n\n"},
           Case{WriteFailurePrompt(name, 30, false),
                "Failed to write file " + escapedName +
                    " with error code 30 (Read-only file system)\n\nFile probably"},
           Case{WriteFailurePrompt(name, 13, true),
                "Failed to write file " + escapedName +
                    " with error code 13 (Permission denied)\n\nDo you"},
           Case{CreationTimeReadPrompt(name, 2),
                "Failed to read file create date for " + escapedName +
                    " with error code 2 (No such file or directory)..\n\n"},
           Case{CreationTimeWritePrompt(name, 1),
                "Failed to write file create date to " + escapedName +
                    " with error code 1 (Operation not permitted).\n\n"},
       }) {
    const std::string shown = cli::DisplayedPrompt(c.prompt);
    EXPECT_EQ(shown.substr(0, c.begins.size()), c.begins) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace vidmend::testing
