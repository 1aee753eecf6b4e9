// Correction of the display size (and aspect ratio) that a 704 x 576 MPEG-2
// recording announces wrongly, one 2048-byte block at a time.
#pragma once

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

// Corrects one block in place; count is the bytes read into it (1 to 2048).
void CorrectPictureFormat(std::uint8_t* block, std::uint32_t count);

// The same, telling which correction it made.
Correction CorrectBlock(std::uint8_t* block, std::size_t count);

}  // namespace vidmend
