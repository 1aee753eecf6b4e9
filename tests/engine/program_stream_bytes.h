// Program streams built pack by pack, for the tests of the stream reader: the
// builder notes at which file offset every byte of each video stream lands, so
// a test can tell where each sequence header's aspect byte must be found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <random>
#include <vector>

namespace vidmend::testing {

using Bytes = std::vector<std::uint8_t>;

// A video elementary stream: sequence headers between pictures whose data
// holds many zero bytes but never a start code prefix.
class VideoStreamBytes {
 public:
  explicit VideoStreamBytes(std::uint32_t seed = 7) : random_(seed) {}

  // A sequence header and sequence extension.
  VideoStreamBytes& SequenceHeader(int width, int height, std::uint8_t aspectByte) {
    aspectIndices.push_back(bytes.size() + 7);
    Put({0x00, 0x00, 0x01, 0xB3, width >> 4, (width & 0x0F) << 4 | height >> 8, height & 0xFF,
         aspectByte, 0x12, 0x34, 0x56, 0x78});
    Put({0x00, 0x00, 0x01, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
    return *this;
  }
  // A group and a picture start code, then size bytes of picture data.
  VideoStreamBytes& Picture(std::size_t size) {
    Put({0x00, 0x00, 0x01, 0xB8, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0F});
    for (std::size_t i = 0; i < size; ++i) {
      std::uint8_t b = random_() % 3 == 0 ? 0 : static_cast<std::uint8_t>(random_());
      const std::size_t n = bytes.size();
      if (b == 1 && n >= 2 && bytes[n - 1] == 0 && bytes[n - 2] == 0) b = 2;
      bytes.push_back(b);
    }
    return *this;
  }
  VideoStreamBytes& Put(std::initializer_list<int> values) {
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }

  Bytes bytes;
  std::vector<std::size_t> aspectIndices;  // of each header's aspect byte

 private:
  std::mt19937 random_;
};

class ProgramStreamBytes {
 public:
  ProgramStreamBytes& Mpeg2Pack(int stuffing = 0) {
    Put({0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3,
         0xF8 | stuffing});
    bytes.insert(bytes.end(), static_cast<std::size_t>(stuffing), 0xFF);
    return *this;
  }
  ProgramStreamBytes& Mpeg1Pack() {
    return Put({0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x1B, 0x91});
  }
  ProgramStreamBytes& SystemHeader() {
    return Put({0x00, 0x00, 0x01, 0xBB, 0x00, 0x0C, 0x80, 0x1B, 0x91, 0x04, 0xE1, 0xFF, 0xE0,
                0xE0, 0xE8, 0xC0, 0xC0, 0x20});
  }
  ProgramStreamBytes& EndCode() { return Put({0x00, 0x00, 0x01, 0xB9}); }
  // A packet of a stream that is not video, or padding, holding payload.
  ProgramStreamBytes& Packet(std::uint8_t streamId, const Bytes& payload) {
    Put({0x00, 0x00, 0x01, streamId, static_cast<int>(payload.size() >> 8),
         static_cast<int>(payload.size() & 0xFF)});
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return *this;
  }
  // A video PES packet with an MPEG-2 header of headerData bytes (a PTS and
  // stuffing) carrying the next size bytes of es.
  ProgramStreamBytes& Mpeg2Video(std::uint8_t streamId, const VideoStreamBytes& es,
                                 std::size_t size, int headerData = 5) {
    Bytes header{0x81, 0x80, static_cast<std::uint8_t>(headerData)};
    for (int i = 0; i < headerData; ++i) header.push_back(i < 5 ? 0x21 : 0xFF);
    return Video(streamId, es, size, header);
  }
  // The same with an MPEG-1 header: header is its stuffing, buffer size and
  // time stamp bytes.
  ProgramStreamBytes& Video(std::uint8_t streamId, const VideoStreamBytes& es, std::size_t size,
                            const Bytes& header) {
    std::size_t& done = esDone_[streamId];
    const std::size_t length = header.size() + size;
    Put({0x00, 0x00, 0x01, streamId, static_cast<int>(length >> 8),
         static_cast<int>(length & 0xFF)});
    bytes.insert(bytes.end(), header.begin(), header.end());
    for (std::size_t i = 0; i < size; ++i) {
      esOffsets[streamId].push_back(bytes.size());
      bytes.push_back(es.bytes.at(done + i));
    }
    done += size;
    return *this;
  }
  ProgramStreamBytes& Put(std::initializer_list<int> values) {
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  std::size_t VideoLeft(std::uint8_t streamId, const VideoStreamBytes& es) {
    return es.bytes.size() - esDone_[streamId];
  }

  Bytes bytes;
  // For each video stream, the file offset of each of its bytes so far.
  std::map<std::uint8_t, std::vector<std::uint64_t>> esOffsets;

 private:
  std::map<std::uint8_t, std::size_t> esDone_;
};

}  // namespace vidmend::testing
