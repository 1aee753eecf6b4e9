// The time it takes to find a camera's clock in the first bytes of an AVCHD
// recording held in memory, fed in 1 MiB buffers as a copy pass reads them:
// with the clock in the first picture (as cameras write it), and without any
// clock, where the whole bounded prefix (kClockPrefixBytes) is looked
// through.
//
//   vidmend_bench_clock_reader [--rounds N]   (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "formats/camera_clock.h"
#include "hd_stream_bytes.h"

using namespace vidmend::testing;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 20;

// Pictures of 40 kB, a clock before each where withClock, muxed in 192-byte
// packets with audio between, to the end of the bounded prefix.
Bytes MakePrefix(bool withClock) {
  H264StreamBytes video(5, 256);
  const std::vector<Bytes> sei =
      withClock ? std::vector<Bytes>{SeiUnit({{5, EncoderUserData(600)}, {5, MdpmPayload({})}})}
                : std::vector<Bytes>{SeiUnit({{5, EncoderUserData(600)}})};
  for (std::size_t bytes = 0; bytes < vidmend::kClockPrefixBytes;) {
    video.AccessUnit(sei, 40'000);
    bytes += video.units.back().size();
  }
  MuxOptions options;
  options.packetSize = 192;
  Bytes stream = TransportStream(video.units, options);
  stream.resize(std::min(stream.size(), vidmend::kClockPrefixBytes));
  return stream;
}

// Seconds to read the prefix, and how many bytes were fed.
double ReadSeconds(const Bytes& prefix, std::size_t& fed) {
  const auto start = Clock::now();
  vidmend::CameraClockReader reader;
  fed = 0;
  for (bool done = false; fed < prefix.size() && !done;) {
    const std::size_t n = std::min(kBuffer, prefix.size() - fed);
    done = reader.Feed(std::span(prefix).subspan(fed, n));
    fed += n;
  }
  if (reader.Result().wallClock.year == 1) std::printf(" ");  // keep the result
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  if (argc == 3 && std::strcmp(argv[1], "--rounds") == 0) rounds = std::atoi(argv[2]);
  for (const bool withClock : {true, false}) {
    const Bytes prefix = MakePrefix(withClock);
    std::vector<double> seconds;
    std::size_t fed = 0;
    for (int i = 0; i < rounds; ++i) seconds.push_back(ReadSeconds(prefix, fed));
    const double median = vidmend::bench::Median(seconds);
    std::printf("clock %s: %zu bytes fed, %.2f ms (median of %d), %.0f MB/s\n",
                withClock ? "in the first picture" : "nowhere", fed, median * 1e3, rounds,
                static_cast<double>(fed) / 1e6 / median);
  }
  return 0;
}
