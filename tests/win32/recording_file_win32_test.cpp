// Recordings repaired in place on real folders under Windows: the bytes, the
// times put back, and files that may not be written.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kept_record.h"
#include "recording_file_win32.h"
#include "recording_repair.h"
#include "scratch_folder.h"
#include "small_recording.h"

namespace vidmend {
namespace {

const std::string kRecording = testing::SmallRecording();
const std::string kRepaired = testing::SmallRecordingMended();

struct Times {
  FILETIME created, written;
};

// 2009-06-27 09:33:50 UTC and a day earlier, in 100-nanosecond ticks.
constexpr std::uint64_t kWrittenTicks = 128905688301234567ull;
constexpr std::uint64_t kCreatedTicks = kWrittenTicks - 864000000000ull;

FILETIME FileTimeOf(std::uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool SetTimes(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const FILETIME created = FileTimeOf(kCreatedTicks), written = FileTimeOf(kWrittenTicks);
  const bool set = SetFileTime(file, &created, nullptr, &written);
  CloseHandle(file);
  return set;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Times TimesOf(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
  return {data.ftCreationTime, data.ftLastWriteTime};
}

class RecordingRepairWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteWholeFile(path, kRecording);
    ASSERT_TRUE(SetTimes(path));
  }
  RecordingReport Examine(RepairMode mode) {
    ExaminedFiles examined;
    return ExamineRecording(files, path, mode, examined).value_or(RecordingReport{});
  }

  test::ScratchFolder folder;
  const std::string path = folder / "MOV001.MPG";
  Win32RecordingFiles files;
};

TEST_F(RecordingRepairWin32Test, RepairedFileGetsItsTimesBack) {
  const Times before = TimesOf(path);
  const RecordingReport report = Examine(RepairMode::Repair);
  EXPECT_EQ(report.status, RecordingStatus::Repaired) << report.error;
  EXPECT_TRUE(test::ReadWholeFile(path) == kRepaired) << "the file was not mended";
  const Times after = TimesOf(path);
  EXPECT_EQ(Ticks(after.written), kWrittenTicks);
  // Wine keeps no creation time of its own; where the file system kept the one
  // set above, the repair keeps it too.
  if (Ticks(before.created) == kCreatedTicks) {
    EXPECT_EQ(Ticks(after.created), kCreatedTicks);
  }
}

TEST_F(RecordingRepairWin32Test, ReadOnlyFileIsAnErrorAndStaysAsItWas) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  const RecordingReport checked = Examine(RepairMode::Check);
  const RecordingReport refused = Examine(RepairMode::Repair);
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(checked.status, RecordingStatus::NeedsRepair) << checked.error;
  EXPECT_EQ(refused.status, RecordingStatus::Error);
  EXPECT_EQ(refused.error, files.ErrorText(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(test::ReadWholeFile(path) == kRecording) << "the file was changed";
  EXPECT_EQ(Ticks(TimesOf(path).written), kWrittenTicks);
}

TEST_F(RecordingRepairWin32Test, FileAnotherProgramWritesIsLeftAlone) {
  HANDLE other = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  const RecordingReport refused = Examine(RepairMode::Repair);
  CloseHandle(other);
  EXPECT_EQ(refused.status, RecordingStatus::Error);
  EXPECT_EQ(refused.error, files.ErrorText(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(test::ReadWholeFile(path) == kRecording) << "the file was changed";
}

// While a file is mended its times are kept in a hidden file beside it, gone
// once the file has them back; a record left by a repair cut off by a crash
// makes the file need repair, and the next repair gives the times back.
TEST_F(RecordingRepairWin32Test, TimesAreKeptBesideTheFileUntilItHasThemBack) {
  const std::string recordFile = folder / ".MOV001.MPG.vidmend-times";
  const std::string between(kExaminationChunk - kRecording.size(), 'y');
  test::WriteWholeFile(path, kRecording + between + kRecording);
  ASSERT_TRUE(SetTimes(path));
  const Times before = TimesOf(path);

  DWORD whileMended = INVALID_FILE_ATTRIBUTES;
  int asked = 0;
  ExaminedFiles examined;
  const auto report = ExamineRecording(files, path, RepairMode::Repair, examined, [&] {
    if (++asked == 2) whileMended = GetFileAttributesA(recordFile.c_str());
    return false;
  });
  EXPECT_EQ(report->status, RecordingStatus::Repaired) << report->error;
  ASSERT_NE(whileMended, INVALID_FILE_ATTRIBUTES) << "no times kept while it was mended";
  EXPECT_TRUE(whileMended & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(GetFileAttributesA(recordFile.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Ticks(TimesOf(path).written), kWrittenTicks);

  // As a crash after the first write leaves it: half mended, today's time.
  test::WriteWholeFile(path, kRepaired + between + kRecording);
  const FileHandle file = files.OpenReadWrite(path);
  ASSERT_NE(file, kInvalidHandle);
  const KeptTimes kept{static_cast<std::int64_t>(Ticks(before.written)),
                       static_cast<std::int64_t>(Ticks(before.created)),
                       kRecording.size() * 2 + between.size(),
                       testing::PrintOf(kRecording + between + kRecording)};
  EXPECT_TRUE(files.KeepRecord(file, path, EncodeKeptTimes(kept)));
  files.Close(file);
  EXPECT_NE(Ticks(TimesOf(path).written), kWrittenTicks);
  EXPECT_EQ(Examine(RepairMode::Check).status, RecordingStatus::NeedsRepair);
  const RecordingReport again = Examine(RepairMode::Repair);
  EXPECT_EQ(again.status, RecordingStatus::Repaired) << again.error;
  EXPECT_TRUE(test::ReadWholeFile(path) == kRepaired + between + kRepaired);
  EXPECT_EQ(Ticks(TimesOf(path).written), kWrittenTicks);
  EXPECT_EQ(GetFileAttributesA(recordFile.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Examine(RepairMode::Check).status, RecordingStatus::Correct);
}

}  // namespace
}  // namespace vidmend
