#include "progress_line.h"

#include <gtest/gtest.h>

#include "checksum_list.h"

namespace vidmend::cli {
namespace {

TEST(ProgressLineTest, TellsTotalsRateAndTimeLeftOnceThereIsARate) {
  PassProgress p;
  p.fileNumber = 3;
  p.fileCount = 12;
  p.source = "MOV003.MOD";
  p.target = "2009-06-27/20090627-093310.mpg";
  p.bytesDone = 1'200'000'000;
  p.bytesTotal = 4'000'000'000;
  p.seconds = 0.2;
  EXPECT_EQ(FormatProgressLine(p),
            "[3/12] MOV003.MOD -> 2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB");
  p.seconds = 34.09;  // 35.2 MB/s, 2.8 GB to go: 79.5 s
  EXPECT_EQ(FormatProgressLine(p),
            "[3/12] MOV003.MOD -> 2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB"
            "  35.2 MB/s  1:20 left");
}

TEST(ProgressLineTest, DurationsAndRates) {
  EXPECT_EQ(FormatDuration(0), "0:00");
  EXPECT_EQ(FormatDuration(59.2), "1:00");
  EXPECT_EQ(FormatDuration(3723), "1:02:03");
  EXPECT_EQ(FormatRate(1000, 0), "");
  EXPECT_EQ(FormatRate(0, 10), "");
  EXPECT_EQ(FormatRate(5'000'000, 2), "2.5 MB/s");
}

TEST(ChecksumListTest, PathsAreRelativeWithSlashes) {
  EXPECT_EQ(ListedPath("/v/2009-06-27/a.mpg", "/v/", '/'), "2009-06-27/a.mpg");
  EXPECT_EQ(ListedPath("E:\\Video\\27-06-2009\\a.mpg", "E:\\Video\\", '\\'),
            "27-06-2009/a.mpg");
}

}  // namespace
}  // namespace vidmend::cli
