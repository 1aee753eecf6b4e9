// What the benchmarks share: a recording-like file, a plain copy to measure
// against, and a user who is never asked anything.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host.h"
#include "vidmend.h"

namespace vidmend::bench {

// --size-mib N (default 1024), --folder DIR (default the temporary folder),
// --cli PATH of vidmend-cli.
struct Arguments {
  std::uint64_t sizeMiB = 1024;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::string cli;
};
Arguments ParseArguments(int argc, char** argv);

class SilentUser : public UserHost {
 public:
  PromptAnswer AskAbortRetryIgnore(const std::string& text) override;
  void SetStatusLabel(int, const std::string&) override {}
};

[[noreturn]] void Fail(const std::string& what);

// The middle of values (the upper one of an even count).
double Median(std::vector<double> values);

// A recording-like file of size bytes: every 2048-byte block a pack
// announcing 720 x 576.
void MakeRecording(const std::filesystem::path& path, std::uint64_t size);

// Copies from to to with a plain 1 MiB read/write loop ending in fsync.
double PlainCopySeconds(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the recordings of source into target with a copy pass on the POSIX
// host, replacing what is there.
double CopyPassSeconds(const std::filesystem::path& source, const std::filesystem::path& target,
                       const CopyChecks& checks = {});

// Seconds that command takes through the shell; fails where it fails.
double CommandSeconds(const std::string& command);

}  // namespace vidmend::bench
