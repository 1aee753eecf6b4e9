// AVCHD playlists (PLAYLIST/NNNNN.MPL) built from their play items, for the
// tests of the playlist reader and of the copy of split shots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vidmend::testing {

struct PlayItemFields {
  std::string clipName;  // 5 characters
  int connection = 1;    // 6: continues the shot before
  std::string codecId = "M2TS";
  bool multiAngle = false;
};

struct PlayListFields {
  std::vector<PlayItemFields> items;
  std::string version = "0200";
  std::size_t appInfoBytes = 14;  // between the header and the PlayList
  std::size_t itemLength = 82;    // each item's length field (what follows it)
};

// The MPL file: header, AppInfoPlayList, PlayList with its play items, and
// an empty mark list after it.
inline std::vector<std::uint8_t> PlayListBytes(const PlayListFields& f) {
  std::vector<std::uint8_t> b;
  const auto put = [&b](std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto text = [&b](const std::string& t) { b.insert(b.end(), t.begin(), t.end()); };
  text("MPLS");
  text(f.version);
  const std::size_t listStart = 40 + 4 + f.appInfoBytes;
  const std::size_t itemsBytes = f.items.size() * (2 + f.itemLength);
  const std::size_t markStart = listStart + 4 + 6 + itemsBytes;
  put(listStart, 4);
  put(markStart, 4);
  put(0, 4);                           // no extension data
  b.resize(40, 0);                     // reserved
  put(f.appInfoBytes, 4);              // AppInfoPlayList
  b.resize(b.size() + f.appInfoBytes, 0);
  put(6 + itemsBytes, 4);              // PlayList: its length
  put(0, 2);
  put(f.items.size(), 2);
  put(0, 2);                           // sub-paths
  for (const PlayItemFields& item : f.items) {
    const std::size_t start = b.size();
    put(f.itemLength, 2);
    text(item.clipName);
    text(item.codecId);
    put((item.multiAngle ? 0x10 : 0) | (item.connection & 0x0F), 2);
    put(0, 1);                         // ref_to_STC_id
    put(0x0000'1234, 4);               // IN_time
    put(0x0100'1234, 4);               // OUT_time
    b.resize(start + 2 + f.itemLength, 0);
  }
  put(4 + 2, 4);                       // PlayListMark: length, no marks
  put(0, 2);
  return b;
}

}  // namespace vidmend::testing
