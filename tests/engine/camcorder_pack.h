// 2048-byte packs laid out as the camcorder records them: a pack header, a
// sequence header for 704 x 576 at byte 36 and a sequence display extension at
// byte 122.
#pragma once

#include <cstdint>
#include <string>

namespace vidmend::testing {

enum class DisplayWidth { w720, w540, w704 };

inline std::string CamcorderPack(DisplayWidth width, std::uint8_t aspectFrameRate = 0x23,
                                 char filler = 'x') {
  std::string pack(2048, filler);
  const auto put = [&](std::size_t at, std::initializer_list<int> bytes) {
    for (int b : bytes) pack[at++] = static_cast<char>(b);
  };
  put(0, {0x00, 0x00, 0x01, 0xBA});
  put(36, {0x00, 0x00, 0x01, 0xB3, 0x2C, 0x02, 0x40, aspectFrameRate});
  put(122, {0x00, 0x00, 0x01, 0xB5, 0x23, 0x05, 0x05, 0x05});
  switch (width) {
    case DisplayWidth::w720: put(130, {0x0B, 0x42, 0x12, 0x00}); break;
    case DisplayWidth::w540: put(130, {0x08, 0x72, 0x12, 0x00}); break;
    case DisplayWidth::w704: put(130, {0x0B, 0x02, 0x12, 0x00}); break;
  }
  return pack;
}

}  // namespace vidmend::testing
