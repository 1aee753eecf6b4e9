/*
 * Tests ParsePlayList and ShotsOf on playlists built by PlayListBytes. Well-formed files must give
 * back each item's clip, codec and connection, and must group into the expected shots. Damaged
 * files must be refused with an exact problem text, no items and no shots. Each damaged file is a
 * good two-item playlist with one byte changed at an offset taken from the builder's layout, or
 * with its end cut off.
 */
#include "formats/play_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play_list_bytes.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;
using Shots = std::vector<std::vector<std::string>>;

// A connection of 1 or 5 opens a new shot, and 6 joins the item to the shot before it; a 6 on the
// first item still opens the first shot.
TEST(PlayList, GroupsTheItemsIntoShots) {
  const struct {
    const char* name;
    PlayListFields fields;
    Shots shots;
  } cases[] = {
      {"one clip each", {.items = {{"00000", 1}, {"00001", 1}, {"00002", 5}}},
       {{"00000"}, {"00001"}, {"00002"}}},
      {"a shot in 2 parts", {.items = {{"00000", 1}, {"00001", 6}, {"00002", 1}}},
       {{"00000", "00001"}, {"00002"}}},
      {"a shot in 3 parts between others",
       {.items = {{"00007", 1}, {"00008", 5}, {"00009", 6}, {"00010", 6}, {"00011", 5}}},
       {{"00007"}, {"00008", "00009", "00010"}, {"00011"}}},
      {"version 0100, a longer item and a multi-angle flag",
       {.items = {{"00003", 1}, {"00004", 6, "M2TS", true}}, .version = "0100", .itemLength = 300},
       {{"00003", "00004"}}},
      {"the first item continues nothing", {.items = {{"00005", 6}, {"00006", 6}}},
       {{"00005", "00006"}}},
      {"no items", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayList list = ParsePlayList(PlayListBytes(c.fields));
    ASSERT_TRUE(list.valid) << list.problem;
    ASSERT_EQ(list.items.size(), c.fields.items.size());
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      EXPECT_EQ(list.items[i].clipName, c.fields.items[i].clipName);
      EXPECT_EQ(list.items[i].codecId, "M2TS");
      // In the multi-angle case the builder writes 0x16 into this field, so matching 6 needs the
      // reader to leave the multi-angle bit out of the connection.
      EXPECT_EQ(list.items[i].connection, c.fields.items[i].connection);
    }
    EXPECT_EQ(ShotsOf(list), c.shots);
  }
}

std::vector<std::uint8_t> WithByte(std::vector<std::uint8_t> bytes, std::size_t at,
                                   std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

TEST(PlayList, RefusesWhatTheBytesCannotHold) {
  const PlayListFields two = {.items = {{"00000", 1}, {"00001", 6}}};
  const std::vector<std::uint8_t> good = PlayListBytes(two);
  // With 14 AppInfo bytes the PlayList's length field is at 58, followed by 6 bytes of reserved
  // field, item count and sub-path count; the first item starts at 68 and, at 2 + 82 bytes each,
  // the second at 152.
  const std::size_t listStart = 58;  // 40 + 4 + 14
  const std::size_t secondItem = listStart + 10 + 84;
  std::vector<std::uint8_t> cutInSecondItem = good;
  // The PlayList's length still claims both whole items, so the refusal comes from the list check
  // before item 2 is read.
  cutInSecondItem.resize(secondItem + 20);
  // The PlayList's length itself made to end inside the second item.
  std::vector<std::uint8_t> listEndsEarly = WithByte(good, listStart + 3, 6 + 84 + 20);

  // Byte 5 is the version's second digit. Byte 8 is the top byte of the PlayList offset, so
  // 0x1000003A gives 268435514. A length of 2 cannot hold the 6 bytes of counts. listStart+7 is
  // the low byte of the item count. Each item begins with a 2-byte length, 5 name bytes and 4
  // codec bytes.
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* problem;
  } cases[] = {
      {"empty", {}, "no MPLS mark"},
      {"another file", WithByte(good, 0, 'X'), "no MPLS mark"},
      {"an unknown version", WithByte(good, 5, '3'), "version 0300 unknown"},
      {"the PlayList past the end", WithByte(good, 8, 0x10),
       "play list at 268435514 runs past the end"},
      {"the PlayList's length past the end", WithByte(good, listStart, 0x01),
       "play list at 58 runs past the end"},
      {"the PlayList's length shorter than its counts", WithByte(WithByte(good, listStart + 2, 0),
                                                                  listStart + 3, 2),
       "play list at 58 too short"},
      {"the file cut inside an item", cutInSecondItem, "play list at 58 runs past the end"},
      {"an item past the PlayList's end", listEndsEarly, "item 2 runs past the end"},
      {"an item length past the end", WithByte(good, secondItem, 0x40), "item 2 runs past the end"},
      {"an item too short for its fields", WithByte(good, listStart + 10 + 1, 10),
       "item 1 too short"},
      {"a clip name that is no number", WithByte(good, listStart + 10 + 2, '.'),
       "item 1 names no clip: .0000"},
      {"a clip name with a folder separator", WithByte(good, secondItem + 4, '/'),
       "item 2 names no clip: 00/01"},
      {"another codec", WithByte(good, secondItem + 7, 0x01), "item 2 codec ?2TS unknown"},
      {"more items counted than there are", WithByte(good, listStart + 7, 3),
       "item 3 runs past the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PlayList list = ParsePlayList(c.bytes);
    EXPECT_FALSE(list.valid);
    EXPECT_EQ(list.problem, c.problem);
    EXPECT_TRUE(list.items.empty());
    EXPECT_TRUE(ShotsOf(list).empty());
  }
}

}  // namespace
}  // namespace vidmend
