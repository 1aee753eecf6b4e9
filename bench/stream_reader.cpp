// Throughput of the program-stream reader on a recording-like stream held in
// memory (2048-byte packs of video with a sequence header about every 180
// packs, some split across packets, and audio), fed in 1 MiB buffers as the
// copy pass reads them; beside it, a plain memory copy of the same buffers,
// and that copy followed by the reader, as in a copy pass. With --folder, a
// file of that stream is also copied there by a plain 1 MiB read/write loop
// ending in fsync, with and without the reader on each buffer.
//
//   vidmend_bench_stream_reader [--size-mib N] [--folder DIR]   (default 256 MiB)
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "formats/program_stream.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kPack = 2048;
constexpr std::size_t kBuffer = std::size_t{1} << 20;

struct CountingSink : vidmend::SequenceHeaderSink {
  void SequenceHeaderFound(const vidmend::SequenceHeaderAt&) override { ++headers; }
  std::uint64_t headers = 0;
};

// Packs of video and audio; the video's bytes are random, as compressed
// pictures are, with a sequence header now and then.
std::vector<std::uint8_t> MakeStream(std::size_t size) {
  std::vector<std::uint8_t> stream(size);
  std::mt19937_64 random(1);
  const unsigned char packHeader[] = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8};
  const unsigned char sequence[] = {0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0x23, 0x12, 0x34, 0x56, 0x78};
  for (std::size_t at = 0, pack = 0; at + kPack <= size; at += kPack, ++pack) {
    std::uint8_t* p = &stream[at];
    std::memcpy(p, packHeader, sizeof packHeader);
    const bool audio = pack % 8 == 7;
    const std::size_t payload = kPack - sizeof packHeader - 6;
    const unsigned char pes[] = {0, 0, 1, static_cast<unsigned char>(audio ? 0xC0 : 0xE0),
                                 static_cast<unsigned char>(payload >> 8),
                                 static_cast<unsigned char>(payload & 0xFF), 0x81, 0x80, 5,
                                 0x21, 0, 1, 0, 1};
    std::memcpy(p + sizeof packHeader, pes, sizeof pes);
    for (std::size_t i = sizeof packHeader + sizeof pes; i < kPack; i += 8) {
      const std::uint64_t bits = random();
      std::memcpy(p + i, &bits, std::min<std::size_t>(8, kPack - i));
    }
    if (!audio && pack % 180 == 0) {
      // Now whole, now split across the end of the packet.
      const std::size_t into = pack % 360 == 0 ? 100 : kPack - 5;
      std::memcpy(p + into, sequence, std::min(sizeof sequence, kPack - into));
    }
  }
  return stream;
}

double Median(std::vector<double> values) { return vidmend::bench::Median(std::move(values)); }

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor seconds of this process: on a machine shared with other work the
// fair measure of the reader's own cost.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Copies from to to in 1 MiB reads and writes, ending in fsync; with
// withReader the reader is fed every buffer between its read and its write.
double FileCopySeconds(const std::string& from, const std::string& to, bool withReader) {
  const auto start = Clock::now();
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) vidmend::bench::Fail("open");
  std::vector<std::uint8_t> buffer(kBuffer);
  vidmend::ProgramStreamReader reader;
  CountingSink sink;
  for (std::uint64_t at = 0;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) vidmend::bench::Fail("read");
    if (got == 0) break;
    const auto n = static_cast<std::size_t>(got);
    if (withReader) reader.Feed(at, std::span(buffer).first(n), sink);
    if (::write(out, buffer.data(), n) != got) vidmend::bench::Fail("write");
    at += n;
  }
  if (::fsync(out) != 0) vidmend::bench::Fail("fsync");
  ::close(in);
  ::close(out);
  return Seconds(start);
}

void CompareFileCopies(const std::vector<std::uint8_t>& stream, std::size_t sizeMiB,
                       const std::string& folder) {
  const std::string source = folder + "/vidmend-stream-source.mpg";
  const std::string target = folder + "/vidmend-stream-target.mpg";
  {
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) vidmend::bench::Fail("create " + source);
    for (std::size_t written = 0; written < (sizeMiB << 20); written += stream.size()) {
      if (::write(fd, stream.data(), stream.size()) != static_cast<ssize_t>(stream.size())) {
        vidmend::bench::Fail("write " + source);
      }
    }
    ::close(fd);
  }
  std::vector<double> plain, reading;
  for (int run = 0; run < 5; ++run) {
    plain.push_back(FileCopySeconds(source, target, false));
    reading.push_back(FileCopySeconds(source, target, true));
  }
  ::unlink(source.c_str());
  ::unlink(target.c_str());
  const double mb = static_cast<double>(sizeMiB << 20) / 1e6;
  std::printf("file copy with fsync: %.0f MB/s; with the reader: %.0f MB/s (%.2f of it)\n",
              mb / Median(plain), mb / Median(reading), Median(plain) / Median(reading));
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t sizeMiB = 256;
  std::string folder;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--size-mib") sizeMiB = std::strtoul(argv[i + 1], nullptr, 10);
    if (std::string(argv[i]) == "--folder") folder = argv[i + 1];
  }
  // The stream held in memory is at most 256 MiB; a file repeats it.
  const std::size_t size = std::min<std::size_t>(sizeMiB, 256) << 20;
  const std::vector<std::uint8_t> stream = MakeStream(size);
  std::vector<std::uint8_t> copy(kBuffer);

  // Each run times the reader alone, a copy of every buffer into a working
  // buffer as a read does, and that copy with the reader on the working buffer.
  std::vector<double> readerSeconds, copySeconds, bothSeconds, readerCpu, copyCpu, bothCpu;
  std::uint64_t headers = 0;
  const auto timed = [&](bool copyIn, bool read, std::vector<double>& cpu) {
    vidmend::ProgramStreamReader reader;
    CountingSink sink;
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    for (std::size_t at = 0; at < size; at += kBuffer) {
      const std::size_t n = std::min(kBuffer, size - at);
      const std::uint8_t* data = &stream[at];
      if (copyIn) {
        std::memcpy(copy.data(), data, n);
        data = copy.data();
        asm volatile("" : : "r"(data) : "memory");
      }
      if (read) reader.Feed(at, std::span(data, n), sink);
    }
    headers = sink.headers;
    cpu.push_back(CpuSeconds() - cpuStart);
    return Seconds(start);
  };
  for (int run = 0; run < 7; ++run) {
    readerSeconds.push_back(timed(false, true, readerCpu));
    copySeconds.push_back(timed(true, false, copyCpu));
    bothSeconds.push_back(timed(true, true, bothCpu));
  }
  const double mb = static_cast<double>(size) / 1e6;
  std::printf("program-stream reader: %.0f MB/s, %.0f MB per processor second"
              " (%llu sequence headers in %zu MiB)\n",
              mb / Median(readerSeconds), mb / Median(readerCpu),
              static_cast<unsigned long long>(headers), size >> 20);
  std::printf("copy into a working buffer: %.0f MB/s; with the reader after it: %.0f MB/s"
              " (%.2f of the copy alone; %.2f in processor time)\n",
              mb / Median(copySeconds), mb / Median(bothSeconds),
              Median(copySeconds) / Median(bothSeconds), Median(copyCpu) / Median(bothCpu));
  if (!folder.empty()) CompareFileCopies(stream, sizeMiB, folder);
  return 0;
}
