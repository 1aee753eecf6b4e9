// What hashing and verifying cost a copy pass: the pass alone, with hashing,
// with read-back verification, and the pass followed by one direct read of the
// copy (dd iflag=direct), all on the same file in the same run.
//
//   vidmend_bench_checks [--size-mib N] [--folder DIR]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "pass_plan.h"
#include "posix_file_host.h"
#include "vidmend.h"

namespace fs = std::filesystem;
using namespace vidmend::bench;

int main(int argc, char** argv) {
  const auto [sizeMiB, folder, cli] = ParseArguments(argc, argv);
  const fs::path work = folder / ("vidmend-bench-checks-" + std::to_string(::getpid()));
  const fs::path source = work / "card", target = work / "copies";
  fs::create_directories(source);
  const fs::path recording = source / "MOV001.MPG";
  MakeRecording(recording, sizeMiB << 20);
  const double megabytes = static_cast<double>(sizeMiB << 20) / 1e6;
  PlainCopySeconds(recording, work / "warm-up");
  fs::remove(work / "warm-up");

  const auto settle = [&] {
    fs::remove_all(target);
    fs::create_directories(target);
    ::sync();
  };
  std::vector<double> plain, hashed, verified, thenDd, ratios;
  std::printf("file: %llu MiB, warm cache, every pass ends with fsync\n",
              static_cast<unsigned long long>(sizeMiB));
  for (int round = 1; round <= 5; ++round) {
    settle();
    plain.push_back(CopyPassSeconds(source, target, {}));
    settle();
    hashed.push_back(CopyPassSeconds(source, target, {true, false}));
    settle();
    verified.push_back(CopyPassSeconds(source, target, {true, true}));
    settle();
    const double pass = CopyPassSeconds(source, target, {});
    const std::string copyName = fs::directory_iterator(target)->path().string();
    const double dd =
        CommandSeconds("dd if='" + copyName + "' iflag=direct bs=1M of=/dev/null status=none");
    thenDd.push_back(pass + dd);
    ratios.push_back(verified.back() / thenDd.back());
    std::printf("round %d: pass %.0f MB/s, hashed %.0f MB/s, verified %.0f MB/s, "
                "pass + direct read %.0f MB/s, verified / (pass + direct read) %.2f\n",
                round, megabytes / plain.back(), megabytes / hashed.back(),
                megabytes / verified.back(), megabytes / thenDd.back(), ratios.back());
  }
  std::printf("median: pass %.0f MB/s, hashed %.0f MB/s (%.2f of the pass)\n",
              megabytes / Median(plain), megabytes / Median(hashed),
              Median(plain) / Median(hashed));
  std::printf("verified / (pass, then dd iflag=direct): median %.2f (goal <= 1.10)\n",
              Median(ratios));

  // The count before a pass, on a card of 500 recordings of the same bytes in all.
  const fs::path card = work / "card500";
  fs::create_directories(card);
  for (int i = 0; i < 500; ++i) {
    const fs::path file = card / ("MOV" + std::to_string(1000 + i) + ".MPG");
    MakeRecording(file, (sizeMiB << 20) / 500);
    // A minute apart, as recordings are: each copy gets a name of its own.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(i));
  }
  settle();
  vidmend::PosixFileHost files;
  vidmend::CopyOptions options;
  options.fromDirectory = card.string() + "/";
  options.toDirectory = target.string() + "/";
  options.fromExtension = options.toExtension = "mpg";
  const auto countStart = std::chrono::steady_clock::now();
  const vidmend::PassPlan plan = vidmend::PlanPass(files, options, false);
  const double count =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - countStart).count();
  const double pass = CopyPassSeconds(card, target, {});
  std::printf("count of %llu files before the pass: %.2f ms, %.3f %% of the pass (goal < 1 %%)\n",
              static_cast<unsigned long long>(plan.files), count * 1e3, 100 * count / pass);
  fs::remove_all(work);
  return 0;
}
