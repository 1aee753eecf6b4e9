/*
 * Maps the aspect code of an MPEG video sequence header to a display aspect and works out the
 * replacement byte that would announce the wanted aspect. The code is the high four bits of
 * aspectByte; the low four are kept as they are.
 */
#include "display_ratio.h"

namespace vidmend {
namespace {

constexpr std::uint8_t kFourByThree = 0x2;    // aspect_ratio_information
constexpr std::uint8_t kSixteenByNine = 0x3;

}  // namespace

const char* AspectName(DisplayAspect aspect) {
  switch (aspect) {
    case DisplayAspect::FourByThree: return "4:3";
    case DisplayAspect::SixteenByNine: return "16:9";
    case DisplayAspect::Unknown: break;
  }
  return "unknown";
}

DisplayAspect AnnouncedAspect(std::uint8_t aspectByte) {
  // 0x33 gives code 3, 16:9; codes other than 2 and 3 are Unknown.
  switch (aspectByte >> 4) {
    case kFourByThree: return DisplayAspect::FourByThree;
    case kSixteenByNine: return DisplayAspect::SixteenByNine;
    default: return DisplayAspect::Unknown;
  }
}

std::optional<std::uint8_t> MendedAspectByte(const SequenceHeaderAt& header,
                                             DisplayAspect wanted) {
  const DisplayAspect announced = AnnouncedAspect(header.aspectByte);
  // Nothing changes for MPEG-1 system streams, where either aspect is unknown, or where the header
  // already announces the wanted one.
  if (header.mpeg1System || wanted == DisplayAspect::Unknown ||
      announced == DisplayAspect::Unknown || announced == wanted) {
    return std::nullopt;
  }
  const std::uint8_t code = wanted == DisplayAspect::SixteenByNine ? kSixteenByNine : kFourByThree;
  // A byte of 0x23 with 16:9 wanted becomes 0x33.
  return static_cast<std::uint8_t>(code << 4 | (header.aspectByte & 0x0F));
}

}  // namespace vidmend
