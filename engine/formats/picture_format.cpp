/*
 * Recognises a 2048-byte block that begins with a pack carrying a 704 x 576 MPEG-2 sequence header
 * and a sequence display extension, and rewrites its display size and, in one case, its aspect
 * byte. ExamineBlock tests fixed offsets and sorts the block into a kind. PlanCorrection turns
 * that kind into at most two byte runs without writing anything. CorrectBlock applies those runs
 * in order and reports which correction it made. A corrected block examines as Display704, so
 * correcting it a second time changes nothing.
 */
#include "picture_format.h"

namespace vidmend {
namespace {

// Offsets within a block that begins with a pack carrying a sequence header,
// sequence extension, one quantiser matrix and a sequence display extension.
constexpr std::size_t kSequenceHeader = 36;   // sequence_header_code
constexpr std::size_t kCodedSize = 40;        // horizontal/vertical_size_value
constexpr std::size_t kAspectFrameRate = kCorrectedAspectByte;  // aspect_ratio_information, frame_rate_code
constexpr std::size_t kExtensionStart = 122;  // extension_start_code
constexpr std::size_t kExtensionId = 126;     // extension_start_code_identifier
constexpr std::size_t kDisplaySize = 130;     // display_horizontal/vertical_size
constexpr std::size_t kLastTestedByte = 133;

bool BytesAre(const std::uint8_t* at, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
              std::uint8_t b3) {
  return at[0] == b0 && at[1] == b1 && at[2] == b2 && at[3] == b3;
}

// The coded size bytes 2C 02 40 hold two 12-bit values, 0x2C0 = 704 and 0x240 = 576.
bool IsCoded704x576WithDisplayExtension(const std::uint8_t* block) {
  return BytesAre(block, 0x00, 0x00, 0x01, 0xBA) &&                    // pack_start_code
         BytesAre(block + kSequenceHeader, 0x00, 0x00, 0x01, 0xB3) &&  // sequence header
         block[kCodedSize] == 0x2C && block[kCodedSize + 1] == 0x02 &&
         block[kCodedSize + 2] == 0x40 &&                              // 704 x 576
         BytesAre(block + kExtensionStart, 0x00, 0x00, 0x01, 0xB5) &&
         (block[kExtensionId] & 0xF0) == 0x20;  // sequence display extension
}

bool IsFourByThree(std::uint8_t aspectFrameRate) { return (aspectFrameRate & 0xF0) == 0x20; }

}  // namespace

BlockKind ExamineBlock(const std::uint8_t* block, std::size_t count) {
  // count must exceed 133 so that every byte tested was really read; a shorter block is always
  // Other.
  if (count <= kLastTestedByte || !IsCoded704x576WithDisplayExtension(block)) {
    return BlockKind::Other;
  }
  const std::uint8_t* display = block + kDisplaySize;
  // The horizontal display size is the top 14 bits of the first two bytes: 0x0B42 >> 2 = 720,
  // 0x0872 >> 2 = 540 and 0x0B02 >> 2 = 704. After the marker bit, the rest of each pattern gives
  // a vertical size of 0x240 = 576.
  if (BytesAre(display, 0x0B, 0x42, 0x12, 0x00)) return BlockKind::Display720;
  if (BytesAre(display, 0x08, 0x72, 0x12, 0x00)) {
    return IsFourByThree(block[kAspectFrameRate]) ? BlockKind::Display540Aspect
                                                  : BlockKind::Display540;
  }
  if (BytesAre(display, 0x0B, 0x02, 0x12, 0x00)) return BlockKind::Display704;
  return BlockKind::Other;
}

bool AnnouncesCorrectedAspect(const std::uint8_t* block, std::size_t count) {
  // A high nibble of 3 is 16:9, the nibble that Display540Aspect writes.
  return ExamineBlock(block, count) == BlockKind::Display704 &&
         (block[kAspectFrameRate] & 0xF0) == 0x30;
}

BlockCorrection PlanCorrection(const std::uint8_t* block, std::size_t count) {
  BlockCorrection plan;
  plan.kind = ExamineBlock(block, count);
  const auto add = [&plan](std::size_t offset, std::size_t length, std::uint8_t b0,
                           std::uint8_t b1 = 0) {
    // runCount reaches at most 2, the size of runs, because no kind adds more than two runs.
    plan.runs[plan.runCount++] = ByteRun{offset, length, {b0, b1}};
  };
  switch (plan.kind) {
    case BlockKind::Display720:
      // Only the second byte differs between 0B 42 and 0B 02, so one byte turns 720 into 704.
      add(kDisplaySize + 1, 1, 0x02);
      break;
    case BlockKind::Display540Aspect:  // 4:3 -> 16:9, frame rate kept
      // The frame-rate nibble is kept, so 0x23 becomes 0x33.
      add(kAspectFrameRate, 1, static_cast<std::uint8_t>((block[kAspectFrameRate] & 0x0F) + 0x30));
      add(kDisplaySize, 2, 0x0B, 0x02);
      break;
    case BlockKind::Display540:
      add(kDisplaySize, 2, 0x0B, 0x02);
      break;
    case BlockKind::Other:
    case BlockKind::Display704:
      break;
  }
  return plan;
}

Correction CorrectBlock(std::uint8_t* block, std::size_t count) {
  const BlockCorrection plan = PlanCorrection(block, count);
  // Runs are written in plan order, so the aspect byte is written before the display size.
  for (std::size_t i = 0; i < plan.runCount; ++i) {
    const ByteRun& run = plan.runs[i];
    for (std::size_t j = 0; j < run.length; ++j) block[run.offset + j] = run.bytes[j];
  }
  // Other and Display704 both map to None, because nothing was written to them.
  switch (plan.kind) {
    case BlockKind::Display720: return Correction::Display720;
    case BlockKind::Display540Aspect: return Correction::Display540Aspect;
    case BlockKind::Display540: return Correction::Display540;
    default: return Correction::None;
  }
}

void CorrectPictureFormat(std::uint8_t* block, std::uint32_t count) {
  // The correction made is dropped, and count is widened to size_t.
  CorrectBlock(block, count);
}

}  // namespace vidmend
