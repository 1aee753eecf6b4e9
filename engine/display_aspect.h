// The display aspect ratio a recording is meant to be shown at.
#pragma once

namespace vidmend {

enum class DisplayAspect {
  FourByThree,
  SixteenByNine,
  Unknown,
};

// "4:3", "16:9" or "unknown".
const char* AspectName(DisplayAspect aspect);

}  // namespace vidmend
