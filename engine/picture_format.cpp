#include "picture_format.h"

namespace vidmend {
namespace {

// Offsets within a block that begins with a pack carrying a sequence header,
// sequence extension, one quantiser matrix and a sequence display extension.
constexpr std::size_t kSequenceHeader = 36;   // sequence_header_code
constexpr std::size_t kCodedSize = 40;        // horizontal/vertical_size_value
constexpr std::size_t kAspectFrameRate = 43;  // aspect_ratio_information, frame_rate_code
constexpr std::size_t kExtensionStart = 122;  // extension_start_code
constexpr std::size_t kExtensionId = 126;     // extension_start_code_identifier
constexpr std::size_t kDisplaySize = 130;     // display_horizontal/vertical_size
constexpr std::size_t kLastTestedByte = 133;

bool BytesAre(const std::uint8_t* at, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
              std::uint8_t b3) {
  return at[0] == b0 && at[1] == b1 && at[2] == b2 && at[3] == b3;
}

bool IsCoded704x576WithDisplayExtension(const std::uint8_t* block) {
  return BytesAre(block, 0x00, 0x00, 0x01, 0xBA) &&                    // pack_start_code
         BytesAre(block + kSequenceHeader, 0x00, 0x00, 0x01, 0xB3) &&  // sequence header
         block[kCodedSize] == 0x2C && block[kCodedSize + 1] == 0x02 &&
         block[kCodedSize + 2] == 0x40 &&                              // 704 x 576
         BytesAre(block + kExtensionStart, 0x00, 0x00, 0x01, 0xB5) &&
         (block[kExtensionId] & 0xF0) == 0x20;  // sequence display extension
}

}  // namespace

Correction CorrectBlock(std::uint8_t* block, std::size_t count) {
  if (count <= kLastTestedByte || !IsCoded704x576WithDisplayExtension(block)) {
    return Correction::None;
  }
  std::uint8_t* display = block + kDisplaySize;
  if (BytesAre(display, 0x0B, 0x42, 0x12, 0x00)) {  // 720 x 576
    display[1] = 0x02;
    return Correction::Display720;
  }
  if (BytesAre(display, 0x08, 0x72, 0x12, 0x00)) {  // 540 x 576
    display[0] = 0x0B;
    display[1] = 0x02;
    std::uint8_t& aspect = block[kAspectFrameRate];
    if ((aspect & 0xF0) == 0x20) {  // 4:3 -> 16:9, frame rate kept
      aspect = static_cast<std::uint8_t>((aspect & 0x0F) + 0x30);
      return Correction::Display540Aspect;
    }
    return Correction::Display540;
  }
  return Correction::None;
}

void CorrectPictureFormat(std::uint8_t* block, std::uint32_t count) {
  CorrectBlock(block, count);
}

}  // namespace vidmend
