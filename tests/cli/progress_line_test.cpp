/*
 * Checks the text of the progress line and the parts it is built from: FormatProgressLine for a
 * whole pass, both uncut and cut to a terminal's width, ElidedMiddle for names, FormatDuration and
 * FormatRate for the time and rate fields, and ListedPath from the checksum list. ThirdOfTwelve
 * builds the one PassProgress that both line tests start from, and each test changes only the
 * field it checks.
 */
#include "progress_line.h"

#include <gtest/gtest.h>

#include "checksum_list.h"

namespace vidmend::cli {
namespace {

// The third file of twelve, 1.2 GB of 4.0 GB done in 34.09 s: 35.2 MB/s,
// 2.8 GB to go in 79.5 s.
PassProgress ThirdOfTwelve(const std::string& source) {
  PassProgress p;
  p.fileNumber = 3;
  p.fileCount = 12;
  p.source = source;
  p.target = "2009-06-27/20090627-093310.mpg";
  p.bytesDone = 1'200'000'000;
  p.bytesTotal = 4'000'000'000;
  p.seconds = 34.09;
  return p;
}

TEST(ProgressLineTest, TellsTotalsRateAndTimeLeftOnceThereIsARate) {
  PassProgress p = ThirdOfTwelve("MOV003.MOD");
  // At 0.2 s the expected line ends at the byte totals, with no rate and no time left yet.
  p.seconds = 0.2;
  EXPECT_EQ(FormatProgressLine(p),
            "[3/12] MOV003.MOD -> 2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB");
  p.seconds = 34.09;
  EXPECT_EQ(FormatProgressLine(p),
            "[3/12] MOV003.MOD -> 2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB"
            "  35.2 MB/s  1:20 left");
}

// Cut to a terminal's width, the line never wraps; the names give way first,
// and the counts, bytes, rate and time left always show where they can fit.
TEST(ProgressLineTest, FitsTheTerminalGivingUpTheNamesFirst) {
  const PassProgress p =
      ThirdOfTwelve("/media/card/PRIVATE/AVCHD/27 M\u00e4rz Urlaub \u65e5\u672c/MOV003.MOD");
  struct Case {
    int width;
    std::string line;
  };
  // Going narrower, the names are cut first. At 60 the fields close to single spaces and the bytes
  // read 1.2/4.0 GB; at 40 the names go; at 20 even the rate is cut off.
  for (const Case& c : {
           Case{140,
                "[3/12] /media/card/PRIVATE/AVCHD/27 M\u00e4rz Urlaub \u65e5\u672c/MOV003.MOD -> "
                "2009-06-27/20090627-093310.mpg  1.2 GB of 4.0 GB  35.2 MB/s  1:20 left"},
           Case{100,
                "[3/12] /media/card/\u2026/MOV003.MOD -> 2009-06-27/2\u2026-093310.mpg  1.2 GB of "
                "4.0 GB  35.2 MB/s  1:20 left"},
           Case{80,
                "[3/12] /media/\u202603.MOD -> 2009-06\u202610.mpg  1.2 GB of 4.0 GB  35.2 MB/s  "
                "1:20 left"},
           Case{60, "[3/12] /med\u2026MOD -> 2009\u2026.mpg 1.2/4.0 GB 35.2 MB/s 1:20 left"},
           Case{40, "[3/12] 1.2/4.0 GB 35.2 MB/s 1:20 left"},
           Case{20, "[3/12] 1.2/4.0 GB 3"},
       }) {
    const std::string line = FormatProgressLine(p, c.width);
    EXPECT_EQ(line, c.line) << c.width;
    // The check is strict, so a line one column short of the width passes and one that fills it
    // fails.
    EXPECT_LT(DisplayColumns(line), static_cast<std::size_t>(c.width)) << line;
  }
}

TEST(ProgressLineTest, ElidesTheMiddleByColumns) {
  struct Case {
    std::string text;
    std::size_t columns;
    std::string elided;
  };
  // The ellipsis takes one column and the rest is split, with any odd column going to the front: 5
  // columns give ab…ij, 6 give abc…ij. A wide character that would not fit whole is left out, and
  // an ellipsis already in the text counts as a plain character.
  for (const Case& c : {
           Case{"abcdefghij", 10, "abcdefghij"},
           Case{"abcdefghij", 5, "ab\u2026ij"},
           Case{"abcdefghij", 6, "abc\u2026ij"},
           Case{"abcdefghij", 1, "\u2026"},
           Case{"abcdefghij", 0, ""},
           // Wide characters take two columns each: none is split.
           Case{"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8", 6, "\u65e5\u2026\u30c8"},
           Case{"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8", 8, "\u65e5\u672c\u2026\u30c8"},
           Case{"M\u00e4rz\u2026", 4, "M\u00e4\u2026\u2026"},
       }) {
    EXPECT_EQ(ElidedMiddle(c.text, c.columns), c.elided) << c.text << " in " << c.columns;
    EXPECT_LE(DisplayColumns(ElidedMiddle(c.text, c.columns)), c.columns);
  }
}

TEST(ProgressLineTest, DurationsAndRates) {
  EXPECT_EQ(FormatDuration(0), "0:00");
  // 59.2 s shows as 1:00, so a part second is rounded up, not down.
  EXPECT_EQ(FormatDuration(59.2), "1:00");
  EXPECT_EQ(FormatDuration(3723), "1:02:03");
  // Zero seconds or zero bytes give no rate at all. 5,000,000 bytes in 2 s is 2.5 MB/s, counting a
  // megabyte as a million bytes.
  EXPECT_EQ(FormatRate(1000, 0), "");
  EXPECT_EQ(FormatRate(0, 10), "");
  EXPECT_EQ(FormatRate(5'000'000, 2), "2.5 MB/s");
}

TEST(ChecksumListTest, PathsAreRelativeWithSlashes) {
  // The base is cut off the front and the given separator turned into slashes.
  EXPECT_EQ(ListedPath("/v/2009-06-27/a.mpg", "/v/", '/'), "2009-06-27/a.mpg");
  EXPECT_EQ(ListedPath("E:\\Video\\27-06-2009\\a.mpg", "E:\\Video\\", '\\'),
            "27-06-2009/a.mpg");
}

}  // namespace
}  // namespace vidmend::cli
