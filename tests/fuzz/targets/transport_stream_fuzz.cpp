// Any bytes as a transport stream, fed in pieces whose size the input picks:
// the reader hands on the same video, tells the same layout, coding and
// problem, however the stream is cut, and never more video than it was fed.
#include <cstdint>
#include <span>
#include <vector>

#include "formats/transport_stream.h"
#include "fuzz_check.h"

using namespace vidmend;

namespace {

struct Read {
  std::vector<std::uint8_t> video;
  bool done = false;
  std::optional<PacketLayout> layout;
  VideoCoding coding = VideoCoding::Unknown;
  std::string problem;
};

Read ReadStream(std::span<const std::uint8_t> stream, std::size_t piece) {
  Read r;
  TransportStreamReader reader([&r](std::span<const std::uint8_t> bytes) {
    FUZZ_CHECK(!bytes.empty());
    r.video.insert(r.video.end(), bytes.begin(), bytes.end());
  });
  for (std::size_t at = 0; at < stream.size(); at += piece) {
    const bool done = reader.Feed(stream.subspan(at, std::min(piece, stream.size() - at)));
    FUZZ_CHECK(!r.done || done);  // once done, done for good
    r.done = done;
  }
  r.layout = reader.Layout();
  r.coding = reader.Coding();
  r.problem = reader.Problem();
  FUZZ_CHECK(r.done == !r.problem.empty());
  FUZZ_CHECK(reader.BytesFed() == stream.size() || r.done);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t piece = 1 + (data[0] & 0x3F) * (data[0] & 0x40 ? 37 : 1);
  const std::span<const std::uint8_t> stream(data + 1, size - 1);

  const Read whole = ReadStream(stream, stream.size());
  const Read cut = ReadStream(stream, piece);
  FUZZ_CHECK(whole.video == cut.video);
  FUZZ_CHECK(whole.done == cut.done && whole.problem == cut.problem);
  FUZZ_CHECK(whole.coding == cut.coding);
  FUZZ_CHECK(whole.layout.has_value() == cut.layout.has_value());
  FUZZ_CHECK(whole.video.size() <= stream.size());
  if (whole.layout) {
    FUZZ_CHECK(stream.size() >= kLayoutBytes);
    const std::optional<PacketLayout> found = FindPacketLayout(stream.first(kLayoutBytes));
    FUZZ_CHECK(found && found->packetSize == whole.layout->packetSize);
    FUZZ_CHECK(stream[whole.layout->syncOffset] == 0x47);
  }
  if (whole.coding == VideoCoding::Unknown) FUZZ_CHECK(whole.video.empty());
  return 0;
}
