// The record of a recording's times kept while it is repaired.
#include "kept_times.h"

#include <gtest/gtest.h>

#include <limits>

namespace vidmend {
namespace {

TEST(KeptTimesTest, EveryRecordReadsBackAsWritten) {
  constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
  constexpr auto kLeast = std::numeric_limits<std::int64_t>::min();
  const KeptTimes cases[] = {
      {0, 0, 0},
      {1246095230123456789, 0, 845283328},              // nanoseconds since 1970
      {128905692300000000, 128905692300000000, 2048},  // 100-ns ticks since 1601
      {-1, -86400, 1},                                 // before 1970
      {kMost, kLeast, std::numeric_limits<std::uint64_t>::max()},
  };
  for (const KeptTimes& times : cases) {
    const std::string record = EncodeKeptTimes(times);
    EXPECT_EQ(record.back(), '\n');
    const auto back = DecodeKeptTimes(record);
    ASSERT_TRUE(back) << record;
    EXPECT_EQ(*back, times) << record;
  }
}

// A record cut off while it was written, or one that is not ours, is no
// record: nothing of it may be taken for a time.
TEST(KeptTimesTest, AnythingButAWholeRecordIsRefused) {
  const std::string whole = EncodeKeptTimes({1246095230123456789, 42, 845283328});
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeKeptTimes(whole.substr(0, length))) << "cut at " << length;
  }
  const char* const others[] = {
      "vidmend-times 1 1 2 3\n\n",       // more after it
      "vidmend-times 2 1 2 3\n",         // another version
      "vidmend-times 1  1 2 3\n",        // two spaces
      "vidmend-times 1 +1 2 3\n",        // a sign that is never written
      "vidmend-times 1 1 2 -3\n",        // a negative size
      "vidmend-times 1 1 2 3 4\n",       // a field too many
      "vidmend-times 1 1x 2 3\n",        // not a number
      "vidmend-times 1 99999999999999999999 2 3\n",  // out of range
  };
  for (const char* record : others) {
    EXPECT_FALSE(DecodeKeptTimes(record)) << record;
  }
  EXPECT_FALSE(DecodeKeptTimes(std::string("vidmend-times 1 1 2 3\0\n", 23)));
}

TEST(KeptTimesTest, FileNameIsHiddenBesideTheRecording) {
  struct Case {
    const char* path;
    const char* separators;
    const char* name;
  };
  const Case cases[] = {
      {"/media/card/MOV001.MPG", "/", "/media/card/.MOV001.MPG.vidmend-times"},
      {"MOV001.MPG", "/", ".MOV001.MPG.vidmend-times"},
      {"C:\\Videos\\old/a.mpg", "\\/", "C:\\Videos\\old/.a.mpg.vidmend-times"},
      {"C:\\Videos\\a.mpg", "\\/", "C:\\Videos\\.a.mpg.vidmend-times"},
      {"/lib/back\\slash.mpg", "/", "/lib/.back\\slash.mpg.vidmend-times"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeptTimesFileName(c.path, c.separators), c.name);
  }
}

}  // namespace
}  // namespace vidmend
