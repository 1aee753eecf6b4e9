// Throughput of a copy pass against a plain large-buffer copy of the same file,
// in the same run, and the peak memory of vidmend-cli copying it.
//
//   vidmend_bench [--size-mib N] [--folder DIR] [--cli PATH]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.h"
#include "vidmend.h"

namespace fs = std::filesystem;

using namespace vidmend::bench;

namespace {

// Peak resident memory of vidmend-cli copying the folder, in KiB.
long CliPeakKiB(const std::string& cli, const fs::path& source, const fs::path& target) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::execl(cli.c_str(), cli.c_str(), "-f", "-q", source.c_str(), target.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "vidmend_bench: %s failed (status %d)\n", cli.c_str(), status);
    return -1;
  }
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t sizeMiB = 1024;
  fs::path folder = fs::temp_directory_path();
  std::string cli;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--size-mib") sizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--folder") folder = argv[i + 1];
    else if (flag == "--cli") cli = argv[i + 1];
  }
  const fs::path work = folder / ("vidmend-bench-" + std::to_string(::getpid()));
  const fs::path source = work / "card", target = work / "copies", plain = work / "plain";
  fs::create_directories(source);
  fs::create_directories(target);
  fs::create_directories(plain);
  const fs::path recording = source / "MOV001.MPG";
  MakeRecording(recording, sizeMiB << 20);
  const double megabytes = static_cast<double>(sizeMiB << 20) / 1e6;

  PlainCopySeconds(recording, plain / "warm-up");  // both runs start from a warm cache
  std::printf("file: %llu MiB, warm cache, both with fsync\n",
              static_cast<unsigned long long>(sizeMiB));
  std::vector<double> ratios;
  // Each run writes a new file and starts with no other writes pending.
  const auto settle = [&] {
    fs::remove(plain / "copy");
    fs::remove_all(target);
    fs::create_directories(target);
    ::sync();
  };
  for (int round = 1; round <= 5; ++round) {
    settle();
    const double plainSeconds = PlainCopySeconds(recording, plain / "copy");
    settle();
    const double passSeconds = CopyPassSeconds(source, target);
    const double ratio = plainSeconds / passSeconds;
    ratios.push_back(ratio);
    std::printf("round %d: plain 1 MiB loop %.0f MB/s, copy pass %.0f MB/s, ratio %.2f\n",
                round, megabytes / plainSeconds, megabytes / passSeconds, ratio);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("ratio copy pass / plain loop: median %.2f, best %.2f (goal >= 0.90)\n",
              ratios[ratios.size() / 2], ratios.back());
  if (!cli.empty()) {
    const long kib = CliPeakKiB(cli, source, target);
    std::printf("vidmend-cli peak resident memory: %.1f MiB (goal < 16 MiB)\n", kib / 1024.0);
  }
  fs::remove_all(work);
  return 0;
}
