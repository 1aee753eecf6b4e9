// Correction of the display size (and aspect ratio) that a 704 x 576 MPEG-2
// recording announces wrongly, one 2048-byte block at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vidmend {

inline constexpr std::size_t kBlockSize = 2048;

enum class Correction {
  None,
  Display720,          // display 720 x 576 -> 704 x 576
  Display540Aspect,    // display 540 x 576 -> 704 x 576, aspect 4:3 -> 16:9
  Display540,          // display 540 x 576 -> 704 x 576, aspect not 4:3
};

// What a block announces, as the correction sees it.
enum class BlockKind {
  Other,             // not a 704 x 576 pack with a sequence display extension
  Display720,        // would be corrected: Correction::Display720
  Display540Aspect,  // would be corrected: Correction::Display540Aspect
  Display540,        // would be corrected: Correction::Display540
  Display704,        // a pack of the same kind that announces 704 x 576 already
};

// Where in a block the aspect byte lies that Correction::Display540Aspect
// sets: that of the sequence header the block begins with.
inline constexpr std::size_t kCorrectedAspectByte = 43;

// One changed run of bytes of a block: length bytes from offset.
struct ByteRun {
  std::size_t offset = 0;
  std::size_t length = 0;
  std::array<std::uint8_t, 2> bytes{};
};

// True where block, as the correction leaves it, is of the kind it corrects
// and announces 16:9, the aspect the correction sets: its aspect byte
// (kCorrectedAspectByte) is the correction's and stays as it is, whichever
// run of the correction set it.
bool AnnouncesCorrectedAspect(const std::uint8_t* block, std::size_t count);

// The correction of one block, without changing it. The runs lie in the
// first 512 bytes of the block; an aspect change comes first, so that a block
// whose runs were written only in part is corrected to the same bytes when it
// is examined again.
struct BlockCorrection {
  BlockKind kind = BlockKind::Other;
  std::size_t runCount = 0;
  std::array<ByteRun, 2> runs{};
};

// What block announces; count is the bytes read into it (1 to 2048).
BlockKind ExamineBlock(const std::uint8_t* block, std::size_t count);

// The bytes that correcting block would change.
BlockCorrection PlanCorrection(const std::uint8_t* block, std::size_t count);

// Corrects one block in place; count is the bytes read into it (1 to 2048).
void CorrectPictureFormat(std::uint8_t* block, std::uint32_t count);

// The same, telling which correction it made.
Correction CorrectBlock(std::uint8_t* block, std::size_t count);

}  // namespace vidmend
