// Recordings laid out as the card camcorder records them, for the tests of
// the aspect's mending in a copy, a check and a repair.
#pragma once

#include "formats/picture_format.h"
#include "program_stream_bytes.h"

namespace vidmend::testing {

enum class Display { w720, w540, w704, none };

// Packs laid out as the camcorder records them, each beginning a GOP: the
// sequence header at byte 36 of the pack, then one quantiser matrix, the
// sequence extension and a sequence display extension at byte 122.
inline Bytes CardRecording(int packs, int width, Display display, std::uint8_t aspectByte) {
  VideoStreamBytes es;
  constexpr std::size_t kPayload = kBlockSize - 36;
  for (int i = 0; i < packs; ++i) {
    const std::size_t start = es.bytes.size();
    es.SequenceHeader(width, 576, aspectByte);  // 12 bytes, and the extension's 10
    es.bytes.resize(start + 8);  // keep the header's fields up to the aspect byte
    es.Put({0x12, 0x34, 0x56, 0x7A});  // bit rate ... one quantiser matrix loaded
    es.bytes.insert(es.bytes.end(), 64, 0x10);
    es.Put({0x00, 0x00, 0x01, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
    switch (display) {
      case Display::w720: es.Put({0x00, 0x00, 0x01, 0xB5, 0x23, 0x05, 0x05, 0x05, 0x0B, 0x42, 0x12, 0x00}); break;
      case Display::w540: es.Put({0x00, 0x00, 0x01, 0xB5, 0x23, 0x05, 0x05, 0x05, 0x08, 0x72, 0x12, 0x00}); break;
      case Display::w704: es.Put({0x00, 0x00, 0x01, 0xB5, 0x23, 0x05, 0x05, 0x05, 0x0B, 0x02, 0x12, 0x00}); break;
      case Display::none: es.Put({0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}); break;
    }
    es.Picture(kPayload - (es.bytes.size() - start) - 14);
  }
  ProgramStreamBytes s;
  for (int i = 0; i < packs; ++i) {
    Bytes header{0x81, 0xC0, 13, 0x31, 0, 1, 0, 1, 0x11, 0, 1, 0, 1, 0xFF, 0xFF, 0xFF};
    s.Mpeg2Pack().Video(0xE0, es, kPayload, header);
  }
  return s.bytes;
}

}  // namespace vidmend::testing
