/*
 * Cross-checks the movie sidecar parser against exiftool. It writes one sidecar per case into a
 * scratch folder and asks exiftool for the name, original time and aspect of all of them in a
 * single run. For each output line, it finds the case from the file name, parses that case's bytes
 * itself, and compares the time to the second and the aspect by name prefix.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "media_tools.h"
#include "formats/movie_sidecar.h"
#include "movie_sidecar_bytes.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// exiftool reads the sidecars the tests write to the same time and aspect as
// the reader does.
TEST(MovieSidecarAgainstExiftool, ReadsTheSameTimeAndAspect) {
  // The first case keeps every default; the others cover a leap day, the last millisecond of a
  // minute, and years from 1990 to 2099.
  const std::vector<SidecarFields> cases = {
      {},
      {.size = 1024, .year = 2003, .month = 1, .day = 1, .hour = 0, .minute = 0,
       .milliseconds = 0, .videoFormat = 0x40},
      {.year = 2008, .month = 2, .day = 29, .hour = 23, .minute = 59, .milliseconds = 59'999,
       .videoFormat = 0x41, .audioCodec = 0x4001},
      {.year = 2010, .month = 12, .day = 31, .hour = 12, .minute = 7, .milliseconds = 1'001,
       .videoFormat = 0x45},
      {.size = 4000, .year = 1990, .month = 7, .day = 4, .hour = 18, .minute = 30,
       .milliseconds = 30'500, .videoFormat = 0x50},
      {.year = 2099, .month = 11, .day = 30, .hour = 1, .minute = 2, .milliseconds = 3'000,
       .videoFormat = 0x55},
  };
  ScratchFolder folder;
  std::string files;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The names are MOV000, MOV001 and so on; the single digit at position 5 is read back as the
    // case index, so the list must stay under ten cases.
    const std::string path = folder / ("MOV00" + std::to_string(i) + ".MOI");
    WriteBytes(path, SidecarBytes(cases[i]));
    files += " " + Quoted(path);
  }
  // One line per file: name, time, aspect (as "16:9 PAL"), tab-separated.
  std::istringstream lines(
      Output("exiftool -q -T -FileName -DateTimeOriginal -AspectRatio" + files));
  std::string line;
  std::size_t read = 0;
  while (std::getline(lines, line)) {
    const std::size_t tab1 = line.find('\t');
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    ASSERT_NE(tab2, std::string::npos) << line;
    // Each line begins with the file name, so line[5] is the digit after "MOV00".
    const std::size_t index = static_cast<std::size_t>(line[5] - '0');
    ASSERT_LT(index, cases.size()) << line;
    // exiftool's "YYYY:MM:DD HH:MM:SS" is 19 characters, so any fraction of a second is dropped
    // before comparing.
    const std::string exifTime = line.substr(tab1 + 1, 19);  // to the second
    const std::string exifAspect = line.substr(tab2 + 1);

    const std::vector<std::uint8_t> bytes = SidecarBytes(cases[index]);
    const MovieSidecar sidecar = ParseMovieSidecar(bytes, bytes.size());
    ASSERT_TRUE(sidecar.valid) << sidecar.problem;
    char ours[32];
    std::snprintf(ours, sizeof ours, "%04lld:%02d:%02d %02d:%02d:%02d",
                  static_cast<long long>(sidecar.time.year), sidecar.time.month, sidecar.time.day,
                  sidecar.time.hour, sidecar.time.minute, sidecar.time.second);
    EXPECT_EQ(exifTime, ours) << line;
    // rfind(x, 0) == 0 tests for a prefix: "16:9 PAL" begins with "16:9 ".
    EXPECT_EQ(exifAspect.rfind(std::string(AspectName(sidecar.aspect)) + " ", 0), 0u)
        << line << " against " << AspectName(sidecar.aspect);
    ++read;
  }
  // Every file must yield one line; a file that exiftool silently skips fails the test here.
  EXPECT_EQ(read, cases.size());
}

}  // namespace
}  // namespace vidmend
