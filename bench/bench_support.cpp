/*
 * Holds the helpers the benchmarks share: they build test files, time a plain copy and a copy
 * pass, and time shell commands. Any failure ends the process with errno's text. Each timing reads
 * the steady clock and returns seconds, and the copy pass answers Abort to any question.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "posix_file_host.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace vidmend::bench {

// Prints the question so that a run that went wrong shows why, then answers Abort.
PromptAnswer SilentUser::AskAbortRetryIgnore(const std::string& text) {
  std::fprintf(stderr, "unexpected question: %s\n", text.c_str());
  return PromptAnswer::Abort;
}

// Prints errno's text, so it must be called right after the failing system call, before anything
// else can change errno.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "vidmend_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// A recording-like file: every 2048-byte block a pack announcing 720 x 576.
void MakeRecording(const fs::path& path, std::uint64_t size) {
  // One 1 MiB chunk is built once and written again and again, so size is rounded up to whole
  // chunks: 1.5 MiB writes two.
  std::vector<unsigned char> chunk(1 << 20, 0x55);
  // Each chunk holds 512 blocks; offsets 0, 36 and 122 of each block get the fixed bytes, and the
  // rest stays 0x55.
  for (std::size_t at = 0; at < chunk.size(); at += 2048) {
    const unsigned char head[] = {0, 0, 1, 0xBA};
    const unsigned char sequence[] = {0, 0, 1, 0xB3, 0x2C, 0x02, 0x40, 0x23};
    const unsigned char display[] = {0, 0, 1, 0xB5, 0x23, 5, 5, 5, 0x0B, 0x42, 0x12, 0};
    std::memcpy(&chunk[at], head, sizeof head);
    std::memcpy(&chunk[at + 36], sequence, sizeof sequence);
    std::memcpy(&chunk[at + 122], display, sizeof display);
  }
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
  // The clock spans the opens through fsync, so the time includes putting the data on the disk.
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

double CopyPassSeconds(const fs::path& source, const fs::path& target,
                       const CopyChecks& checks) {
  PosixFileHost files;
  SilentUser user;
  CopyOptions options;
  options.fromDirectory = source.string() + "/";
  options.toDirectory = target.string() + "/";
  options.fromExtension = options.toExtension = "mpg";
  // overwrite is set so that repeated rounds into one target replace what is there.
  options.overwrite = true;
  // The clock starts after the options are built, so only the pass itself is timed.
  const auto start = Clock::now();
  if (!CopyDirectory(Host{files, user}, options, checks)) Fail("copy pass aborted");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

Arguments ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--size-mib") arguments.sizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--folder") arguments.folder = argv[i + 1];
    else if (flag == "--cli") arguments.cli = argv[i + 1];
  }
  return arguments;
}

// Takes values by copy, so sorting leaves the caller's vector as it was; with four values it
// returns index 2, the third smallest.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double CommandSeconds(const std::string& command) {
  const auto start = Clock::now();
  // A nonzero return covers both a failing command and a shell that could not run, and the time
  // includes starting the shell.
  if (std::system(command.c_str()) != 0) Fail("command failed: " + command);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace vidmend::bench
