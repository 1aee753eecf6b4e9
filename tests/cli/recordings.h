// Recordings for the runs of vidmend-cli: the bytes as the camcorder writes them
// and the bytes their copies must hold, built from packs of known layout.
#pragma once

#include <cstdint>
#include <string>

#include "camcorder_pack.h"

namespace vidmend::testing {

struct Recording {
  std::string source;
  std::string copy;
  std::uint64_t correctedBlocks = 0;
};

// More than a megabyte: 720-wide packs with plain blocks between them, ending in
// a short block that still holds a whole pack header. Every block boundary and
// every chunk boundary of the copy falls at a multiple of 2048.
inline Recording LongRecording() {
  Recording r;
  for (int i = 0; i < 600; ++i) {
    if (i % 7 == 3) {
      const std::string plain(2048, 'y');
      r.source += plain;
      r.copy += plain;
      continue;
    }
    const char filler = static_cast<char>('a' + i % 20);
    r.source += CamcorderPack(DisplayWidth::w720, 0x23, filler);
    r.copy += CamcorderPack(DisplayWidth::w704, 0x23, filler);
    ++r.correctedBlocks;
  }
  r.source += CamcorderPack(DisplayWidth::w720).substr(0, 904);
  r.copy += CamcorderPack(DisplayWidth::w704).substr(0, 904);
  ++r.correctedBlocks;
  return r;
}

// Two 540-wide packs with the given aspect and frame-rate byte. A 4:3 aspect
// (0x2?) turns 16:9 (0x3?) in the copy; any other is kept.
inline Recording NarrowRecording(std::uint8_t aspectFrameRate) {
  const std::uint8_t copied = (aspectFrameRate & 0xF0) == 0x20
                                  ? static_cast<std::uint8_t>(aspectFrameRate + 0x10)
                                  : aspectFrameRate;
  Recording r;
  for (char filler : {'p', 'q'}) {
    r.source += CamcorderPack(DisplayWidth::w540, aspectFrameRate, filler);
    r.copy += CamcorderPack(DisplayWidth::w704, copied, filler);
    ++r.correctedBlocks;
  }
  return r;
}

}  // namespace vidmend::testing
