// An AVCHD playlist (PLAYLIST/NNNNN.MPL, "MPLS0100" or "MPLS0200"): the play
// items in order, each a clip of the card and how it joins the item before
// it. A shot longer than the card's file-size limit is split by the camera
// into clips that the playlist joins seamlessly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vidmend {

struct PlayItem {
  std::string clipName;  // "00001"
  std::string codecId;   // "M2TS"
  // How the item joins the one before it: 6 continues the same shot, split
  // only by the file-size limit; 1 or 5 begin a new shot.
  int connection = 1;
};

struct PlayList {
  bool valid = false;
  // Why it is not valid: "no MPLS mark", "item 3 runs past the end", "item 2
  // names clip 00001 a second time".
  std::string problem;
  std::vector<PlayItem> items;
};

PlayList ParsePlayList(std::span<const std::uint8_t> bytes);

// The shots of a playlist in its order: each the clip names of its parts, the
// first the shot's own.
std::vector<std::vector<std::string>> ShotsOf(const PlayList& list);

}  // namespace vidmend
