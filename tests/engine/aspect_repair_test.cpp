// The aspect of the sequence headers set in place by a check or repair, from
// a recording's sidecar or as asked for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "card_recording.h"
#include "fake_recording_files.h"
#include "movie_sidecar_bytes.h"
#include "recording_examination.h"

namespace vidmend::testing {
namespace {

// Copies the bytes into a std::string, the form in which the FakeFileHost takes file contents.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Keeps every report handed to it, in the order ExamineRecordings passes them on.
class Reports : public ExaminationListener {
 public:
  void FileExamined(const RecordingReport& report) override { all.push_back(report); }
  std::vector<RecordingReport> all;
};

// Examines only /card/MOV001.MOD in the given mode, with the optional forced aspect, and expects
// the call to succeed with exactly one report. If no report came, a default RecordingReport is
// returned, so the caller's checks fail instead of indexing an empty vector.
RecordingReport Examine(FakeFileHost& tree, FakeRecordingFiles& files, RepairMode mode,
                        std::optional<DisplayAspect> forced) {
  Reports reports;
  ExaminationRequest request;
  request.paths = {"/card/MOV001.MOD"};
  request.mode = mode;
  request.forcedAspect = forced;
  EXPECT_TRUE(ExamineRecordings(tree, files, request, reports));
  EXPECT_EQ(reports.all.size(), 1u);
  return reports.all.empty() ? RecordingReport{} : reports.all[0];
}

// Each case runs a check, then a repair, then a second check on the same tree and fake files. The
// repair's writes land in the tree, so the last check sees the mended headers.
TEST(AspectRepair, EveryHeaderIsSetInPlaceOneByteEachAndARerunFindsItCorrect) {
  constexpr int kPacks = 4;
  struct Case {
    const char* name;
    std::optional<std::uint8_t> sidecarFormat;  // none: no sidecar
    std::optional<DisplayAspect> forced;
    Display display;
    // The filler is 0xFF bytes. The 64 KiB case pushes the first pack past where the examination
    // looks, so its status is Other and nothing is written.
    std::size_t leadingBytes;  // of no program stream, before the first pack
    std::uint8_t aspectBefore;
    std::uint8_t aspectAfter;
    RecordingStatus checked;
    // Counts write calls during the repair. There is one per pack for the aspect, and twice that
    // when the display block of each pack is corrected as well.
    std::size_t writes;
    const char* note;
    std::optional<DisplayAspect> sidecarAspect;
  };
  const Case cases[] = {
      {"sidecar 16:9, headers 4:3", 0x54, {}, Display::none, 0, 0x23, 0x33,
       RecordingStatus::NeedsRepair, kPacks, "aspect 4:3->16:9 in 4 headers",
       DisplayAspect::SixteenByNine},
      {"sidecar gone, 4:3 asked for", {}, DisplayAspect::FourByThree, Display::none, 0, 0x33,
       0x23, RecordingStatus::NeedsRepair, kPacks, "aspect 16:9->4:3 in 4 headers", {}},
      {"display corrected and aspect mended in one block", 0x54, {}, Display::w720, 0, 0x23,
       0x33, RecordingStatus::NeedsRepair, 2 * kPacks, "aspect 4:3->16:9 in 4 headers",
       DisplayAspect::SixteenByNine},
      {"sidecar 4:3, the wide-screen packs keep 16:9", 0x50, {}, Display::w540, 0, 0x23, 0x33,
       RecordingStatus::NeedsRepair, kPacks,
       "16:9 kept in 4 headers of the camcorder's wide-screen packs, not set to 4:3",
       DisplayAspect::FourByThree},
      // Wide-screen packs that a copy or an earlier repair set to 16:9 keep
      // it; the note then tells of no block corrected.
      {"sidecar 4:3, packs corrected to 16:9 before", 0x50, {}, Display::w704, 0, 0x33, 0x33,
       RecordingStatus::Correct, 0,
       "16:9 kept in 4 headers of the camcorder's wide-screen packs, not set to 4:3",
       DisplayAspect::FourByThree},
      {"4:3 asked for, packs corrected to 16:9 before", {}, DisplayAspect::FourByThree,
       Display::w704, 0, 0x33, 0x33, RecordingStatus::Correct, 0,
       "16:9 kept in 4 headers of the camcorder's wide-screen packs, not set to 4:3", {}},
      {"sidecar aspect unknown", 0x57, {}, Display::none, 0, 0x23, 0x23, RecordingStatus::Correct,
       0, "aspect unknown: nothing changed", DisplayAspect::Unknown},
      {"already as filmed", 0x54, {}, Display::none, 0, 0x33, 0x33, RecordingStatus::Correct, 0,
       "", DisplayAspect::SixteenByNine},
      {"no pack in the first 64 KiB", 0x54, {}, Display::none, 64 * 1024, 0x23, 0x23,
       RecordingStatus::Other, 0, "", DisplayAspect::SixteenByNine},
      {"no sidecar, nothing asked", {}, {}, Display::none, 0, 0x23, 0x23, RecordingStatus::Other,
       0, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFileHost tree;
    tree.AddFolder("/card");
    // The recording is leadingBytes of filler followed by kPacks packs, so each pack starts at
    // leadingBytes + pack * kBlockSize.
    Bytes recording(c.leadingBytes, 0xFF);
    const Bytes packs = CardRecording(kPacks, 704, c.display, c.aspectBefore);
    recording.insert(recording.end(), packs.begin(), packs.end());
    tree.AddFile("/card/MOV001.MOD", Text(recording));
    // Cases without a sidecar format get no sidecar file. Then only a forced aspect can decide,
    // and with neither, the status is Other.
    if (c.sidecarFormat) {
      SidecarFields fields;
      fields.videoFormat = *c.sidecarFormat;
      tree.AddFile("/card/mov001.moi", Text(SidecarBytes(fields)));
    }
    FakeRecordingFiles files(tree);

    // The check must not write: files.writes stays empty, while status, note and sidecar aspect
    // already show what a repair would do.
    const RecordingReport checked = Examine(tree, files, RepairMode::Check, c.forced);
    EXPECT_EQ(checked.status, c.checked) << checked.error;
    EXPECT_EQ(checked.aspectNote, c.note);
    EXPECT_EQ(checked.sidecarAspect, c.sidecarAspect);
    EXPECT_TRUE(files.writes.empty());

    // The same files object is reused, and the check wrote nothing, so writes counts only the
    // repair's writes. NeedsRepair becomes Repaired; any other status is reported unchanged.
    const RecordingReport repaired = Examine(tree, files, RepairMode::Repair, c.forced);
    EXPECT_EQ(repaired.status, c.checked == RecordingStatus::NeedsRepair
                                   ? RecordingStatus::Repaired
                                   : c.checked);
    EXPECT_EQ(files.writes.size(), c.writes);
    const std::string& after = tree.Bytes("/card/MOV001.MOD");
    // Reads the corrected aspect byte in every pack. For example, pack 2 with no leading bytes is
    // at 2 * kBlockSize + kCorrectedAspectByte.
    for (int pack = 0; pack < kPacks; ++pack) {
      const std::size_t at = c.leadingBytes + pack * kBlockSize + kCorrectedAspectByte;
      EXPECT_EQ(static_cast<std::uint8_t>(after[at]), c.aspectAfter) << "pack " << pack;
    }
    // Each write is at most one byte, or at most 89 bytes (1 + 88) when a display block is
    // corrected too.
    for (const auto& write : files.writes) {
      EXPECT_LE(write.bytes.size(), 1u + (c.display == Display::none ? 0u : 88u));
    }
    // Whatever the repair changed must now check as not needing repair. Cases that were already
    // correct must stay so.
    EXPECT_NE(Examine(tree, files, RepairMode::Check, c.forced).status,
              RecordingStatus::NeedsRepair);
  }
}

}  // namespace
}  // namespace vidmend::testing
