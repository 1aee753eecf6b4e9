// vidmend-cli --check and --repair run on real folders: exit statuses, the
// JSON read back by a JSON parser, and a repair killed part way.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <limits>
#include <set>
#include <thread>

#include "cli_run_fixture.h"
#include "kept_record.h"
#include "movie_sidecar_bytes.h"
#include "recordings.h"

namespace vidmend::testing {
namespace {

const std::string kNeedsRepair = CamcorderPack(DisplayWidth::w720) + std::string(2048, 'y');
const std::string kCorrect = CamcorderPack(DisplayWidth::w704) + std::string(2048, 'y');
const std::string kOther = std::string(5000, 'z');

class CheckRepairTest : public CliRunTest {
 protected:
  void WriteLibrary(bool withNeedsRepair) {
    WriteFile(source + "/correct.mpg", kCorrect, RecordedAt());
    WriteFile(source + "/sub/other.MPG", kOther, RecordedAt());
    if (withNeedsRepair) WriteFile(source + "/sub/wide.mpg", kNeedsRepair, RecordedAt());
  }
};

// Each case writes a fresh library and runs one command line. The exit codes are 0 when nothing is
// left to mend, 4 when a check or a dry run finds something, 3 when some file fails, and 2 for a
// bad command line. A case with a missing file and a repair still mends wide.mpg, so an error does
// not stop the other files. When a file needs repair and another file fails, the result is 3.
TEST_F(CheckRepairTest, ExitStatusSaysWhatWasFound) {
  struct ExitCase {
    const char* name;
    bool needsRepair;
    std::vector<std::string> arguments;  // "@" stands for the library folder
    int exitCode;
    bool repaired;
    // With 0444 the repair cannot write the file and ends with 3, while a check only reads it and
    // still reports 4.
    mode_t mode = 0644;  // of the file that needs repair
  };
  const ExitCase cases[] = {
      {"check finds nothing to repair", false, {"--check", "-r", "@"}, 0, false},
      {"check finds a file to repair", true, {"--check", "-r", "@"}, 4, false},
      {"check outside sub-folders", true, {"--check", "@"}, 0, false},
      {"check of a missing file", true, {"--check", "-r", "@", "@/gone.mpg"}, 3, false},
      {"repair -n changes nothing", true, {"--repair", "-rn", "@"}, 4, false},
      {"repair mends", true, {"--repair", "--recursive", "@"}, 0, true},
      {"repair of a file named", true, {"--repair", "@/sub/wide.mpg"}, 0, true},
      {"repair of a folder of other files", true, {"--repair", "-e", "txt", "-r", "@"}, 0, false},
      {"repair with a missing file", true, {"--repair", "-r", "@/nothing", "@"}, 3, true},
      {"repair of a read-only file", true, {"--repair", "-r", "@"}, 3, false, 0444},
      {"check of a read-only file", true, {"--check", "-r", "@"}, 4, false, 0444},
      {"no path", true, {"--check"}, 2, false},
      {"both modes", true, {"--check", "--repair", "@"}, 2, false},
      {"-n without repair", true, {"--check", "-n", "@"}, 2, false},
      {"copy option", true, {"--check", "-d", "@"}, 2, false},
      {"empty extension", true, {"--check", "-e", "", "@"}, 2, false},
      {"wildcard extension", true, {"--repair", "-r", "-e", "*", "@"}, 2, false},
      {"extension with a folder", true, {"--check", "-e", "sub/wide.mpg", "@"}, 2, false},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteLibrary(c.needsRepair);
    if (c.needsRepair) {
      ASSERT_EQ(::chmod((source + "/sub/wide.mpg").c_str(), c.mode), 0);
    }
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
      // "@/gone.mpg" becomes source + "/gone.mpg". The empty argument given to -e reads a[0] as
      // the string's terminating null, so it passes through unchanged.
      arguments.push_back(a[0] == '@' ? source + a.substr(1) : a);
    }
    const CliResult r = Run(arguments);
    EXPECT_TRUE(r.exited && r.exitCode == c.exitCode) << Describe(r);
    if (c.needsRepair) {
      // The bytes stay exactly as written only when the case expects no repair.
      EXPECT_EQ(ReadFile(source + "/sub/wide.mpg") == kNeedsRepair, !c.repaired);
      // A repair must keep the modified time the file had, so it is checked whether the file was
      // mended or not.
      EXPECT_EQ(ModifiedTime(source + "/sub/wide.mpg"), RecordedAt());
    }
    // Removing the library makes the next case start with only the files it writes itself.
    std::filesystem::remove_all(source);
  }
}

// Names a file system allows but a terminal or a parser may choke on.
const std::vector<std::string> kAwkwardNames = {
    "new\nline.mpg",       "quote\"back\\slash\ttab.mpg", "\xc3\xbcnicode \xe2\x82\xac.mpg",
    "latin1 \xe9t\xe9.mpg", "bad\xff\xfe.mpg",            "overlong\xc0\xaf.mpg",
    "surrogate\xed\xa0\x80.mpg", "cut\xe2\x82.mpg",       "ctrl\x01\x1f\x7f.mpg",
    "c1 \xc2\x80\xc2\x9b[2J\xc2\x9f.mpg",
};

// Turns each byte into two lowercase hex digits, so "\xff" becomes "ff". The cast to unsigned char
// keeps bytes above 0x7f from being sign-extended. The buffer holds the two digits and snprintf's
// terminating null.
std::string Hex(const std::string& bytes) {
  std::string out;
  char two[3];
  for (const char c : bytes) {
    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(c));
    out += two;
  }
  return out;
}

// Every line of out through Python's strict JSON parser: the paths back as
// bytes (in hex), one per line with their status, then the summary's counts.
std::string ReadBackWithPython(const ScratchFolder& scratch, const std::string& out) {
  // The whole output is decoded as strict UTF-8, so any invalid byte written raw makes Python fail
  // and the exit status nonzero. Re-encoding with surrogateescape gives back a byte that is not
  // UTF-8 only if the JSON carried it as the matching escaped surrogate. The blocks are sorted so
  // their repr can be compared as plain text. The last line must be the summary.
  const std::string script = R"(import json, sys
lines = open(sys.argv[1], 'rb').read().decode('utf-8').splitlines()
for line in lines[:-1]:
    record = json.loads(line)
    print(record['path'].encode('utf-8', 'surrogateescape').hex(), record['status'],
          sorted(record['blocks'].items()), record.get('error', ''))
summary = json.loads(lines[-1])['summary']
print(summary['files'], summary['needs-repair'], summary['error'], summary['bytes'])
)";
  WriteFile(scratch / "read.py", script);
  WriteFile(scratch / "out.json", out);
  const std::string command = "python3 '" + scratch / "read.py" + "' '" + scratch / "out.json" +
                              "' > '" + scratch / "parsed.txt" + "' 2>&1";
  const int status = std::system(command.c_str());
  const std::string parsed = ReadFile(scratch / "parsed.txt");
  EXPECT_EQ(status, 0) << parsed;
  return parsed;
}

TEST_F(CheckRepairTest, JsonOfAnyNameIsReadBackToTheSameBytes) {
  std::set<std::string> expected;
  // This is Python's repr of the sorted block counts. Every awkward name holds kNeedsRepair, so
  // only display720 counts one block.
  const std::string blocks =
      "[('display540', 0), ('display540Aspect', 0), ('display704', 0), ('display720', 1)]";
  for (const std::string& name : kAwkwardNames) {
    WriteFile(source + "/" + name, kNeedsRepair);
    // The trailing space comes from print separating the empty error field.
    expected.insert(Hex(source + "/" + name) + " needs-repair " + blocks + " ");
  }
  // The missing path has an invalid byte and a newline of its own. It gets status error, zero in
  // every block count, and the system's message for a missing file.
  const std::string missing = source + "/gone\xff\n.mpg";
  expected.insert(Hex(missing) +
                  " error [('display540', 0), ('display540Aspect', 0), ('display704', 0), "
                  "('display720', 0)] No such file or directory");

  // One failing path makes the exit 3 even though ten files need repair.
  const CliResult r = Run({"--check", "--json", source, missing});
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  // No control reaches the terminal raw, 8-bit ones included.
  EXPECT_EQ(r.out.find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(r.out.find("c1 \\u0080\\u009b[2J\\u009f.mpg"), std::string::npos) << r.out;
  std::istringstream parsed(ReadBackWithPython(scratch, r.out));
  std::set<std::string> records;
  std::string line;
  // This reads at most eleven records, the ten names plus the missing path. A set is used so the
  // order in which the folder lists them does not matter.
  for (std::size_t i = 0; i <= kAwkwardNames.size() && std::getline(parsed, line); ++i) {
    records.insert(line);
  }
  EXPECT_EQ(records, expected);
  std::getline(parsed, line);
  // 11 files, 10 needing repair and 1 error. The bytes count only the ten files that exist: 10 ×
  // kNeedsRepair.size().
  EXPECT_EQ(line, std::to_string(kAwkwardNames.size() + 1) + " " +
                      std::to_string(kAwkwardNames.size()) + " 1 " +
                      std::to_string(kAwkwardNames.size() * kNeedsRepair.size()));
}

TEST_F(CheckRepairTest, FileReachedTwiceIsExaminedOnce) {
  WriteFile(source + "/a.mpg", kNeedsRepair, RecordedAt());
  // b.mpg is a hard link to the same inode. The file is therefore reached through the folder and
  // by both names.
  ASSERT_EQ(::link((source + "/a.mpg").c_str(), (source + "/b.mpg").c_str()), 0);
  const CliResult r = Run({"--repair", source, source + "/a.mpg", source + "/b.mpg"});
  EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
  // The file is repaired once. A second visit after the repair would have reported it correct,
  // which the next line rules out.
  EXPECT_EQ(CountOf(r.out, "repaired: "), 1) << r.out;
  EXPECT_EQ(CountOf(r.out, "correct: "), 0) << r.out;
  // Checking b.mpg checks the shared inode, so its time was kept through the repair.
  EXPECT_EQ(ModifiedTime(source + "/b.mpg"), RecordedAt());
}

TEST_F(CheckRepairTest, FileHeldByAnotherRepairIsAnErrorThatSaysSo) {
  WriteFile(source + "/a.mpg", kNeedsRepair, RecordedAt());
  const int held = ::open((source + "/a.mpg").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  // The test holds the exclusive lock until Run returns, so the CLI must not wait on the lock.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const CliResult r = Run({"--repair", source});
  ::close(held);
  EXPECT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(CountOf(r.out, ": another repair of it is running"), 1) << r.out;
  EXPECT_EQ(ReadFile(source + "/a.mpg"), kNeedsRepair);
}

// Each status in plain words, the blocks counted in their number; the summary
// line keeps its form.
TEST_F(CheckRepairTest, LinesSayInWordsWhatEachFileAnnounces) {
  // Going by the expected lines, the 0x23 recording has its two 540 blocks reported at 4:3 and
  // mended to 16:9. The 0x33 one in narrow.mpg has only its width mended.
  const std::string wide = NarrowRecording(0x23).source + CamcorderPack(DisplayWidth::w720);
  WriteFile(source + "/one720.mpg", kNeedsRepair);
  WriteFile(source + "/wide.mpg", wide);
  WriteFile(source + "/narrow.mpg", NarrowRecording(0x33).source);
  WriteFile(source + "/right.mpg", kCorrect);
  WriteFile(source + "/text.mpg", kOther);
  const std::string gone = source + "/gone.mpg";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"--check", source, gone},
       {"error: " + gone + ": No such file or directory\n",
        "needs repair: " + source + "/narrow.mpg: 2 blocks announce 540 (mended to 704)",
        "needs repair: " + source +
            "/one720.mpg: 1 block announces display width 720 (mended to 704)",
        "correct: " + source + "/right.mpg: 1 block announces display width 704, nothing to mend",
        "other: " + source + "/text.mpg: no block announces the camcorder's picture format; not a "
                             "recording that is mended",
        "needs repair: " + source +
            "/wide.mpg: 1 block announces display width 720 (mended to 704); 2 blocks announce "
            "540 at 4:3 (mended to 704 at 16:9)",
        "6 files, 23.4 KB: 3 needs-repair, 0 repaired, 1 correct, 1 other, 1 error\n"}},
      {{"--repair", source + "/wide.mpg", source + "/right.mpg"},
       {"repaired: " + source +
            "/wide.mpg: 1 block announced display width 720 (now 704); 2 blocks announced 540 "
            "at 4:3 (now 704 at 16:9)",
        "correct: " + source + "/right.mpg: 1 block announces display width 704, nothing to mend",
        "2 files, 10.2 KB: 0 needs-repair, 1 repaired, 1 correct, 0 other, 0 error\n"}},
  };
  for (const Case& c : cases) {
    const CliResult r = Run(c.arguments);
    // Each expected line only has to appear somewhere in the output, so their order is not
    // checked.
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << Describe(r);
    }
  }
}

// A file whose blocks were all mended by a repair that was cut off before it
// gave the time back: the lines say what is left to do, and what was done.
TEST_F(CheckRepairTest, TimeLeftToGiveBackIsSaidInWords) {
  const std::string cut = source + "/cut.mpg";
  // The content is already correct, so the only thing left to do is give the time back. WriteFile
  // is called without a time here, so the file gets the time of the write.
  WriteFile(cut, kCorrect);
  // The kept record holds nanoseconds since the epoch.
  const std::int64_t recorded = static_cast<std::int64_t>(RecordedAt()) * 1'000'000'000;
  const std::string record = KeptRecordOf(recorded, kCorrect);
  if (::setxattr(cut.c_str(), "user.vidmend.times", record.data(), record.size(), 0) != 0) {
    // Only a file system without user attributes may refuse here. The record then goes into the
    // times file kept beside the recording.
    ASSERT_EQ(errno, ENOTSUP);
    std::ofstream(KeptTimesFileName(cut, "/"), std::ios::binary) << record;
  }
  struct Case {
    const char* mode;
    std::string line;
  };
  const Case cases[] = {
      {"--check",
       "needs repair: " + cut + ": a repair was cut off before it gave the file its time back\n"},
      {"--repair",
       "repaired: " + cut + ": the time it had before a repair that was cut off is back\n"},
  };
  for (const Case& c : cases) {
    const CliResult r = Run({c.mode, cut});
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.line << Describe(r);
  }
  // The repair has set the time from the record in place of the time of the write.
  EXPECT_EQ(ModifiedTime(cut), RecordedAt());
}

// A times record that is not one of this file's times is told and dropped,
// never put back: one not whole, one of a time no recording has, one that
// holds the time the file has already (a repair cut off once the time was
// back). A correct file is never opened for writing because of one: a
// read-only file stays correct, and later checks stay as they were.
TEST_F(CheckRepairTest, RecordsNotPutBackAreToldAndDropped) {
  const std::string path = source + "/a.mpg";
  const std::int64_t recorded = static_cast<std::int64_t>(RecordedAt()) * 1'000'000'000;
  struct Case {
    const char* name;
    std::string record;
    const char* problem;
  };
  // The five records are a truncated one, zero, the largest and smallest 64-bit times, and the
  // exact time the file already has. Each must be reported and dropped, never applied.
  const Case cases[] = {
      {"not a record", "\x01garbage", "a times record that is not whole"},
      {"time 0", KeptRecordOf(0, kCorrect), "a times record with a time no recording has"},
      {"latest time", KeptRecordOf(std::numeric_limits<std::int64_t>::max(), kCorrect),
       "a times record with a time no recording has"},
      {"earliest time", KeptRecordOf(std::numeric_limits<std::int64_t>::min(), kCorrect),
       "a times record with a time no recording has"},
      {"the file's own time", KeptRecordOf(recorded, kCorrect),
       "a times record of the time it has already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(path, kCorrect, RecordedAt());
    // The file is made read-only because the comment above requires a correct file never to be
    // opened for writing over a bad record.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::setxattr(path.c_str(), "user.vidmend.times", c.record.data(), c.record.size(), 0), 0)
        << std::strerror(errno);
    const std::string correct = "correct: " + path + ": 1 block announces display width 704, nothing to mend [";

    const CliResult checked = Run({"--check", path});
    EXPECT_TRUE(checked.exited && checked.exitCode == 0) << Describe(checked);
    // A check leaves the exit at 0 and only notes, inside the brackets, that --repair will drop
    // the record.
    EXPECT_NE(checked.out.find(correct + c.problem + ": --repair drops it]"), std::string::npos)
        << Describe(checked);
    const CliResult repaired = Run({"--repair", "--json", path});
    EXPECT_TRUE(repaired.exited && repaired.exitCode == 0) << Describe(repaired);
    EXPECT_NE(repaired.out.find("\"recordNote\": \"" + std::string(c.problem) + ", dropped\""),
              std::string::npos)
        << Describe(repaired);
    // Only getxattr's failure matters here. The buffer is never read.
    char value[300];
    EXPECT_LT(::getxattr(path.c_str(), "user.vidmend.times", value, sizeof value), 0);
    // Dropping the record must not change the time.
    EXPECT_EQ(ModifiedTime(path), RecordedAt());
    const CliResult again = Run({"--check", path});
    EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
    EXPECT_EQ(again.out.find("times record"), std::string::npos) << Describe(again);
    ::chmod(path.c_str(), 0644);
  }
}

// A path is examined with its own file time, never with that of a name that
// differs from it in letter case only, whichever the folder lists first.
TEST_F(CheckRepairTest, FileTimeIsThatOfTheFileNamed) {
  const auto sidecar = SidecarBytes({});
  // The two names differ only in case, so the folder needs a case-sensitive file system to hold
  // both. Each name carries its own distinct time.
  const std::time_t upper = UtcTime(2009, 6, 30, 10, 2, 11);
  const std::time_t lower = UtcTime(2001, 2, 3, 4, 5, 6);
  for (const bool upperFirst : {true, false}) {
    SCOPED_TRACE(upperFirst ? "named file made first" : "other spelling made first");
    const std::string folder = source + (upperFirst ? "/first" : "/second");
    for (int i = 0; i < 2; ++i) {
      // When upperFirst is true, i = 0 writes MOV001.MOD. Otherwise i = 0 writes mov001.mod and
      // MOV001.MOD comes second. This covers both creation orders.
      if ((i == 0) == upperFirst) {
        WriteFile(folder + "/MOV001.MOD", kCorrect, upper);
      } else {
        WriteFile(folder + "/mov001.mod", kCorrect, lower);
      }
    }
    WriteFile(folder + "/MOV001.MOI", std::string(sidecar.begin(), sidecar.end()));
    const CliResult text = Run({"--check", folder + "/MOV001.MOD"});
    // The time reported is always upper's, whichever spelling was created first.
    EXPECT_NE(text.out.find("file time 2009-06-30 10:02:11"), std::string::npos) << Describe(text);
    const CliResult json = Run({"--check", "--json", folder + "/MOV001.MOD"});
    EXPECT_NE(json.out.find("\"fileTime\": \"2009-06-30 10:02:11\""), std::string::npos)
        << Describe(json);
  }
}

// A record of times whose recording is gone is told by a check and dropped by
// a repair; the record of a file that is there, long name or not, is its
// file's and stays.
TEST_F(CheckRepairTest, RecordWhoseRecordingIsGoneIsToldAndDropped) {
  // This is a 250-character name. The orphan's pattern, a dot before and ".vidmend-times" after,
  // would make a kept name of this length 265 bytes. The test checks that whatever name
  // KeptTimesFileName gives is still tied to its recording.
  const std::string longName = std::string(246, 'n') + ".mpg";
  WriteFile(source + "/a.mpg", kCorrect);
  WriteFile(source + "/" + longName, kCorrect);
  const std::string orphan = source + "/.gone.mpg.vidmend-times";
  const std::vector<std::string> kept = {KeptTimesFileName(source + "/a.mpg", "/"),
                                         KeptTimesFileName(source + "/" + longName, "/")};
  const std::string record = KeptRecordOf(static_cast<std::int64_t>(RecordedAt()) * 1'000'000'000, kCorrect);
  for (const std::string& path : kept) WriteFile(path, record);
  WriteFile(orphan, record);

  const CliResult checked = Run({"--check", source});
  EXPECT_TRUE(checked.exited && checked.exitCode == 0) << Describe(checked);
  // The orphan is reported on stderr exactly once, and the check still exits 0.
  EXPECT_EQ(CountOf(checked.err, orphan + ": a times record whose recording is gone; --repair drops it\n"), 1)
      << Describe(checked);
  // Only the orphan is mentioned. The records of a.mpg and the long name are recognised as
  // belonging to their recordings.
  EXPECT_EQ(CountOf(checked.err, "times record"), 1) << Describe(checked);
  // A check removes nothing.
  EXPECT_TRUE(Exists(orphan));

  const CliResult repaired = Run({"--repair", source});
  EXPECT_TRUE(repaired.exited && repaired.exitCode == 0) << Describe(repaired);
  EXPECT_EQ(CountOf(repaired.err, orphan + ": a times record whose recording is gone; dropped\n"), 1)
      << Describe(repaired);
  EXPECT_FALSE(Exists(orphan));
  for (const std::string& path : kept) EXPECT_TRUE(Exists(path)) << path;

  // One that is no file of a repair's is never promised a removal, nor removed.
  const std::string link = source + "/.link.mpg.vidmend-times";
  // The symlink is named like a times record but points elsewhere. Neither mode may remove it or
  // follow it to remove its target.
  ASSERT_EQ(::symlink("/etc/passwd", link.c_str()), 0);
  for (const char* mode : {"--check", "--repair"}) {
    SCOPED_TRACE(mode);
    const CliResult r = Run({mode, source});
    // A check only reports the link and exits 0. A repair cannot drop it, so it ends with 3.
    EXPECT_TRUE(r.exited && r.exitCode == (std::string(mode) == "--check" ? 0 : 3)) << Describe(r);
    EXPECT_EQ(CountOf(r.err, link + ": a times record whose recording is gone; not a regular "
                                    "file: remove it by hand\n"),
              1)
        << Describe(r);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
  }
}

// With no file in the folders named, files below them are pointed out.
TEST_F(CheckRepairTest, FilesOnlyInSubFoldersAreHinted) {
  // The top folder holds no file with the default extension. c.txt does not count, while b.MPG
  // shows that the extension matches regardless of case.
  WriteFile(source + "/sub/a.mpg", kNeedsRepair);
  WriteFile(source + "/sub/deeper/b.MPG", kCorrect);
  WriteFile(source + "/c.txt", kCorrect);
  for (const std::string& mode : {"--check", "--repair"}) {
    const CliResult r = Run({mode, source});
    EXPECT_TRUE(r.exited && r.exitCode == 0) << Describe(r);
    // The hint counts a.mpg and b.MPG below the named folder.
    EXPECT_EQ(r.out, "0 files (2 in sub-folders: add -r), 0 bytes: 0 needs-repair, 0 repaired, "
                     "0 correct, 0 other, 0 error\n");
  }
  const CliResult json = Run({"--check", "--json", source});
  // The JSON output never carries the hint.
  EXPECT_EQ(json.out.find("sub-folders"), std::string::npos) << json.out;
  const CliResult other = Run({"--check", "-e", "txt", source});
  // With -e txt, c.txt is found in the named folder itself, so no hint is given.
  EXPECT_EQ(other.out.find("sub-folders"), std::string::npos) << other.out;
}

// A reader that goes away ends the run as it would end cat: quietly.
TEST_F(CheckRepairTest, ReaderThatWentAwayEndsTheRunQuietly) {
  for (int i = 0; i < 3; ++i) WriteFile(source + "/" + std::to_string(i) + ".mpg", kNeedsRepair);
  for (const std::string& mode : {"--check", "--repair"}) {
    // In this run the reader of stdout is gone, so a write to it raises SIGPIPE. The run must die
    // of that signal with nothing written to stderr.
    const CliResult r =
        RunCli({mode, source}, scratch.path(), CliStart{.output = CliOutput::ReaderGone});
    EXPECT_EQ(r.signal, SIGPIPE) << Describe(r);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(CheckRepairTest, SpecialFilesAreNeverOpened) {
  WriteFile(source + "/a.mpg", kCorrect);
  // A FIFO opened for reading blocks until a writer appears, so opening it would hang the run. It
  // must be recognised from its type alone.
  ASSERT_EQ(::mkfifo((source + "/pipe.mpg").c_str(), 0644), 0);
  const CliResult walked = Run({"--check", source});
  EXPECT_TRUE(walked.exited && walked.exitCode == 0) << Describe(walked);
  // When walking a folder, the FIFO is reported on stderr once, and the check still exits 0.
  EXPECT_EQ(CountOf(walked.err, "pipe.mpg is not a regular file"), 1) << walked.err;

  // Special files named directly, a FIFO and a character device, are reported on stdout as errors,
  // so the exit is 3.
  const CliResult named = Run({"--repair", source + "/pipe.mpg", "/dev/null"});
  EXPECT_TRUE(named.exited && named.exitCode == 3) << Describe(named);
  EXPECT_EQ(CountOf(named.out, ": not a regular file"), 2) << named.out;
}

// A recording-like file in which every block but every third needs mending.
void WriteBigRecording(const std::string& path, std::size_t mebibytes) {
  std::string chunk;
  // Pieces are added until the chunk reaches one mebibyte. With i % 3 they cycle through a 540
  // pack, a 720 pack and a plain filler block. The filler letter runs a through z, so neighbouring
  // blocks differ.
  for (int i = 0; chunk.size() < (1u << 20); ++i) {
    const char filler = static_cast<char>('a' + i % 26);
    chunk += i % 3 == 0   ? CamcorderPack(DisplayWidth::w540, 0x23, filler)
             : i % 3 == 1 ? CamcorderPack(DisplayWidth::w720, 0x23, filler)
                          : std::string(2048, filler);
  }
  std::ofstream file(path, std::ios::binary);
  for (std::size_t i = 0; i < mebibytes; ++i) file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  // A cut-off piece of a pack is written after the whole chunks.
  file << CamcorderPack(DisplayWidth::w540, 0x2A).substr(0, 700);
}

// Reads one byte at an offset with pread. It returns 0 when the file cannot be opened or the byte
// cannot be read.
char ByteAt(const std::string& path, off_t offset) {
  char byte = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    if (::pread(fd, &byte, 1, offset) != 1) byte = 0;
    ::close(fd);
  }
  return byte;
}

class StoppedRepairTest : public CheckRepairTest {
 protected:
  // The file is 32 MiB, large enough for the polling loop to catch the repair part way through.
  static constexpr std::size_t kMebibytes = 32;
  // The first display byte changes as soon as the repair starts writing.
  static constexpr off_t kFirstDisplay = 131;
  // This byte must stay unchanged while the repair is cut short and change once a repair finishes,
  // so it is a byte the repair reaches last.
  static constexpr off_t kLastDisplay = static_cast<off_t>(kMebibytes << 20) + 131;

  void SetUp() override {
    CheckRepairTest::SetUp();
    WriteBigRecording(stopped, kMebibytes);
    WriteBigRecording(whole, kMebibytes);
    // Both the access time and the modified time of stopped are set to RecordedAt. whole is only
    // compared by its bytes, so its time is left alone.
    const struct timespec times[2] = {{RecordedAt(), 0}, {RecordedAt(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stopped.c_str(), times, 0), 0);
    // Both files are built the same way, so this byte stands for the unmended value in either of
    // them.
    unmended = ByteAt(stopped, kFirstDisplay);
  }

  // Starts a repair of stopped and sends it signal once it has begun writing.
  CliResult RepairStoppedBy(int signal) {
    CliProcess child({"--repair", stopped}, scratch.path(), CliInput::DevNull);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Polls every 200 µs until the first display byte changes, the child exits, or 60 seconds
    // pass. The signal is sent in every case. A child that already finished shows up as a normal
    // exit in the caller's assertion.
    while (ByteAt(stopped, kFirstDisplay) == unmended && child.Running() &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    child.Kill(signal);
    return child.Result();
  }

  // The next repair finishes the file to the bytes of one never stopped.
  void ExpectFinishedByTheNextRepair() {
    // These two assertions confirm that the signal landed between the first write and the last.
    ASSERT_NE(ByteAt(stopped, kFirstDisplay), unmended) << "stopped before it began";
    ASSERT_EQ(ByteAt(stopped, kLastDisplay), unmended) << "stopped only after it was done";
    const CliResult again = Run({"--repair", stopped});
    EXPECT_TRUE(again.exited && again.exitCode == 0) << Describe(again);
    const CliResult uninterrupted = Run({"--repair", whole});
    EXPECT_TRUE(uninterrupted.exited && uninterrupted.exitCode == 0) << Describe(uninterrupted);
    // A repair resumed after the stop must end with exactly the bytes of one that ran through.
    EXPECT_TRUE(SameBytes(ReadFile(whole), ReadFile(stopped)));
  }

  const std::string stopped = source + "/stopped.mpg";
  const std::string whole = source + "/whole.mpg";
  char unmended = 0;
};

// The kill leaves the time of the kill on the file; the time it had was kept
// beside it, and the next repair gives it back.
TEST_F(StoppedRepairTest, RepairKilledPartWayIsFinishedByTheNextRun) {
  // SIGKILL cannot be caught, so the repair cannot restore the time itself. Only the kept record
  // lets the next run give it back.
  const CliResult r = RepairStoppedBy(SIGKILL);
  ASSERT_EQ(r.signal, SIGKILL) << "the repair ended before it could be killed\n" << Describe(r);
  ExpectFinishedByTheNextRepair();
  EXPECT_EQ(ModifiedTime(stopped), RecordedAt());
  const CliResult checked = Run({"--check", stopped});
  EXPECT_TRUE(checked.exited && checked.exitCode == 0) << Describe(checked);
}

TEST_F(StoppedRepairTest, InterruptedRepairGivesTheTimeBackAndSaysSo) {
  // SIGINT is caught. The repair stops with exit 3, reports the stop once, and gives the time back
  // before it ends.
  const CliResult r = RepairStoppedBy(SIGINT);
  ASSERT_TRUE(r.exited && r.exitCode == 3) << Describe(r);
  EXPECT_EQ(CountOf(r.out, "stopped before the end of the file"), 1) << r.out;
  EXPECT_EQ(ModifiedTime(stopped), RecordedAt());
  ExpectFinishedByTheNextRepair();
}

}  // namespace
}  // namespace vidmend::testing
