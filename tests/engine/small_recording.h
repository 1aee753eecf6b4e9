// A small recording with one block of each kind that a repair mends, and the
// bytes it holds once mended.
#pragma once

#include <string>

#include "camcorder_pack.h"

namespace vidmend::testing {

inline std::string SmallRecording() {
  return CamcorderPack(DisplayWidth::w720) + std::string(2048, 'y') +
         CamcorderPack(DisplayWidth::w540, 0x23);
}

inline std::string SmallRecordingMended() {
  return CamcorderPack(DisplayWidth::w704) + std::string(2048, 'y') +
         CamcorderPack(DisplayWidth::w704, 0x33);
}

}  // namespace vidmend::testing
