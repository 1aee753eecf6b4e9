// The box at the end of a pass, from what a real pass over a fake host
// reports: one table of what can happen, with the exact texts.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "end_of_pass_text.h"
#include "fake_host.h"
#include "pass_plan.h"
#include "pass_recorder.h"
#include "play_list_bytes.h"

namespace {

using vidmend::PromptAnswer;
using vidmend::testing::FakeFileHost;

// These codes are what the fake host returns from the failures the cases set. kWording counts only
// kNotFound as not-found and turns kDenied into "Permission denied". Any other code is worded from
// its number, so 5 would read "error 5".
constexpr vidmend::ErrorCode kNotFound = 3;
constexpr vidmend::ErrorCode kDenied = 13;

// The first callable decides whether a code means not found; the second turns a code into text for
// the box.
const ErrorWording kWording{
    [](vidmend::ErrorCode code) { return code == kNotFound; },
    [](vidmend::ErrorCode code) {
      return code == kDenied ? std::string("Permission denied") : "error " + std::to_string(code);
    }};

// The dialog's recorder, answering questions from a script.
class ScriptedRecorder : public PassRecorder {
 public:
  std::deque<PromptAnswer> answers;  // Abort when the script runs out
  // The question text is ignored, and answers are taken from the front of the script. A case that
  // meets more questions than it has answers gets Abort for the extra one.
  PromptAnswer AskAbortRetryIgnore(const std::string&) override {
    if (answers.empty()) return PromptAnswer::Abort;
    const PromptAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Status labels have nothing to show here, so updates are dropped.
  void SetStatusLabel(int, const std::string&) override {}
};

// A card of recordings a minute apart, each named after its own time.
void AddRecordings(FakeFileHost& files, const std::string& folder, int count, int first = 1) {
  // The files are named MOV001.MPG upward from `first`, each 60 time units after the one before,
  // with 3000 bytes of content.
  for (int i = first; i < first + count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "MOV%03d.MPG", i);
    files.AddFile(folder + name, std::string(3000, 'v'), 1246095230 + 60 * i);
  }
}

// setUp changes the host and the options after BoxOfPass has made its defaults. answers scripts
// the questions. The last three fields are the expected text, caption and warning flag of the end
// box.
struct Case {
  const char* name;
  std::function<void(FakeFileHost&, vidmend::CopyOptions&)> setUp;
  std::deque<PromptAnswer> answers;
  std::string text;
  std::string caption;
  bool warning;
};

// gtest prints the case's name for a failing parameter instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class EndOfPass : public ::testing::TestWithParam<Case> {};

// The box of a pass over the case's card; asTheDialog runs it as the dialog
// does, every copy read back and the card judged.
EndOfPassBox BoxOfPass(const Case& c, bool asTheDialog) {
  // Every case starts with an empty /card and /videos and an mpg-to-mpg copy from one to the
  // other. setUp then adds files, failures or different options.
  FakeFileHost files;
  files.AddFolder("/card");
  files.AddFolder("/videos");
  vidmend::CopyOptions options;
  options.fromDirectory = "/card/";
  options.toDirectory = "/videos/";
  options.fromExtension = "mpg";
  options.toExtension = "mpg";
  c.setUp(files, options);

  ScriptedRecorder user;
  user.answers = c.answers;
  // The plan's file and byte totals go into the record before copying begins.
  const vidmend::PassPlan plan = vidmend::PlanPass(files, options, false);
  user.BeginRecord(options, plan.files, plan.bytes);
  vidmend::CopyChecks checks;
  checks.verify = asTheDialog;
  vidmend::PassTally tally;
  // A false result marks the record as not completed.
  if (!vidmend::CopyDirectory(vidmend::Host{files, user}, options, checks, &tally)) {
    user.Record().completed = false;
  }
  // A verdict on formatting is added only in dialog mode. That is why "EveryFileCopied" says just
  // "Done", while "EveryRecordingReadBack" also says whether the card can be formatted.
  if (asTheDialog) {
    user.Record().verdict = vidmend::JudgeFormat(
        options, tally, vidmend::CountCardFiles(files, options, tally), user.Record().completed);
  }
  // This runs in both modes, after copying and after any verdict, just before the text is built.
  NoteWhatElseIsThere(user.Record(), files, options);
  return DescribePass(user.Record(), kWording);
}

void ExpectBox(const Case& c, bool asTheDialog) {
  // The text, caption and warning flag are each compared, so a failure shows which one differs.
  const EndOfPassBox box = BoxOfPass(c, asTheDialog);
  EXPECT_EQ(box.text, c.text);
  EXPECT_EQ(box.caption, c.caption);
  EXPECT_EQ(box.warning, c.warning);
}

// This table runs without read-back checks or a verdict.
TEST_P(EndOfPass, SaysWhatHappened) { ExpectBox(GetParam(), false); }

// This is the setUp for cases that keep the empty default card.
const auto kNone = [](FakeFileHost&, vidmend::CopyOptions&) {};

// The copies of recordings first to first + count - 1 (AddRecordings), at home
// already in the target folder from an earlier pass.
void AddCopiesAtHome(FakeFileHost& files, int count, int first = 1) {
  // Copy i is named for recording i's time: i = 1 gives "/videos/20090627-093450.mpg" and i = 2
  // gives "...093550.mpg". These are the names that CopiesWithoutTheirRecordingTime lists.
  for (int i = first; i < first + count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/videos/20090627-09%02d50.mpg", 33 + i);
    // No time is given here, unlike AddRecordings.
    files.AddFile(name, std::string(3000, 'v'));
  }
}

// A card as the camcorders of MOD recordings write it: SD_VIDEO at its root.
void AddModCard(FakeFileHost& files) {
  // The folders must exist before the files go into them. Three .MOD files in two PRG folders
  // produce "SD_VIDEO/ holds 3 .MOD recordings".
  for (const char* folder : {"/card/SD_VIDEO", "/card/SD_VIDEO/PRG001", "/card/SD_VIDEO/PRG002"}) {
    files.AddFolder(folder);
  }
  for (const char* path : {"/card/SD_VIDEO/PRG001/MOV001.MOD", "/card/SD_VIDEO/PRG001/MOV002.MOD",
                           "/card/SD_VIDEO/PRG002/MOV003.MOD"}) {
    files.AddFile(path, "recording");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Passes, EndOfPass,
    ::testing::Values(
        Case{"EveryFileCopied",
             [](FakeFileHost& files, vidmend::CopyOptions&) { AddRecordings(files, "/card/", 3); },
             {}, "Done", "Copying Complete", false},
        Case{"SourceFolderMissing",
             [](FakeFileHost&, vidmend::CopyOptions& options) {
               // No folder by this name exists in the host, so the pass ends before any file.
               options.fromDirectory = "/crad/";
             },
             {}, "The folder /crad/ was not found. Nothing was copied.", "Copying Complete",
             true},
        Case{"SourceFolderUnreadable",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 2);
               // Two failures are queued, one for each time the source folder is listed.
               files.FailOn("FindFirst", "/card", {kDenied, kDenied});
             },
             {},
             "The folder /card/ could not be read: Permission denied. Nothing was copied.",
             "Copying Complete", true},
        Case{"NothingFound", kNone, {},
             "No files with the extension \"mpg\" were found in /card/.", "Copying Complete",
             true},
        Case{"NothingFoundBesideASubFolder",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               // The only recording sits in DCIM, and subfolders are off, so the box suggests the
               // tickbox.
               files.AddFolder("/card/DCIM");
               AddRecordings(files, "/card/DCIM/", 1);
             },
             {},
             "No files with the extension \"mpg\" were found in /card/. Sub-folders were not "
             "searched: tick \"Copy from subdirectories too\".",
             "Copying Complete", true},
        Case{"NothingFoundInSubFoldersEither",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               files.AddFolder("/card/DCIM");
               options.copyFromSubDirs = true;
             },
             {}, "No files with the extension \"mpg\" were found in /card/ or its sub-folders.",
             "Copying Complete", true},
        Case{"EmptyExtension",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               AddRecordings(files, "/card/", 1);
               // The extension is cleared after the recording is added. The hint offers the file's
               // own extension, "MPG", in its case as found.
               options.fromExtension.clear();
             },
             {},
             "No files with an empty extension were found in /card/. /card/ holds 1 .MPG "
             "recording: type MPG as the extension to copy.",
             "Copying Complete", true},
        Case{"IgnoredAndSpecialFilesSkipped",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 6);
               // Six recordings plus one special file make 7 entries. There is one scripted
               // Ignore, for MOV003. Any question about PIPE.MPG would have got Abort, so the
               // expected text shows the special file is skipped without a question.
               files.AddSpecial("/card/PIPE.MPG");
               files.FailOn("OpenSource", "/card/MOV003.MPG", {kDenied});
             },
             {PromptAnswer::Ignore},
             "5 of 7 files were copied. 2 were skipped: MOV003.MPG, PIPE.MPG.",
             "Copying Complete", true},
        Case{"SplitShotCountsAsOneRecording",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               for (const char* folder : {"/card/BDMV", "/card/BDMV/STREAM", "/card/BDMV/PLAYLIST"}) {
                 files.AddFolder(folder);
               }
               for (const char* clip : {"00001.MTS", "00002.MTS", "00003.MTS"}) {
                 files.AddFile(std::string("/card/BDMV/STREAM/") + clip, std::string(3000, 'v'));
               }
               // The playlist joins the three clips so that they count as two recordings. 00003 is
               // the one that fails and is ignored, giving "1 of 2".
               const auto list = vidmend::testing::PlayListBytes({{{"00001", 1}, {"00002", 6},
                                                                   {"00003", 1}}});
               files.AddFile("/card/BDMV/PLAYLIST/00000.MPL", std::string(list.begin(), list.end()));
               files.FailOn("OpenSource", "/card/BDMV/STREAM/00003.MTS", {kDenied});
               options.fromExtension = options.toExtension = "MTS";
               options.copyFromSubDirs = true;
             },
             {PromptAnswer::Ignore},
             "1 of 2 files was copied. 1 was skipped: BDMV/STREAM/00003.MTS.",
             "Copying Complete", true},
        Case{"MoreThanTenSkipped",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 12);
               // All twelve fail and each gets an Ignore. The box names the first ten and sums up
               // the rest as "and 2 more".
               for (int i = 1; i <= 12; ++i) {
                 char name[32];
                 std::snprintf(name, sizeof name, "/card/MOV%03d.MPG", i);
                 files.FailOn("OpenSource", name, {kDenied});
               }
             },
             std::deque<PromptAnswer>(12, PromptAnswer::Ignore),
             "0 of 12 files were copied. 12 were skipped: MOV001.MPG, MOV002.MPG, MOV003.MPG, "
             "MOV004.MPG, MOV005.MPG, MOV006.MPG, MOV007.MPG, MOV008.MPG, MOV009.MPG, "
             "MOV010.MPG and 2 more.",
             "Copying Complete", true},
        Case{"AbortedInASubFolder",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               options.copyFromSubDirs = true;
               AddRecordings(files, "/card/", 3);
               files.AddFolder("/card/DAY2");
               // Three recordings at the root and six in DAY2, numbered from 4, make 9. The root
               // ones are copied first, so the stop at DAY2/MOV004.MPG comes after 3. The path is
               // given relative to the card.
               AddRecordings(files, "/card/DAY2/", 6, 4);
               files.FailOn("OpenSource", "/card/DAY2/MOV004.MPG", {kDenied});
             },
             {PromptAnswer::Abort},
             "Copying was stopped at DAY2/MOV004.MPG. 3 of 9 files were copied before it.",
             "Copying Stopped", true},
        Case{"AbortedAtTheFirstAfterASkip",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 3);
               files.FailOn("OpenSource", "/card/MOV001.MPG", {kDenied});
               // MOV001 is ignored and MOV002 is aborted. The stop message still lists the earlier
               // skip.
               files.FailOn("OpenSource", "/card/MOV002.MPG", {kDenied});
             },
             {PromptAnswer::Ignore, PromptAnswer::Abort},
             "Copying was stopped at MOV002.MPG. 0 of 3 files were copied before it. 1 was "
             "skipped: MOV001.MPG.",
             "Copying Stopped", true},
        Case{"CopiesWithoutTheirRecordingTime",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 3);
               // These are the copies of MOV001 and MOV002 (see AddCopiesAtHome). Their copying
               // succeeds, but their times cannot be set.
               files.unstorableTimes = {"/videos/20090627-093450.mpg",
                                        "/videos/20090627-093550.mpg"};
             },
             {},
             "3 of 3 files were copied.\n\n2 copies could not be given their recording time: "
             "20090627-093450.mpg, 20090627-093550.mpg.",
             "Copying Complete", true},
        Case{"EntryNotExamined",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               options.copyFromSubDirs = true;
               AddRecordings(files, "/card/", 2);
               // DAY2 is reported in the box's last part, with its full path and the wording of
               // kDenied.
               files.AddUnexamined("/card/DAY2", kDenied);
             },
             {},
             "2 of 2 files were copied.\n\n1 entry could not be examined: /card/DAY2 "
             "(Permission denied).",
             "Copying Complete", true},
        Case{"SameRecordingUnderTwoNamesIsDone",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               files.AddFile("/card/MOV001.MPG", "recording");
               files.AddFile("/card/MOV001-LINK.MPG", "recording");
               for (const char* path : {"/card/MOV001.MPG", "/card/MOV001-LINK.MPG"}) {
                 // The two names share one identity, so they count as one recording and the pass
                 // ends plainly "Done".
                 files.nodes[path].identity = "inode 7";
               }
             },
             {}, "Done", "Copying Complete", false},
        Case{"CardImportedAgain",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 3);
               // All three copies are already at home, so the box says "Done" and names them as
               // already copied, with no warning.
               AddCopiesAtHome(files, 3);
             },
             {}, "Done. 3 files were already copied.", "Copying Complete", false},
        Case{"OneAlreadyCopied",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 3);
               AddCopiesAtHome(files, 1);
             },
             {}, "Done. 2 files were copied; 1 was already copied.", "Copying Complete", false},
        Case{"AlreadyCopiedAndOneSkipped",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 5);
               // Four are at home and the fifth fails and is ignored. None was copied in this
               // pass, and the box is a warning.
               AddCopiesAtHome(files, 4);
               files.FailOn("OpenSource", "/card/MOV005.MPG", {kDenied});
             },
             {PromptAnswer::Ignore},
             "0 of 5 files were copied. 4 were already copied. 1 was skipped: MOV005.MPG.",
             "Copying Complete", true},
        Case{"TheOneFileSkipped",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               // With a single file, "file" and "was" stay singular: "0 of 1 file was copied".
               AddRecordings(files, "/card/", 1);
               files.FailOn("OpenSource", "/card/MOV001.MPG", {kDenied});
             },
             {PromptAnswer::Ignore}, "0 of 1 file was copied. 1 was skipped: MOV001.MPG.",
             "Copying Complete", true},
        Case{"OtherKindOnTheCard",
             [](FakeFileHost& files, vidmend::CopyOptions&) { AddModCard(files); }, {},
             "No files with the extension \"mpg\" were found in /card/. SD_VIDEO/ holds 3 .MOD "
             "recordings: type MOD as the extension to copy and mpg for the copies, and tick "
             "\"Copy from subdirectories too\".",
             "Copying Complete", true},
        Case{"OtherKindInTheSourceFolderItself",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               // The .MTS file lies in the source folder itself, so the hint says nothing about
               // ticking subfolders.
               files.AddFile("/card/00001.MTS", "recording");
               options.copyFromSubDirs = true;
             },
             {},
             "No files with the extension \"mpg\" were found in /card/ or its sub-folders. "
             "/card/ holds 1 .MTS recording: type MTS as the extension to copy.",
             "Copying Complete", true},
        Case{"SubFolderUnreadable",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               options.copyFromSubDirs = true;
               AddRecordings(files, "/card/", 1);
               files.AddFolder("/card/DAY2");
               // Both the count before the pass and the pass meet the fault.
               files.FailOn("FindFirst", "/card/DAY2", {kDenied, kDenied});
             },
             {},
             "1 of 1 file was copied.\n\n1 folder could not be read: /card/DAY2/ (Permission "
             "denied).",
             "Copying Complete", true},
        // Told once though both sweeps of the pass meet it.
        Case{"WhatIsNotVidmendsToRemove",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 1);
               files.notOurLeftovers = {"/videos/.vidmend-temporaries is a symbolic link"};
             },
             {},
             "1 of 1 file was copied.\n\n/videos/.vidmend-temporaries is a symbolic link, not "
             "a file of Vidmend's: remove it by hand.",
             "Copying Complete", true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The verdict on the card under what happened, in plain words.
class EndOfPassVerdict : public ::testing::TestWithParam<Case> {};

// Here each pass runs as the dialog runs it, every copy read back and the card judged.
TEST_P(EndOfPassVerdict, SaysWhetherTheCardCanBeFormatted) { ExpectBox(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(
    Cards, EndOfPassVerdict,
    ::testing::Values(
        Case{"EveryRecordingReadBack",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 3);
               // The .MOI file beside the recordings is not reported as an uncopied file.
               files.AddFile("/card/MOV001.MOI", "index");
             },
             {},
             "Done\n\nEvery recording was read back from the target folder and is identical. "
             "The card can be formatted.",
             "Copying Complete", false},
        Case{"OtherFilesOnTheCard",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               // Two photos not copied are listed as the first path "and 1 more".
               AddRecordings(files, "/card/", 2);
               files.AddFolder("/card/DCIM");
               files.AddFile("/card/DCIM/IMG_0001.JPG", "photo");
               files.AddFile("/card/DCIM/IMG_0002.JPG", "photo");
             },
             {},
             "Done\n\nEvery recording was read back from the target folder and is identical.\n\n"
             "The card also holds 2 files that were not copied (DCIM/IMG_0001.JPG and 1 more): "
             "copy them before you format it.",
             "Copying Complete", false},
        Case{"TheTargetFolderOnTheCard",
             [](FakeFileHost& files, vidmend::CopyOptions& options) {
               AddRecordings(files, "/card/", 1);
               files.AddFolder("/card/videos");
               // The target folder is inside the source card. The verdict forbids formatting even
               // though every copy succeeded.
               options.toDirectory = "/card/videos/";
             },
             {},
             "Done\n\nDo not format the card: the target folder is on the card itself.",
             "Copying Complete", false},
        Case{"ACopyThatReadsBackChanged",
             [](FakeFileHost& files, vidmend::CopyOptions&) {
               AddRecordings(files, "/card/", 2);
               // Reading back a copy now gives different bytes. The scripted Ignore skips MOV001,
               // the file that fails its check, and the verdict forbids formatting.
               files.flippedByte = 7;
             },
             {PromptAnswer::Ignore},
             "1 of 2 files was copied. 1 was skipped: MOV001.MPG.\n\nDo not format the card "
             "yet: not every recording was copied and read back.",
             "Copying Complete", true},
        Case{"NothingFound", kNone, {},
             "No files with the extension \"mpg\" were found in /card/.", "Copying Complete",
             true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
