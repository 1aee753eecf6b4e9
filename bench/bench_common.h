// What the benchmarks share: their command line and the packs of their
// recording-like files.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace bench {

// --size-mib N (default 1024), --folder DIR (default the temporary folder),
// --cli PATH of vidmend-cli.
struct Arguments {
  std::uint64_t sizeMiB = 1024;
  std::filesystem::path folder = std::filesystem::temp_directory_path();
  std::string cli;
};

inline Arguments ParseArguments(int argc, char** argv) {
  Arguments arguments;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--size-mib") arguments.sizeMiB = std::strtoull(argv[i + 1], nullptr, 10);
    else if (flag == "--folder") arguments.folder = argv[i + 1];
    else if (flag == "--cli") arguments.cli = argv[i + 1];
  }
  return arguments;
}

inline constexpr unsigned char kDisplay720[] = {0x0B, 0x42, 0x12, 0x00};
inline constexpr unsigned char kDisplay704[] = {0x0B, 0x02, 0x12, 0x00};

// Lays a camcorder pack's tested bytes into the 2048-byte block, with a
// coded size of 704 x 576 and the given display size.
inline void LayPack(unsigned char* block, const unsigned char (&display)[4]) {
  const unsigned char head[] = {0, 0, 1, 0xBA};
  const unsigned char sequence[] = {0, 0, 1, 0xB3, 0x2C, 0x02, 0x40, 0x23};
  const unsigned char extension[] = {0, 0, 1, 0xB5, 0x23, 5, 5, 5};
  std::memcpy(block, head, sizeof head);
  std::memcpy(block + 36, sequence, sizeof sequence);
  std::memcpy(block + 122, extension, sizeof extension);
  std::memcpy(block + 130, display, sizeof display);
}

}  // namespace bench
