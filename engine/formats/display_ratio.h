// The display aspect ratio a recording is meant to be shown at, and the rule
// that mends the aspect its sequence headers announce.
#pragma once

#include <cstdint>
#include <optional>

#include "program_stream.h"

namespace vidmend {

enum class DisplayAspect {
  FourByThree,
  SixteenByNine,
  Unknown,
};

// "4:3", "16:9" or "unknown".
const char* AspectName(DisplayAspect aspect);

// What the high nibble of a sequence header's aspect byte announces:
// aspect_ratio_information 2 is 4:3, 3 is 16:9, every other value Unknown.
DisplayAspect AnnouncedAspect(std::uint8_t aspectByte);

// The value header's aspect byte takes for a recording to be shown at
// wanted: a header announcing 4:3 where 16:9 is wanted, or the reverse, gets
// the wanted aspect in its high nibble, its frame rate kept. Empty where the
// byte stays: nothing known is wanted, the header already announces it or
// announces neither, or it is carried in MPEG-1 packs, whose video counts
// aspect in other units.
std::optional<std::uint8_t> MendedAspectByte(const SequenceHeaderAt& header,
                                             DisplayAspect wanted);

}  // namespace vidmend
