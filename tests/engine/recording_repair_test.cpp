// The examination and repair in place of recordings on disk, on a fake host.
#include "recording_repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "camcorder_pack.h"
#include "fake_recording_files.h"
#include "kept_times.h"
#include "kept_record.h"
#include "formats/picture_format.h"
#include "recording_examination.h"

namespace vidmend {
namespace {

using testing::CamcorderPack;
using testing::DisplayWidth;
using testing::FakeFileHost;
using testing::FakeRecordingFiles;

const std::string kPlain(kBlockSize, 'y');
const std::string kWide = CamcorderPack(DisplayWidth::w720);
const std::string kNarrow43 = CamcorderPack(DisplayWidth::w540, 0x23);
const std::string kNarrow169 = CamcorderPack(DisplayWidth::w540, 0x33);
const std::string kDone = CamcorderPack(DisplayWidth::w704);

std::string Repeat(const std::string& block, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += block;
  return out;
}

// The file as the copy pass would write it.
std::string Corrected(std::string bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
    CorrectBlock(reinterpret_cast<std::uint8_t*>(&bytes[at]), std::min(kBlockSize, bytes.size() - at));
  }
  return bytes;
}

struct Counts {
  std::uint64_t display720, display540Aspect, display540, display704;
};

struct ExaminationCase {
  const char* name;
  std::string bytes;
  RecordingStatus checked;   // by RepairMode::Check
  RecordingStatus repaired;  // by RepairMode::Repair
  Counts counts;
};

void PrintTo(const ExaminationCase& c, std::ostream* os) { *os << c.name; }

class ExaminationTest : public ::testing::TestWithParam<ExaminationCase> {
 protected:
  ExaminationTest() { tree.AddFile(kPath, GetParam().bytes); }

  std::optional<RecordingReport> Examine(RepairMode mode) {
    ExaminedFiles examined;
    return ExamineRecording(files, kPath, mode, examined);
  }
  void ExpectCounts(const RecordingReport& report) {
    const Counts& c = GetParam().counts;
    EXPECT_EQ(report.blocks.display720, c.display720);
    EXPECT_EQ(report.blocks.display540Aspect, c.display540Aspect);
    EXPECT_EQ(report.blocks.display540, c.display540);
    EXPECT_EQ(report.blocks.display704, c.display704);
    EXPECT_EQ(report.bytes, GetParam().bytes.size());
    EXPECT_EQ(report.error, "");
  }

  const std::string kPath = "/lib/a.mpg";
  FakeFileHost tree;
  FakeRecordingFiles files{tree};
};

TEST_P(ExaminationTest, CheckCountsAndChangesNothing) {
  const auto report = Examine(RepairMode::Check);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, GetParam().checked);
  ExpectCounts(*report);
  EXPECT_EQ(files.Bytes(kPath), GetParam().bytes);
  EXPECT_EQ(files.LogOf("OpenReadWrite"), std::vector<std::string>{});
  EXPECT_TRUE(files.AllClosed());
}

TEST_P(ExaminationTest, RepairWritesOnlyTheChangedBytesAndRestoresTheTime) {
  const auto report = Examine(RepairMode::Repair);
  ASSERT_TRUE(report);
  EXPECT_EQ(report->status, GetParam().repaired);
  ExpectCounts(*report);

  const std::string& original = GetParam().bytes;
  const std::string expected = Corrected(original);
  EXPECT_TRUE(files.Bytes(kPath) == expected) << "the repair differs from the copy pass";
  // One write per mended block, inside the first sector of its block, so
  // that a block is never left half mended.
  std::set<std::uint64_t> blocksChanged;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] != expected[i]) blocksChanged.insert(i / kBlockSize);
  }
  std::set<std::uint64_t> blocksWritten;
  for (const auto& write : files.writes) {
    EXPECT_LE(write.offset % kBlockSize + write.bytes.size(), 512u) << "at " << write.offset;
    EXPECT_TRUE(blocksWritten.insert(write.offset / kBlockSize).second)
        << "block at " << write.offset << " written twice";
  }
  EXPECT_EQ(blocksWritten, blocksChanged);

  EXPECT_EQ(files.Modified(kPath), FakeRecordingFiles::kModified);
  EXPECT_FALSE(files.HasRecord(kPath)) << "its kept times were left behind";
  if (blocksChanged.empty()) {
    EXPECT_EQ(files.LogOf("OpenReadWrite"), std::vector<std::string>{}) << "opened for writing";
  } else {
    // The times are kept before the first write; they go back after the
    // last, are flushed, and only then is the record of them dropped.
    const auto at = [&](const std::string& entry) {
      return std::find(files.log.begin(), files.log.end(), entry) - files.log.begin();
    };
    const auto lastWrite = files.log.rend() -
                           std::find(files.log.rbegin(), files.log.rend(), "WriteAt " + kPath) - 1;
    EXPECT_LT(at("KeepRecord " + kPath), at("WriteAt " + kPath));
    EXPECT_LT(lastWrite, at("RestoreTimes " + kPath));
    EXPECT_LT(at("RestoreTimes " + kPath), at("Flush " + kPath));
    EXPECT_LT(at("Flush " + kPath), at("DropRecord " + kPath));
  }
  EXPECT_TRUE(files.AllClosed());

  // A second repair finds nothing to do.
  files.log.clear();
  const auto again = Examine(RepairMode::Repair);
  ASSERT_TRUE(again);
  EXPECT_NE(again->status, RecordingStatus::Repaired);
  EXPECT_EQ(files.LogOf("OpenReadWrite"), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExaminationTest,
    ::testing::Values(
        ExaminationCase{"every_kind", kWide + kPlain + kNarrow43 + kNarrow169 + kDone + kWide,
                        RecordingStatus::NeedsRepair, RecordingStatus::Repaired, {2, 1, 1, 1}},
        ExaminationCase{"already_704", Repeat(kDone, 3) + kPlain, RecordingStatus::Correct,
                        RecordingStatus::Correct, {0, 0, 0, 3}},
        ExaminationCase{"no_pack_of_this_kind", Repeat(kPlain, 3) + "tail",
                        RecordingStatus::Other, RecordingStatus::Other, {0, 0, 0, 0}},
        ExaminationCase{"empty", "", RecordingStatus::Other, RecordingStatus::Other, {0, 0, 0, 0}},
        ExaminationCase{"short_last_block_holding_the_tested_bytes",
                        kDone + kNarrow43.substr(0, 134), RecordingStatus::NeedsRepair,
                        RecordingStatus::Repaired, {0, 1, 0, 1}},
        ExaminationCase{"short_last_block_without_them", kDone + kWide.substr(0, 133),
                        RecordingStatus::Correct, RecordingStatus::Correct, {0, 0, 0, 1}},
        // The buffer still holds the block read at the same place of the chunk
        // before: only the bytes of the file count.
        ExaminationCase{"short_last_block_over_a_whole_one_of_the_chunk_before",
                        Repeat(kWide, kExaminationChunk / kBlockSize) + kWide.substr(0, 133),
                        RecordingStatus::NeedsRepair, RecordingStatus::Repaired, {512, 0, 0, 0}},
        ExaminationCase{"pack_one_byte_off_a_block_boundary", "z" + kWide + kPlain.substr(1),
                        RecordingStatus::Other, RecordingStatus::Other, {0, 0, 0, 0}},
        // Several chunks, with corrections on both sides of every chunk boundary.
        ExaminationCase{"more_than_two_chunks", Repeat(kWide + Repeat(kPlain, 254) + kNarrow43, 5) +
                                                    kWide.substr(0, 1000),
                        RecordingStatus::NeedsRepair, RecordingStatus::Repaired, {6, 5, 0, 0}}));

// What an examination reports when the file cannot be had, or changes under it.
class ExaminationFailureTest : public ::testing::Test {
 protected:
  ExaminationFailureTest() {
    tree.AddFolder("/lib");
    tree.AddFile(kPath, kBytes);
  }
  RecordingReport Examine(RepairMode mode, const std::string& path = "/lib/a.mpg") {
    ExaminedFiles examined;
    auto report = ExamineRecording(files, path, mode, examined);
    EXPECT_TRUE(report);
    EXPECT_TRUE(files.AllClosed());
    return report.value_or(RecordingReport{});
  }
  void ExpectError(const RecordingReport& report, const std::string& reason) {
    EXPECT_EQ(report.status, RecordingStatus::Error);
    EXPECT_EQ(report.error, reason);
  }

  const std::string kPath = "/lib/a.mpg";
  // Two chunks and a bit, a correction in each.
  const std::string kBytes = Repeat(kWide + Repeat(kPlain, 511), 2) + kWide;
  FakeFileHost tree;
  FakeRecordingFiles files{tree};
};

TEST_F(ExaminationFailureTest, WhatCannotBeReadIsAnErrorWithTheSystemsReason) {
  tree.AddSpecial("/lib/pipe.mpg");
  ExpectError(Examine(RepairMode::Check, "/lib/gone.mpg"), "error 2");
  ExpectError(Examine(RepairMode::Check, "/lib/pipe.mpg"), "not a regular file");
  ExpectError(Examine(RepairMode::Check, "/lib"), "not a regular file");
  EXPECT_EQ(files.LogOf("OpenRead"), std::vector<std::string>{}) << "opened what is no file";
  files.readFailure[kPath] = 5;
  ExpectError(Examine(RepairMode::Repair), "error 5");
  EXPECT_EQ(files.Bytes(kPath), kBytes);
}

TEST_F(ExaminationFailureTest, ReadOnlyFileIsCheckedButNotRepaired) {
  files.readOnly.insert(kPath);
  EXPECT_EQ(Examine(RepairMode::Check).status, RecordingStatus::NeedsRepair);
  ExpectError(Examine(RepairMode::Repair), "error 13");
  EXPECT_EQ(files.Bytes(kPath), kBytes);
  EXPECT_EQ(files.Modified(kPath), FakeRecordingFiles::kModified);
}

// A file that someone else changes while it is examined or repaired: its size
// or its time differ from what they were when it was opened.
TEST_F(ExaminationFailureTest, FileChangedMeanwhileIsAnError) {
  struct Change {
    const char* name;
    RepairMode mode;
    std::uint64_t atRead;  // offset of the read after which it changes
    std::function<void(FakeRecordingFiles&, const std::string&)> change;
  };
  const Change changes[] = {
      {"grows while checked", RepairMode::Check, 0,
       [](FakeRecordingFiles& f, const std::string& p) { f.Bytes(p) += "more"; }},
      {"shrinks while checked", RepairMode::Check, 0,
       [](FakeRecordingFiles& f, const std::string& p) { f.Bytes(p).resize(kExaminationChunk); }},
      {"touched while checked", RepairMode::Check, kExaminationChunk,
       [](FakeRecordingFiles& f, const std::string& p) { ++f.Modified(p); }},
      {"written between two repaired chunks", RepairMode::Repair, kExaminationChunk,
       [](FakeRecordingFiles& f, const std::string& p) { f.Modified(p) += 7; }},
      {"grows while repaired", RepairMode::Repair, 2 * kExaminationChunk,
       [](FakeRecordingFiles& f, const std::string& p) { f.Bytes(p) += "more"; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    files.Bytes(kPath) = kBytes;
    files.Modified(kPath) = FakeRecordingFiles::kModified;
    bool changed = false;
    files.afterRead = [&](const std::string& path, std::uint64_t offset) {
      if (offset == c.atRead && !changed) c.change(files, path);
      changed = changed || offset == c.atRead;
    };
    ExpectError(Examine(c.mode), "the file changed while it was examined");
    EXPECT_TRUE(changed);
    // Someone else's change keeps the time they gave it.
    if (c.mode == RepairMode::Repair) {
      EXPECT_NE(files.Modified(kPath), FakeRecordingFiles::kModified);
    }
  }
}

// A stop between two chunks of a repair leaves the first mended, the rest as
// it was, the time put back and all of it on disk.
TEST_F(ExaminationFailureTest, StopEndsARepairBetweenChunks) {
  bool readOnce = false;
  files.afterRead = [&](const std::string&, std::uint64_t) { readOnce = true; };
  ExaminedFiles examined;
  const auto report = ExamineRecording(files, kPath, RepairMode::Repair, examined,
                                       [&] { return readOnce; });
  ASSERT_TRUE(report);
  ExpectError(*report, "stopped before the end of the file");
  const std::string& bytes = files.Bytes(kPath);
  EXPECT_EQ(bytes.substr(0, kExaminationChunk), Corrected(kBytes.substr(0, kExaminationChunk)));
  EXPECT_EQ(bytes.substr(kExaminationChunk), kBytes.substr(kExaminationChunk));
  EXPECT_EQ(files.Modified(kPath), FakeRecordingFiles::kModified);
  EXPECT_EQ(files.LogOf("Flush"), std::vector<std::string>{kPath});
  EXPECT_TRUE(files.AllClosed());
}

// What cannot be kept, put back or opened for writing leaves the file as it
// was, or with its times kept for the next run.
TEST_F(ExaminationFailureTest, TimesThatCannotBeKeptOrPutBack) {
  files.keepFailure = 28;
  ExpectError(Examine(RepairMode::Repair), "its times could not be kept before it was mended: error 28");
  EXPECT_EQ(files.Bytes(kPath), kBytes);
  EXPECT_EQ(files.LogOf("WriteAt"), std::vector<std::string>{}) << "written without its times kept";
  files.keepFailure = 0;

  files.heldByAnotherRepair.insert(kPath);
  ExpectError(Examine(RepairMode::Repair), "another repair of it is running");
  EXPECT_EQ(files.Bytes(kPath), kBytes);
  files.heldByAnotherRepair.clear();

  files.restoreFailure = 5;
  ExpectError(Examine(RepairMode::Repair), "error 5");
  ASSERT_TRUE(files.HasRecord(kPath)) << "the times were dropped before the file had them back";
  EXPECT_EQ(DecodeKeptTimes(files.Record(kPath)),
            (KeptTimes{FakeRecordingFiles::kModified, 0, kBytes.size(), testing::PrintOf(kBytes)}));
  files.restoreFailure = 0;
  EXPECT_EQ(Examine(RepairMode::Check).status, RecordingStatus::NeedsRepair);
  EXPECT_EQ(Examine(RepairMode::Repair).status, RecordingStatus::Repaired);
  EXPECT_EQ(files.Modified(kPath), FakeRecordingFiles::kModified);
  EXPECT_FALSE(files.HasRecord(kPath));
}

// A repair cut off by a kill or a crash leaves the times it kept beside the
// file, with its bytes in any state between the original and the mended; the
// next check says the file is not done, and the next repair puts them back.
// A record that is not of this file, not whole, or of a time no recording
// has, is told and dropped, never put back; one that holds the time the file
// has already is a leftover, not a repair to finish.
TEST(KeptTimesRepairTest, TimesKeptByACutOffRepairArePutBack) {
  constexpr std::int64_t kRecorded = 1234;
  constexpr std::int64_t kCutOff = 7777;
  const std::string original = kWide + kNarrow43 + kDone;
  const std::string half = Corrected(kWide) + kNarrow43 + kDone;
  const std::string mended = Corrected(original);
  // Another recording of the same size: other bytes in a block never mended.
  const std::string another = kWide + kNarrow43 + CamcorderPack(DisplayWidth::w704, 0x23, 'o');
  const auto kept = [&](std::int64_t modified, const std::string& of, std::uint64_t sizeOffset = 0) {
    return EncodeKeptTimes({modified, 0, of.size() + sizeOffset, testing::PrintOf(of)});
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string record;
    RecordingStatus checked;
    RecordingStatus repaired;
    std::int64_t modifiedAfter;
    const char* note;  // told of the record by the repair
  };
  const Case cases[] = {
      {"cut off half-way", half, kept(kRecorded, original), RecordingStatus::NeedsRepair,
       RecordingStatus::Repaired, kRecorded, ""},
      {"cut off after its last write", mended, kept(kRecorded, original),
       RecordingStatus::NeedsRepair, RecordingStatus::Repaired, kRecorded, ""},
      // Its bytes were never changed: the file's own time is the right one.
      {"cut off while the record was written", original,
       kept(kRecorded, original).substr(0, 20), RecordingStatus::NeedsRepair,
       RecordingStatus::Repaired, kCutOff, "a times record that is not whole, dropped"},
      {"record of another size", mended, kept(kRecorded, mended, 1), RecordingStatus::Correct,
       RecordingStatus::Correct, kCutOff, "a times record left by another file of this name, dropped"},
      {"record of another file of the same size", mended, kept(kRecorded, another),
       RecordingStatus::Correct, RecordingStatus::Correct, kCutOff,
       "a times record left by another file of this name, dropped"},
      {"record of another file, on a file to mend", original, kept(kRecorded, another),
       RecordingStatus::NeedsRepair, RecordingStatus::Repaired, kCutOff,
       "a times record left by another file of this name, dropped"},
      {"cut off after the time was back", mended, kept(kCutOff, mended),
       RecordingStatus::Correct, RecordingStatus::Correct, kCutOff,
       "a times record of the time it has already, dropped"},
      {"time 0", half, kept(0, original), RecordingStatus::NeedsRepair,
       RecordingStatus::Repaired, kCutOff, "a times record with a time no recording has, dropped"},
      {"latest time", mended, kept(std::numeric_limits<std::int64_t>::max(), original),
       RecordingStatus::Correct, RecordingStatus::Correct, kCutOff,
       "a times record with a time no recording has, dropped"},
      {"earliest time", mended, kept(std::numeric_limits<std::int64_t>::min(), original),
       RecordingStatus::Correct, RecordingStatus::Correct, kCutOff,
       "a times record with a time no recording has, dropped"},
      {"garbage", mended, "\x01\x02", RecordingStatus::Correct, RecordingStatus::Correct,
       kCutOff, "a times record that is not whole, dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost tree;
    tree.AddFile("/lib/a.mpg", c.bytes);
    FakeRecordingFiles files(tree);
    files.Modified("/lib/a.mpg") = kCutOff;
    files.Record("/lib/a.mpg") = c.record;
    const auto examine = [&](RepairMode mode) {
      ExaminedFiles examined;
      return ExamineRecording(files, "/lib/a.mpg", mode, examined).value_or(RecordingReport{});
    };

    const RecordingReport checked = examine(RepairMode::Check);
    EXPECT_EQ(checked.status, c.checked) << checked.error;
    EXPECT_EQ(files.Record("/lib/a.mpg"), c.record) << "a check changed the record";
    EXPECT_EQ(files.Modified("/lib/a.mpg"), kCutOff) << "a check changed the time";

    const RecordingReport repaired = examine(RepairMode::Repair);
    EXPECT_EQ(repaired.status, c.repaired) << repaired.error;
    EXPECT_EQ(repaired.recordNote, c.note);
    EXPECT_TRUE(files.Bytes("/lib/a.mpg") == mended);
    EXPECT_EQ(files.Modified("/lib/a.mpg"), c.modifiedAfter);
    EXPECT_FALSE(files.HasRecord("/lib/a.mpg"));
    // A file that needs nothing is never opened for writing.
    if (c.repaired == RecordingStatus::Correct) {
      EXPECT_EQ(files.LogOf("OpenReadWrite"), std::vector<std::string>{});
    }
    EXPECT_EQ(examine(RepairMode::Check).status, RecordingStatus::Correct);
    EXPECT_TRUE(files.AllClosed());
  }
}

// A record that is not put back goes from a file that no one may write
// without the file being opened for writing; where it cannot go, the line
// says so and the file counts as what it is.
TEST(KeptTimesRepairTest, BadRecordOfAReadOnlyFileIsToldNotWritten) {
  FakeFileHost tree;
  tree.AddFile("/lib/a.mpg", kDone);
  FakeRecordingFiles files(tree);
  files.readOnly.insert("/lib/a.mpg");
  files.Record("/lib/a.mpg") = "not a record";
  files.dropFailure = FakeRecordingFiles::kAccessDenied;
  ExaminedFiles examined;
  const RecordingReport report =
      *ExamineRecording(files, "/lib/a.mpg", RepairMode::Repair, examined);
  EXPECT_EQ(report.status, RecordingStatus::Correct) << report.error;
  EXPECT_EQ(report.recordNote, "a times record that is not whole, which could not be dropped: error 13");
  EXPECT_TRUE(report.recordStays);
  EXPECT_EQ(files.LogOf("OpenReadWrite"), std::vector<std::string>{});
  EXPECT_EQ(files.Modified("/lib/a.mpg"), FakeRecordingFiles::kModified);
}

TEST(ExamineRecordingTest, FileMetAgainIsExaminedOnce) {
  FakeFileHost tree;
  tree.AddFile("/lib/a.mpg", kWide);
  tree.AddFile("/lib/link.mpg", kWide);
  tree.nodes["/lib/a.mpg"].identity = tree.nodes["/lib/link.mpg"].identity = "inode 7";
  FakeRecordingFiles files(tree);
  ExaminedFiles examined;
  EXPECT_TRUE(ExamineRecording(files, "/lib/a.mpg", RepairMode::Repair, examined));
  EXPECT_FALSE(ExamineRecording(files, "/lib/a.mpg", RepairMode::Repair, examined));
  EXPECT_FALSE(ExamineRecording(files, "/lib/link.mpg", RepairMode::Repair, examined));
}

class Collector : public ExaminationListener {
 public:
  void FileExamined(const RecordingReport& report) override {
    lines.push_back(std::string(StatusName(report.status)) + " " + report.path +
                    (report.error.empty() ? "" : ": " + report.error));
  }
  void SpecialFileSkipped(const std::string& path) override { lines.push_back("special " + path); }
  bool StopRequested() override { return stopAfter >= 0 && lines.size() >= std::size_t(stopAfter); }

  std::vector<std::string> lines;
  int stopAfter = -1;
};

// Files named are examined whatever their extension; folders are walked by
// the copy pass's rules.
TEST(ExamineRecordingsTest, FilesAsNamedAndFoldersByTheWalkRules) {
  FakeFileHost tree;
  tree.AddFolder("/lib");
  tree.AddFile("/lib/a.MPG", kWide);
  tree.AddFile("/lib/notes.txt", kWide);
  tree.AddFile("/lib/.hidden.mpg", kWide);
  tree.AddSpecial("/lib/fifo.mpg");
  tree.AddFolder("/lib/folder.mpg");
  tree.AddFolder("/lib/2009");
  tree.AddFile("/lib/2009/b.mpg", kDone);
  tree.AddFile("/lib/2009/c.mpg", kPlain);
  tree.AddFile("/other.vob", kWide);
  FakeRecordingFiles files(tree);

  struct WalkCase {
    const char* name;
    std::vector<std::string> paths;
    bool recursive;
    std::vector<std::string> lines;
  };
  const WalkCase cases[] = {
      {"flat", {"/lib"}, false, {"needs-repair /lib/a.MPG", "special /lib/fifo.mpg"}},
      {"recursive",
       {"/lib"},
       true,
       {"needs-repair /lib/a.MPG", "special /lib/fifo.mpg", "correct /lib/2009/b.mpg",
        "other /lib/2009/c.mpg"}},
      {"files named, once each",
       {"/other.vob", "/lib/notes.txt", "/lib/a.MPG", "/lib", "/nothing"},
       false,
       {"needs-repair /other.vob", "needs-repair /lib/notes.txt", "needs-repair /lib/a.MPG",
        "special /lib/fifo.mpg", "error /nothing: error 2"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Collector collector;
    ExaminationRequest request;
    request.paths = c.paths;
    request.recursive = c.recursive;
    EXPECT_TRUE(ExamineRecordings(tree, files, request, collector));
    EXPECT_EQ(collector.lines, c.lines);
  }
}

TEST(ExamineRecordingsTest, UnlistedFolderIsAnErrorAndStopEndsTheRun) {
  FakeFileHost tree;
  tree.AddFolder("/lib");
  tree.AddFolder("/lib/locked");
  tree.AddFile("/lib/a.mpg", kWide);
  tree.AddFile("/lib/b.mpg", kWide);
  tree.FailOn("FindFirst", "/lib/locked", {13, 13});
  FakeRecordingFiles files(tree);
  ExaminationRequest request;
  request.paths = {"/lib"};
  request.recursive = true;
  request.mode = RepairMode::Repair;

  Collector collector;
  EXPECT_TRUE(ExamineRecordings(tree, files, request, collector));
  EXPECT_EQ(collector.lines, (std::vector<std::string>{"repaired /lib/a.mpg", "repaired /lib/b.mpg",
                                                       "error /lib/locked/: error 13"}));

  Collector stopping;
  stopping.stopAfter = 1;
  tree.nodes["/lib/b.mpg"].bytes = kWide;
  EXPECT_FALSE(ExamineRecordings(tree, files, request, stopping));
  EXPECT_EQ(stopping.lines, std::vector<std::string>{"correct /lib/a.mpg"});
  EXPECT_EQ(files.Bytes("/lib/b.mpg"), kWide) << "examined after the stop";
}

}  // namespace
}  // namespace vidmend
