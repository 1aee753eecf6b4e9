// Any bytes as a program stream, fed in buffers whose sizes the input picks:
// the headers found are the same however the stream is cut, each lies where
// its bytes were fed, and mending the aspect of every one to what the input
// wants changes only their high nibbles (the same as the mending of a copy
// pass does), after which a second reading finds the same headers with
// nothing left to mend.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "formats/ratio_mending.h"
#include "formats/display_ratio.h"
#include "fuzz_check.h"
#include "formats/program_stream.h"

using namespace vidmend;

namespace {

struct Found : SequenceHeaderSink {
  void SequenceHeaderFound(const SequenceHeaderAt& header) override {
    headers.push_back(header);
  }
  std::vector<SequenceHeaderAt> headers;
};

bool Same(const SequenceHeaderAt& a, const SequenceHeaderAt& b) {
  return a.aspectOffset == b.aspectOffset && a.aspectByte == b.aspectByte &&
         a.width == b.width && a.height == b.height && a.streamId == b.streamId &&
         a.mpeg1System == b.mpeg1System;
}

std::vector<SequenceHeaderAt> Read(std::span<const std::uint8_t> stream, std::size_t buffer) {
  ProgramStreamReader reader;
  Found found;
  for (std::size_t at = 0; at < stream.size(); at += buffer) {
    const std::size_t before = found.headers.size();
    const std::size_t n = std::min(buffer, stream.size() - at);
    reader.Feed(at, stream.subspan(at, n), found);
    for (std::size_t i = before; i < found.headers.size(); ++i) {
      const SequenceHeaderAt& h = found.headers[i];
      FUZZ_CHECK(h.aspectOffset >= at && h.aspectOffset < at + n);
      FUZZ_CHECK(h.aspectByte == stream[h.aspectOffset]);
      FUZZ_CHECK(i == 0 || h.aspectOffset > found.headers[i - 1].aspectOffset);
      FUZZ_CHECK((h.streamId & 0xF0) == 0xE0);
    }
  }
  return found.headers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte picks the buffer size and the aspect wanted; the rest is
  // the stream.
  const std::size_t buffer = 1 + (data[0] & 0x3F) * (data[0] & 0x40 ? 61 : 1);
  const DisplayAspect wanted = data[0] & 0x80 ? DisplayAspect::SixteenByNine
                                              : DisplayAspect::FourByThree;
  std::vector<std::uint8_t> stream(data + 1, data + size);

  const std::vector<SequenceHeaderAt> whole = Read(stream, stream.size());
  const std::vector<SequenceHeaderAt> cut = Read(stream, buffer);
  FUZZ_CHECK(whole.size() == cut.size());
  for (std::size_t i = 0; i < whole.size(); ++i) FUZZ_CHECK(Same(whole[i], cut[i]));

  std::vector<std::uint8_t> mended = stream;
  for (const SequenceHeaderAt& h : whole) {
    if (const auto byte = MendedAspectByte(h, wanted)) {
      FUZZ_CHECK((*byte & 0x0F) == (h.aspectByte & 0x0F));
      FUZZ_CHECK(AnnouncedAspect(*byte) == wanted);
      mended[h.aspectOffset] = *byte;
    }
  }
  // The mending of a copy pass, fed the same buffers, gives the same bytes.
  std::vector<std::uint8_t> passed = stream;
  AspectMending mending(wanted);
  for (std::size_t at = 0; at < passed.size(); at += buffer) {
    mending.Mend(at, std::span(passed).subspan(at, std::min(buffer, passed.size() - at)));
  }
  FUZZ_CHECK(passed == mended);
  FUZZ_CHECK(mending.Counts().headers == whole.size());

  const std::vector<SequenceHeaderAt> again = Read(mended, buffer);
  FUZZ_CHECK(again.size() == whole.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    FUZZ_CHECK(again[i].aspectOffset == whole[i].aspectOffset);
    FUZZ_CHECK(!MendedAspectByte(again[i], wanted));
  }
  return 0;
}
