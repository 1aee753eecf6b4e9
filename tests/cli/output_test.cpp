// What vidmend-cli writes, and where it cannot: a full disk or a reader that
// has gone on standard output, standard streams closed at the start, names
// that hold control characters, answers longer than any buffer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "cli_run_fixture.h"
#include "display_text.h"
#include "native_file_host.h"
#include "progress_line.h"
#include "prompts.h"
#include "recordings.h"
#include "terminal_user.h"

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

// Counts in their number, and a pass that met no file pointed at the files
// in the sub-folders.
TEST_F(CliRunTest, SummarySaysWhatWasCountedInWords) {
  const std::string oneBlock = CamcorderPack(DisplayWidth::w720);
  struct Case {
    const char* name;
    std::vector<std::string> files;  // under the card, all with oneBlock
    std::vector<std::string> options;
    std::vector<std::string> says;
    bool again = false;  // what the second of two passes says
  };
  // A tree larger than any card's is looked through no further than a card's.
  std::vector<std::string> manyFolders;
  for (int i = 0; i < 1001; ++i) manyFolders.push_back("d" + std::to_string(1000 + i) + "/a.mpg");
  const Case cases[] = {
      {"one file", {"a.mpg"}, {},
       {"(2.0 KB, corrected 1 block 720->704)\n",
        "\n1 file copied, 2.0 KB, 1 mended, 0 skipped, 0 without recording time, "}},
      {"one file in a dry run", {"a.mpg"}, {"-n"}, {"\n1 file to copy, 2.0 KB, 0 skipped, "}},
      {"two files", {"a.mpg", "20100102-030405.mpg"}, {},
       {"\n2 files copied, 4.1 KB, 2 mended, "}},
      {"files only below", {"x/a.mpg", "x/y/b.MPG", "c.txt"}, {},
       {"0 files copied (2 in sub-folders: add -r), 0 bytes, 0 mended, "}},
      {"files only below in a dry run", {"x/a.mpg"}, {"-n"},
       {"0 files to copy (1 in sub-folders: add -r), 0 bytes, "}},
      {"files only below, in more folders than a card holds", manyFolders, {},
       {"0 files copied (999 or more in sub-folders: add -r), 0 bytes, "}},
      {"nothing anywhere", {"c.txt"}, {}, {"0 files copied, 0 bytes, "}},
      {"copies home already", {"a.mpg", "x/b.mpg"}, {},
       {"\n0 files copied, 0 bytes, 0 mended, 0 skipped, 0 without recording time, "
        "1 already copied, "},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(source);
    std::filesystem::remove_all(target);
    MakeFolders(target);
    for (const std::string& file : c.files) WriteFile(source + "/" + file, oneBlock, RecordedAt());
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {source, target});
    if (c.again) {
      ASSERT_EQ(Run(arguments).exitCode, 0);
    }
    const CliResult r = Run(arguments);
    EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
    for (const std::string& text : c.says) {
      EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << Describe(r);
    }
  }
}

// A pass that met no file of its extension on a card of another kind of
// recording says so with the fix, and leaves a recording behind: status 3.
TEST_F(CliRunTest, NothingCopiedFromACardOfAnotherKindSaysTheFix) {
  const std::string oneBlock = CamcorderPack(DisplayWidth::w720);
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> options;
    std::string says;  // on standard error; empty: nothing of the kind
    int status;
  };
  const Case cases[] = {
      {"a card of MOD recordings", {"SD_VIDEO/PRG001/MOV001.MOD", "SD_VIDEO/PRG002/MOV002.mod"}, {},
       "vidmend-cli: 0 files copied. SD_VIDEO/ holds 2 .MOD recordings: add -e MOD -t mpg -r\n", 3},
      {"searched below already", {"SD_VIDEO/PRG001/MOV001.MOD"}, {"-r"},
       "vidmend-cli: 0 files copied. SD_VIDEO/ holds 1 .MOD recording: add -e MOD -t mpg\n", 3},
      {"in the source folder itself", {"00001.MTS"}, {"-q"},
       "vidmend-cli: 0 files copied. SOURCE/ holds 1 .MTS recording: add -e MTS\n", 3},
      {"nothing of a known kind", {"c.txt"}, {}, "", 0},
      {"the copies already home", {"a.mpg"}, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(source);
    std::filesystem::remove_all(target);
    MakeFolders(target);
    MakeFolders(source);
    for (const std::string& file : c.files) {
      MakeFolders((source + "/" + file).substr(0, (source + "/" + file).rfind('/')));
      WriteFile(source + "/" + file, oneBlock, RecordedAt());
    }
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {source, target});
    if (c.files[0] == "a.mpg") {
      ASSERT_EQ(Run(arguments).exitCode, 0);
    }
    const CliResult r = Run(arguments);
    EXPECT_TRUE(r.exited && r.exitCode == c.status) << Describe(r);
    std::string says = c.says;
    if (const auto at = says.find("SOURCE"); at != std::string::npos) says.replace(at, 6, source);
    if (says.empty()) {
      EXPECT_EQ(r.err.find("0 files copied."), std::string::npos) << Describe(r);
    } else {
      EXPECT_NE(r.err.find(says), std::string::npos) << Describe(r);
    }
  }
}

// A source of size bytes that takes no room on the card.
void WriteSparseRecording(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  const struct timespec times[2] = {{RecordedAt(), 0}, {RecordedAt(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The progress lines drawn on a terminal: what lies between the sequences
// that clear the line.
std::vector<std::string> ProgressLines(const std::string& terminal) {
  std::vector<std::string> lines;
  const std::string clear = "\r\033[K";
  for (std::size_t at = 0; at < terminal.size();) {
    std::size_t end = terminal.find(clear, at);
    if (end == std::string::npos) end = terminal.size();
    if (end > at) lines.push_back(terminal.substr(at, end - at));
    at = end + clear.size();
  }
  return lines;
}

const std::string kLongName = std::string(50, 'n') + " 27 M\u00e4rz \u65e5\u672c.mpg";

// On a terminal of any width the progress line never wraps; names lose their
// middle, and the counts and bytes always show.
TEST_F(CliRunTest, ProgressLineFitsTheTerminal) {
  WriteSparseRecording(source + "/" + kLongName, off_t{64} << 20);
  for (const unsigned short columns : {40, 80}) {
    SCOPED_TRACE(columns);
    std::filesystem::remove_all(target);
    MakeFolders(target);
    const CliResult r = RunCli({source, target}, scratch.path(),
                               CliStart{.output = CliOutput::Terminal, .terminalColumns = columns});
    EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
    const std::vector<std::string> lines = ProgressLines(r.err);
    ASSERT_FALSE(lines.empty()) << Describe(r);
    for (const std::string& line : lines) {
      EXPECT_LT(cli::DisplayColumns(line), columns) << line;
      EXPECT_EQ(line.rfind("[1/1] ", 0), 0u) << line;
      EXPECT_NE(line.find("67.1 MB"), std::string::npos) << line;
    }
    if (columns == 80) {
      EXPECT_NE(lines[0].find("\u2026"), std::string::npos) << lines[0];
      EXPECT_NE(lines[0].find(" \u65e5\u672c.mpg -> 20090627-093350.mpg  "), std::string::npos)
          << lines[0];
    }
  }
}

// A terminal made narrower while the copy runs gets a line that fits it.
TEST_F(CliRunTest, ProgressLineFollowsTheTerminalsWidth) {
  WriteSparseRecording(source + "/" + kLongName, off_t{512} << 20);
  CliProcess child({source, target}, scratch.path(),
                   CliStart{.output = CliOutput::Terminal, .terminalColumns = 100});
  while (child.Running() && child.TerminalText().find("[1/1]") == std::string::npos) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  child.Signal(SIGSTOP);
  const std::size_t before = ProgressLines(child.TerminalText()).size();
  child.ResizeTerminal(40);
  child.Signal(SIGCONT);
  ASSERT_TRUE(child.Wait(std::chrono::seconds(60)));
  const CliResult r = child.Result();
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  const std::vector<std::string> lines = ProgressLines(r.err);
  ASSERT_GT(lines.size(), before) << Describe(r);
  EXPECT_GE(cli::DisplayColumns(lines.front()), 40u) << lines.front();
  EXPECT_LT(cli::DisplayColumns(lines.back()), 40u) << lines.back();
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
           Case{WriteFailurePrompt(name, EEXIST, "File probably already exists."),
                "Failed to write file " + escapedName +
                    " with error code 17 (File exists)\n\nFile probably already exists.\n\n"},
           // The cause line says the system's text: the code is not described twice.
           Case{WriteFailurePrompt(name, 30, "Read-only file system."),
                "Failed to write file " + escapedName +
                    " with error code 30\n\nRead-only file system.\n\nDo you"},
           Case{WriteFailurePrompt(name, 13, ""),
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

// The mean rate counts the time spent copying, not the time a question waited
// for its answer.
TEST(TerminalUserTest, MeanRateLeavesOutTheTimeAtQuestions) {
  ScratchFolder scratch;
  int answers[2];
  ASSERT_EQ(::pipe(answers), 0);
  ASSERT_EQ(::write(answers[1], "r\n", 2), 2);
  ::close(answers[1]);
  const std::string printed = scratch / "out.txt";
  const int outFd = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int errFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  cli::OutputStream out(outFd);
  cli::OutputStream err(errFd);
  cli::AnswerReader reader(answers[0], [] { return false; });
  // Each look at the clock finds it ten seconds on: the question waits ten.
  std::chrono::steady_clock::time_point clock{};
  cli::TerminalUser user(
      cli::OnError::Ask, false, false, false, reader, out, err, [] { return false; },
      [&] { return clock += std::chrono::seconds(10); });
  EXPECT_EQ(user.AskAbortRetryIgnore(ReadFailurePrompt("a.mpg", EIO)), PromptAnswer::Retry);
  FileReport report;
  report.sourcePath = "a.mpg";
  report.targetPath = "20090627-093350.mpg";
  report.bytes = 1'000'000'000;
  report.creationTimeSet = true;
  user.FileFinished(report);
  user.PrintSummary(cli::PassEnd::Finished, std::chrono::seconds(20));
  for (const int fd : {answers[0], outFd, errFd}) ::close(fd);
  EXPECT_NE(ReadFile(printed).find("1 file copied, 1.0 GB, 0 mended, 0 skipped, "
                                   "0 without recording time, 20.0 s, 100.0 MB/s\n"),
            std::string::npos)
      << ReadFile(printed);
}

// A code whose description hides what happened gets a line of its own; the
// others need none.
TEST(PromptCauseTest, NamesWhatTheCodeHides) {
  struct Case {
    std::string prompt;
    std::string cause;
  };
  for (const Case& c : {
           Case{ReadFailurePrompt("a.mpg", kSourceChanged), "the file changed while it was copied"},
           Case{WriteFailurePrompt("b.mpg", kNameIsOpenSource, ""),
                "the name is a source of this pass"},
           Case{WriteFailurePrompt("c.mpg", EFBIG, "File too large."), ""},
           Case{ReadFailurePrompt("d.mpg", EIO), ""},
           Case{"no code at all", ""},
       }) {
    EXPECT_EQ(cli::PromptCause(c.prompt), c.cause) << c.prompt;
  }
}

}  // namespace
}  // namespace vidmend::testing
