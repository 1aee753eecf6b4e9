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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_common.h"
#include "posix_file_host.h"
#include "vidmend.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class SilentUser : public vidmend::UserHost {
 public:
  vidmend::PromptAnswer AskAbortRetryIgnore(const std::string& text) override {
    std::fprintf(stderr, "unexpected question: %s\n", text.c_str());
    return vidmend::PromptAnswer::Abort;
  }
  void SetStatusLabel(int, const std::string&) override {}
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vidmend_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// A recording-like file: every 2048-byte block a pack announcing 720 x 576.
void MakeRecording(const fs::path& path, std::uint64_t size) {
  std::vector<unsigned char> chunk(1 << 20, 0x55);
  for (std::size_t at = 0; at < chunk.size(); at += 2048) bench::LayPack(&chunk[at], bench::kDisplay720);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) Fail("create " + path.string());
  for (std::uint64_t written = 0; written < size; written += chunk.size()) {
    if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) {
      Fail("write " + path.string());
    }
  }
  ::close(fd);
}

double PlainCopySeconds(const fs::path& from, const fs::path& to) {
  const auto start = Clock::now();
  const int in = ::open(from.c_str(), O_RDONLY);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0) Fail("plain copy open");
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    if (got < 0) Fail("plain copy read");
    if (got == 0) break;
    if (::write(out, buffer.data(), got) != got) Fail("plain copy write");
  }
  if (::fsync(out) != 0) Fail("plain copy fsync");
  ::close(in);
  ::close(out);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double CopyPassSeconds(const fs::path& source, const fs::path& target) {
  vidmend::PosixFileHost files;
  SilentUser user;
  vidmend::CopyOptions options;
  options.fromDirectory = source.string() + "/";
  options.toDirectory = target.string() + "/";
  options.fromExtension = options.toExtension = "mpg";
  options.overwrite = true;
  const auto start = Clock::now();
  if (!vidmend::CopyDirectory(vidmend::Host{files, user}, options)) Fail("copy pass aborted");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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
  const auto [sizeMiB, folder, cli] = bench::ParseArguments(argc, argv);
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
