// Throughput of vidmend-cli --check and --repair on a recording-like file in
// which one block in 200 needs mending, against `cat FILE > /dev/null` in the
// same run, with the peak memory of each.
//
//   vidmend_repair_bench --cli PATH [--size-mib N] [--folder DIR]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using namespace vidmend::bench;

namespace {

constexpr std::size_t kBlock = 2048;
constexpr std::size_t kMendEvery = 200;  // blocks

// Puts the 720 x 576 back into every 200th block of a mended file, so that a
// repair has work.
void Unmend(const fs::path& path, std::uint64_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  if (fd < 0) Fail("open " + path.string());
  for (std::uint64_t at = 0; at + 134 <= size; at += kBlock * kMendEvery) {
    const unsigned char wide = 0x42;  // second byte of display 720 x 576
    if (::pwrite(fd, &wide, 1, static_cast<off_t>(at + 131)) != 1) Fail("unmend");
  }
  if (::fsync(fd) != 0) Fail("fsync " + path.string());
  ::close(fd);
}

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
};

// Runs a program with its output to /dev/null; exits the bench if it fails.
ChildRun Run(const std::vector<std::string>& command, int expectedExit) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) < 0) Fail("wait");
  ChildRun run{std::chrono::duration<double>(Clock::now() - start).count(), usage.ru_maxrss};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != expectedExit) {
    std::fprintf(stderr, "vidmend_repair_bench: %s ended with status %d, not %d\n",
                 command[0].c_str(), status, expectedExit);
    std::exit(1);
  }
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const auto [sizeMiB, folder, cli] = ParseArguments(argc, argv);
  if (cli.empty()) {
    std::fprintf(stderr, "usage: vidmend_repair_bench --cli PATH [--size-mib N] [--folder DIR]\n");
    return 2;
  }
  const fs::path work = folder / ("vidmend-repair-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const fs::path recording = work / "MOV001.MPG";
  const std::uint64_t size = sizeMiB << 20;
  const std::string file = recording.string();
  // Every block announcing 720 x 576, then mended, then one in 200 put back.
  MakeRecording(recording, size);
  Run({cli, "--repair", file}, 0);
  Unmend(recording, size);
  const double megabytes = static_cast<double>(size) / 1e6;
  const std::vector<std::string> cat = {"cat", file};

  Run(cat, 0);  // every run starts from a warm cache
  std::printf("file: %llu MiB, warm cache, one block in %zu to mend\n",
              static_cast<unsigned long long>(sizeMiB), kMendEvery);
  std::vector<double> checkRatios, repairRatios;
  long checkPeak = 0, repairPeak = 0;
  for (int round = 1; round <= 5; ++round) {
    const ChildRun plain = Run(cat, 0);
    const ChildRun check = Run({cli, "--check", file}, 4);
    const ChildRun repair = Run({cli, "--repair", file}, 0);
    Unmend(recording, size);
    checkRatios.push_back(plain.seconds / check.seconds);
    repairRatios.push_back(plain.seconds / repair.seconds);
    checkPeak = std::max(checkPeak, check.peakKiB);
    repairPeak = std::max(repairPeak, repair.peakKiB);
    std::printf("round %d: cat %.0f MB/s, --check %.0f MB/s (%.2f), --repair %.0f MB/s (%.2f)\n",
                round, megabytes / plain.seconds, megabytes / check.seconds, checkRatios.back(),
                megabytes / repair.seconds, repairRatios.back());
  }
  std::printf("ratio --check / cat: median %.2f, lowest %.2f (goal >= 0.80)\n",
              Median(checkRatios), *std::min_element(checkRatios.begin(), checkRatios.end()));
  std::printf("ratio --repair / cat: median %.2f, lowest %.2f (goal >= 0.80)\n",
              Median(repairRatios), *std::min_element(repairRatios.begin(), repairRatios.end()));
  std::printf("peak resident memory: --check %.1f MiB, --repair %.1f MiB (goal < 16 MiB)\n",
              checkPeak / 1024.0, repairPeak / 1024.0);
  fs::remove_all(work);
  return 0;
}
