// The record of a recording's times kept while it is repaired.
#include "kept_times.h"

#include <gtest/gtest.h>

#include <limits>

namespace vidmend {
namespace {

TEST(KeptTimesTest, EveryRecordReadsBackAsWritten) {
  constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
  constexpr auto kLeast = std::numeric_limits<std::int64_t>::min();
  const std::string print(32, 'a');
  const KeptTimes cases[] = {
      {0, 0, 0, print},
      {1246095230123456789, 0, 845283328, "0123456789abcdef0123456789abcdef"},  // ns since 1970
      {128905692300000000, 128905692300000000, 2048, print},  // 100-ns ticks since 1601
      {-1, -86400, 1, print},                                 // before 1970
      {kMost, kLeast, std::numeric_limits<std::uint64_t>::max(), print},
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
  const std::string whole =
      EncodeKeptTimes({1246095230123456789, 42, 845283328, "0123456789abcdef0123456789abcdef"});
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(DecodeKeptTimes(whole.substr(0, length))) << "cut at " << length;
  }
  const std::string p = " 0123456789abcdef0123456789abcdef\n";
  const std::string others[] = {
      "vidmend-times 2 1 2 3" + p + "\n",  // more after it
      "vidmend-times 1 1 2 3\n",           // the first version, bound by its size only
      "vidmend-times 3 1 2 3" + p,         // another version
      "vidmend-times 2  1 2 3" + p,        // two spaces
      "vidmend-times 2 +1 2 3" + p,        // a sign that is never written
      "vidmend-times 2 1 2 -3" + p,        // a negative size
      "vidmend-times 2 1 2 3 4" + p,       // a field too many
      "vidmend-times 2 1x 2 3" + p,        // not a number
      "vidmend-times 2 99999999999999999999 2 3" + p,  // out of range
      "vidmend-times 2 1 2 3 0123456789ABCDEF0123456789abcdef\n",  // capitals
      "vidmend-times 2 1 2 3 0123456789abcdef\n",                  // a print too short
      "vidmend-times 2 1 2 3" + p.substr(0, 33) + std::string(1, '\0') + "\n",
  };
  for (const std::string& record : others) {
    EXPECT_FALSE(DecodeKeptTimes(record)) << record;
  }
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

// A record's name never passes the longest a file system allows, however long
// the recording's; two long names that differ only at their end get two, and
// a name is never cut inside a character.
TEST(KeptTimesTest, RecordOfALongNameIsNamedWithinTheLimit) {
  const std::string tail = ".mpg";
  for (std::size_t length = 230; length <= kLongestFileName; ++length) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - tail.size(), 'a') + tail;
    const std::string record = KeptTimesFileName("/card/" + name, "/");
    ASSERT_EQ(record.rfind("/card/.", 0), 0u);
    EXPECT_LE(record.size() - 6, kLongestFileName);
    EXPECT_EQ(record.substr(record.size() - 14), ".vidmend-times");
  }
  const std::string longName(250, 'b');
  EXPECT_NE(KeptTimesFileName(longName + "1", "/"), KeptTimesFileName(longName + "2", "/"));
  std::string wide;
  while (wide.size() < 250) wide += "\xc3\xa9";  // é, two bytes each
  const std::string record = KeptTimesFileName(wide, "/");
  const std::size_t cut = record.find('~');
  ASSERT_NE(cut, std::string::npos);
  EXPECT_EQ(cut % 2, 1u) << "cut inside a character: " << record;
}

}  // namespace
}  // namespace vidmend
