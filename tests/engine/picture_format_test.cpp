/*
 * Tests the correction of picture-format bytes in pack blocks. MakePack builds a block with the
 * fixed layout bytes, the aspect byte and the display bytes at their offsets, and seeded random
 * filler everywhere else. Correct runs CorrectPictureFormat and CorrectBlock on copies of one
 * block and checks that they agree byte for byte. The cases pin which display patterns and aspect
 * bytes change and to what. They also check the fixed offsets, short blocks, how ExamineBlock
 * classifies blocks, runs from PlanCorrection applied in part, and a file of several blocks passed
 * twice.
 */
#include "formats/picture_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vidmend {
namespace {

using Block = std::vector<std::uint8_t>;
using Display = std::array<std::uint8_t, 4>;

// The two display patterns that get corrected, and the one pattern both are rewritten to.
constexpr Display k720{0x0B, 0x42, 0x12, 0x00};
constexpr Display k540{0x08, 0x72, 0x12, 0x00};
constexpr Display kCorrected{0x0B, 0x02, 0x12, 0x00};

// kTestedSpan is kDisplayBytes plus the four display bytes (130 + 4 = 134), the shortest block
// that can be judged at all.
constexpr std::size_t kAspectByte = 43;
constexpr std::size_t kExtensionIdByte = 126;
constexpr std::size_t kDisplayBytes = 130;
constexpr std::size_t kTestedSpan = 134;

// The fifteen bytes of the pack start, the sequence header start, the coded
// size 704 x 576 and the extension start.
constexpr std::array<std::size_t, 15> kFixedOffsets{0,  1,  2,  3,  36,  37,  38, 39,
                                                    40, 41, 42, 122, 123, 124, 125};
// Paired by index with kFixedOffsets.
constexpr std::array<std::uint8_t, 15> kFixedValues{0x00, 0x00, 0x01, 0xBA, 0x00,
                                                    0x00, 0x01, 0xB3, 0x2C, 0x02,
                                                    0x40, 0x00, 0x00, 0x01, 0xB5};

// Writes the four display bytes at offset 130; the block must hold at least 134 bytes.
void PutDisplay(Block& block, const Display& display) {
  for (std::size_t i = 0; i < display.size(); ++i) block[kDisplayBytes + i] = display[i];
}

// A pack as the camcorder writes it: the tested bytes in place, every other
// byte filled from seed so that no test depends on it being zero.
Block MakePack(const Display& display, std::uint8_t aspectByte, std::uint32_t seed = 1,
               std::size_t size = kBlockSize) {
  Block block(size);
  std::mt19937 random(seed);
  for (auto& byte : block) byte = static_cast<std::uint8_t>(random());
  // The fixed bytes go in after the filler so that they override it.
  for (std::size_t i = 0; i < kFixedOffsets.size(); ++i) block[kFixedOffsets[i]] = kFixedValues[i];
  block[kAspectByte] = aspectByte;
  // Forces the high nibble of byte 126 to 2 and keeps the random low nibble, which the correction
  // does not test.
  block[kExtensionIdByte] = static_cast<std::uint8_t>(0x20 | (block[kExtensionIdByte] & 0x0F));
  PutDisplay(block, display);
  return block;
}

// Offsets at which two blocks differ, for readable failures.
std::string Differences(const Block& actual, const Block& expected) {
  std::string out;
  // Compares only up to the shorter length; a difference in size alone gives an empty string.
  for (std::size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] != expected[i]) out += " " + std::to_string(i);
  }
  return out;
}

// Corrects a copy of block both ways; both must agree on every byte.
Correction Correct(Block& block) {
  // viaPlain goes through CorrectPictureFormat, while block itself goes through CorrectBlock,
  // whose result is returned.
  Block viaPlain = block;
  CorrectPictureFormat(viaPlain.data(), static_cast<std::uint32_t>(viaPlain.size()));
  Correction correction = CorrectBlock(block.data(), block.size());
  EXPECT_EQ(Differences(viaPlain, block), "") << "CorrectPictureFormat and CorrectBlock differ";
  return correction;
}

// The display and aspect bytes before and after correcting one block, and the Correction value
// expected.
struct OutcomeCase {
  const char* name;
  Display displayBefore;
  std::uint8_t aspectBefore;
  Display displayAfter;
  std::uint8_t aspectAfter;
  Correction correction;
};

// Lets gtest name each parameter by its case name instead of dumping raw bytes.
void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

class CorrectionOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(CorrectionOutcomeTest, ChangesOnlyDisplayAndAspectBytes) {
  const OutcomeCase& c = GetParam();
  // expected differs from the original pack only in the display and aspect bytes, so any other
  // changed byte fails the test.
  Block block = MakePack(c.displayBefore, c.aspectBefore);
  Block expected = block;
  PutDisplay(expected, c.displayAfter);
  expected[kAspectByte] = c.aspectAfter;

  EXPECT_EQ(Correct(block), c.correction);
  EXPECT_EQ(Differences(block, expected), "");

  // A corrected block passed through again comes out byte for byte the same.
  EXPECT_EQ(Correct(block), Correction::None);
  EXPECT_EQ(Differences(block, expected), "");
}

// Read from the table: k720 keeps the aspect byte. k540 with an aspect high nibble of 2 has it
// raised to 3 (0x23 to 0x33, 0x2F to 0x3F) and reports Display540Aspect. Any other aspect byte is
// kept, with Display540.
INSTANTIATE_TEST_SUITE_P(
    Patterns, CorrectionOutcomeTest,
    ::testing::Values(
        OutcomeCase{"720_aspect23", k720, 0x23, kCorrected, 0x23, Correction::Display720},
        OutcomeCase{"720_aspect33", k720, 0x33, kCorrected, 0x33, Correction::Display720},
        OutcomeCase{"720_aspect2F", k720, 0x2F, kCorrected, 0x2F, Correction::Display720},
        OutcomeCase{"540_aspect23", k540, 0x23, kCorrected, 0x33, Correction::Display540Aspect},
        OutcomeCase{"540_aspect2F", k540, 0x2F, kCorrected, 0x3F, Correction::Display540Aspect},
        OutcomeCase{"540_aspect20", k540, 0x20, kCorrected, 0x30, Correction::Display540Aspect},
        OutcomeCase{"540_aspect33", k540, 0x33, kCorrected, 0x33, Correction::Display540},
        OutcomeCase{"540_aspect13", k540, 0x13, kCorrected, 0x13, Correction::Display540},
        OutcomeCase{"540_aspect43", k540, 0x43, kCorrected, 0x43, Correction::Display540},
        OutcomeCase{"540_aspectA2", k540, 0xA2, kCorrected, 0xA2, Correction::Display540},
        OutcomeCase{"already_corrected", kCorrected, 0x33, kCorrected, 0x33, Correction::None}));

// Patterns one byte or one bit away from the two that are corrected.
INSTANTIATE_TEST_SUITE_P(
    NearMisses, CorrectionOutcomeTest,
    ::testing::Values(
        OutcomeCase{"0B421201", {0x0B, 0x42, 0x12, 0x01}, 0x23, {0x0B, 0x42, 0x12, 0x01}, 0x23,
                    Correction::None},
        OutcomeCase{"0B431200", {0x0B, 0x43, 0x12, 0x00}, 0x23, {0x0B, 0x43, 0x12, 0x00}, 0x23,
                    Correction::None},
        OutcomeCase{"08721300", {0x08, 0x72, 0x13, 0x00}, 0x23, {0x08, 0x72, 0x13, 0x00}, 0x23,
                    Correction::None},
        OutcomeCase{"08721208", {0x08, 0x72, 0x12, 0x08}, 0x23, {0x08, 0x72, 0x12, 0x08}, 0x23,
                    Correction::None},
        OutcomeCase{"0B721200", {0x0B, 0x72, 0x12, 0x00}, 0x23, {0x0B, 0x72, 0x12, 0x00}, 0x23,
                    Correction::None},
        OutcomeCase{"08421200", {0x08, 0x42, 0x12, 0x00}, 0x23, {0x08, 0x42, 0x12, 0x00}, 0x23,
                    Correction::None},
        OutcomeCase{"0A721200", {0x0A, 0x72, 0x12, 0x00}, 0x23, {0x0A, 0x72, 0x12, 0x00}, 0x23,
                    Correction::None},
        OutcomeCase{"00000000", {0x00, 0x00, 0x00, 0x00}, 0x23, {0x00, 0x00, 0x00, 0x00}, 0x23,
                    Correction::None}));

// Flipping one low bit, one middle bit, the high bit or every bit of any of the fifteen fixed
// bytes stops the correction, for both patterns.
TEST(CorrectPictureFormatTest, AnyFixedByteDifferentLeavesBlockAlone) {
  for (const Display& display : {k720, k540}) {
    for (std::size_t offset : kFixedOffsets) {
      for (std::uint8_t flip : {0x01, 0x10, 0x80, 0xFF}) {
        SCOPED_TRACE("byte " + std::to_string(offset) + " xor " + std::to_string(flip) +
                     (display == k720 ? " (720)" : " (540)"));
        Block block = MakePack(display, 0x23);
        block[offset] ^= flip;
        const Block before = block;
        EXPECT_EQ(Correct(block), Correction::None);
        EXPECT_EQ(Differences(block, before), "");
      }
    }
  }
}

// Only the high nibble of byte 126 is tested: 0x20 through 0x2F pass, while 0x10, 0x15, 0x30,
// 0xA0, 0x02 and 0x00 fail.
TEST(CorrectPictureFormatTest, ExtensionIdentifierHighNibbleMustBeTwo) {
  struct IdCase {
    std::uint8_t value;
    bool corrected;
  };
  for (const IdCase& c : {IdCase{0x20, true}, IdCase{0x23, true}, IdCase{0x25, true},
                          IdCase{0x2F, true}, IdCase{0x15, false}, IdCase{0x10, false},
                          IdCase{0x30, false}, IdCase{0xA0, false}, IdCase{0x02, false},
                          IdCase{0x00, false}}) {
    SCOPED_TRACE("byte 126 = " + std::to_string(c.value));
    Block block = MakePack(k720, 0x23);
    block[kExtensionIdByte] = c.value;
    Block expected = block;
    if (c.corrected) PutDisplay(expected, kCorrected);
    EXPECT_EQ(Correct(block), c.corrected ? Correction::Display720 : Correction::None);
    EXPECT_EQ(Differences(block, expected), "");
  }
}

// The layout is recognised at fixed offsets only: one byte more in front of
// the pack, of the sequence header or of the display extension moves it away.
TEST(CorrectPictureFormatTest, ShiftedLayoutIsNotCorrected) {
  for (std::size_t insertAt : {std::size_t{0}, std::size_t{4}, std::size_t{36},
                               std::size_t{44}, std::size_t{122}}) {
    SCOPED_TRACE("one byte inserted at " + std::to_string(insertAt));
    Block block = MakePack(k540, 0x23);
    // The insert followed by pop_back keeps the block size, so the shift is the only change.
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(insertAt), 0xFF);
    block.pop_back();
    const Block before = block;
    EXPECT_EQ(Correct(block), Correction::None);
    EXPECT_EQ(Differences(block, before), "");
  }
}

// Bytes outside the tested ones (and the low nibbles of bytes 43 and 126) are
// neither read for the decision nor written.
TEST(CorrectPictureFormatTest, UntestedBytesNeverMatterNorChange) {
  // A display pattern with an aspect high nibble, the expected Correction and the aspect high
  // nibble expected afterwards.
  struct Kind {
    Display display;
    std::uint8_t aspectHigh;
    Correction correction;
    std::uint8_t aspectHighAfter;
  };
  for (const Kind& kind : {Kind{k720, 0x20, Correction::Display720, 0x20},
                           Kind{k540, 0x20, Correction::Display540Aspect, 0x30},
                           Kind{k540, 0x30, Correction::Display540, 0x30},
                           Kind{kCorrected, 0x20, Correction::None, 0x20}}) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
      // A second generator, seeded apart from the filler, picks the aspect low nibble.
      std::mt19937 random(seed * 7919u);
      const auto aspect =
          static_cast<std::uint8_t>(kind.aspectHigh | (random() & 0x0F));
      Block block = MakePack(kind.display, aspect, seed);
      Block expected = block;
      if (kind.correction != Correction::None) PutDisplay(expected, kCorrected);
      // The low nibble of the aspect byte must survive unchanged; only its high nibble may move.
      expected[kAspectByte] = static_cast<std::uint8_t>(kind.aspectHighAfter | (aspect & 0x0F));

      ASSERT_EQ(Correct(block), kind.correction) << "seed " << seed;
      ASSERT_EQ(Differences(block, expected), "") << "seed " << seed;
    }
  }
}

// A short last block is judged on its own bytes; it lives in a heap buffer of
// exactly count bytes so that a read past count shows under AddressSanitizer.
TEST(CorrectPictureFormatTest, ShortBlockHoldingTestedBytesIsCorrected) {
  // Lengths from the shortest judgeable block (134) up to one byte less than a full block.
  for (std::size_t count : {kTestedSpan, kTestedSpan + 1, std::size_t{1000}, kBlockSize - 1}) {
    SCOPED_TRACE("count " + std::to_string(count));
    Block block = MakePack(k540, 0x2A, 5, count);
    Block expected = block;
    PutDisplay(expected, kCorrected);
    // The aspect byte goes from 0x2A to 0x3A: high nibble raised, low nibble kept.
    expected[kAspectByte] = 0x3A;
    EXPECT_EQ(CorrectBlock(block.data(), count), Correction::Display540Aspect);
    EXPECT_EQ(Differences(block, expected), "");

    Block viaPlain = MakePack(k540, 0x2A, 5, count);
    CorrectPictureFormat(viaPlain.data(), static_cast<std::uint32_t>(count));
    EXPECT_EQ(Differences(viaPlain, expected), "");
  }
}

TEST(CorrectPictureFormatTest, BlockShorterThanTestedBytesIsNeitherOverreadNorChanged) {
  // Lengths shorter than 134, including ones that end inside the fixed bytes, at the aspect byte,
  // at the identifier byte and inside the display bytes.
  for (std::size_t count : {1, 3, 4, 36, 40, 43, 44, 122, 126, 127, 130, 131, 132, 133}) {
    SCOPED_TRACE("count " + std::to_string(count));
    for (const Display& display : {k720, k540}) {
      const Block full = MakePack(display, 0x23);
      // The block is copied out to exactly count bytes, so reading past count runs off its own
      // buffer.
      Block block(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(count));
      const Block before = block;
      EXPECT_EQ(CorrectBlock(block.data(), block.size()), Correction::None);
      CorrectPictureFormat(block.data(), static_cast<std::uint32_t>(block.size()));
      EXPECT_EQ(Differences(block, before), "");
    }
  }
}

// The examination sees each block as the correction does, and tells a block
// announcing 704 x 576 already from one of another kind.
TEST(ExamineBlockTest, KindAgreesWithTheCorrection) {
  struct KindCase {
    const char* name;
    Block block;
    BlockKind kind;
  };
  // Fails only on the identifier byte and only on the display pattern, respectively.
  Block otherExtension = MakePack(k720, 0x23);
  otherExtension[kExtensionIdByte] = 0x15;
  Block otherDisplay = MakePack({0x0B, 0x42, 0x12, 0x01}, 0x23);
  Block tooShort = MakePack(kCorrected, 0x33);
  // One byte short of the tested span: a 704 pattern that cannot be judged counts as Other.
  tooShort.resize(kTestedSpan - 1);
  const KindCase cases[] = {
      {"720", MakePack(k720, 0x23), BlockKind::Display720},
      {"540_4:3", MakePack(k540, 0x2A), BlockKind::Display540Aspect},
      {"540_16:9", MakePack(k540, 0x33), BlockKind::Display540},
      {"704", MakePack(kCorrected, 0x23), BlockKind::Display704},
      {"704_short", MakePack(kCorrected, 0x33, 3, kTestedSpan), BlockKind::Display704},
      {"704_too_short", tooShort, BlockKind::Other},
      {"other_extension", otherExtension, BlockKind::Other},
      {"other_display", otherDisplay, BlockKind::Other},
      {"plain", Block(kBlockSize, 0x47), BlockKind::Other},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Block before = c.block;
    EXPECT_EQ(ExamineBlock(c.block.data(), c.block.size()), c.kind);
    EXPECT_EQ(Differences(c.block, before), "");
    Block corrected = c.block;
    const Correction correction = CorrectBlock(corrected.data(), corrected.size());
    // A Correction other than None must come with changed bytes, and None with none changed.
    EXPECT_EQ(correction != Correction::None, Differences(corrected, before) != "");
    const bool changes = c.kind == BlockKind::Display720 || c.kind == BlockKind::Display540Aspect ||
                         c.kind == BlockKind::Display540;
    EXPECT_EQ(correction != Correction::None, changes);
  }
}

// A repair writes the planned runs one after the other; stopped after any of
// them, the block examined again is corrected to the very same bytes.
TEST(PlanCorrectionTest, BlockWrittenInPartIsFinishedByTheNextRepair) {
  // One block per non-None outcome: Display720, Display540Aspect (aspect 0x2B) and Display540
  // (aspect 0x13).
  for (const Block& original : {MakePack(k720, 0x23), MakePack(k540, 0x2B), MakePack(k540, 0x13)}) {
    Block expected = original;
    CorrectBlock(expected.data(), expected.size());
    const BlockCorrection plan = PlanCorrection(original.data(), original.size());
    // Every such block needs at least one run.
    ASSERT_GT(plan.runCount, 0u);
    // written runs from 0 up to runCount inclusive, covering no runs applied through all of them.
    for (std::size_t written = 0; written <= plan.runCount; ++written) {
      SCOPED_TRACE(std::to_string(written) + " runs written");
      Block block = original;
      for (std::size_t i = 0; i < written; ++i) {
        const ByteRun& run = plan.runs[i];
        // Every run must fit inside the first 512 bytes of the block.
        EXPECT_LE(run.offset + run.length, 512u) << "outside the first sector";
        std::copy(run.bytes.begin(), run.bytes.begin() + run.length, block.begin() + run.offset);
      }
      // Whatever prefix of runs was written, correcting afterwards must reach the same bytes as a
      // single full correction.
      CorrectBlock(block.data(), block.size());
      EXPECT_EQ(Differences(block, expected), "");
    }
  }
}

// A file of several blocks: only blocks that begin with the layout change, and
// a second pass over the corrected file changes nothing.
TEST(CorrectPictureFormatTest, FilePassedTwiceIsCorrectedOnce) {
  Block file;
  const std::vector<Block> blocks{MakePack(k720, 0x23, 11), MakePack(k540, 0x23, 12),
                                  MakePack(kCorrected, 0x23, 13), MakePack(k540, 0x13, 14),
                                  MakePack(k720, 0x23, 15, 500)};
  for (const Block& b : blocks) file.insert(file.end(), b.begin(), b.end());
  // A whole pack that starts one byte into the third block stays as it is.
  const Block stray = MakePack(k720, 0x23, 16);
  // Copies the tested span of a k720 pack at offset 2 * kBlockSize + 1, off the block boundary,
  // where it must be ignored.
  std::copy(stray.begin(), stray.begin() + kTestedSpan, file.begin() + kBlockSize * 2 + 1);
  Block expected = file;
  // Blocks 0, 1, 3 and 4 get corrected. k720 and k540 differ from kCorrected only in display bytes
  // 130 and 131, so setting those two bytes is enough.
  for (std::size_t at : {std::size_t{0}, kBlockSize, kBlockSize * 3, kBlockSize * 4}) {
    expected[at + kDisplayBytes] = 0x0B;
    expected[at + kDisplayBytes + 1] = 0x02;
  }
  // Only block 1, k540 with aspect 0x23, has its aspect raised to 0x33. Block 3, with aspect 0x13,
  // keeps it.
  expected[kBlockSize + kAspectByte] = 0x33;

  for (int pass = 1; pass <= 2; ++pass) {
    for (std::size_t at = 0; at < file.size(); at += kBlockSize) {
      // Feeds the file in kBlockSize steps; the last call gets the 500-byte remainder.
      const std::size_t count = std::min(kBlockSize, file.size() - at);
      CorrectPictureFormat(file.data() + at, static_cast<std::uint32_t>(count));
    }
    EXPECT_EQ(Differences(file, expected), "") << "pass " << pass;
  }
}

}  // namespace
}  // namespace vidmend
