#include "play_list.h"

#include <cstring>

namespace vidmend {
namespace {

// Offsets of the fields; every number is big-endian.
constexpr std::size_t kVersion = 4;            // "0100" or "0200" after "MPLS"
constexpr std::size_t kPlayListStart = 8;      // u32, where the PlayList begins
constexpr std::size_t kHeaderBytes = 12;
// In the PlayList: its length (u32, of what follows it), reserved (u16), the
// count of play items (u16), of sub-paths (u16), then the play items.
constexpr std::size_t kItemCount = 6;
constexpr std::size_t kFirstItem = 10;
// In a play item: its length (u16, of what follows it), the clip's name (5
// characters), its codec (4), 12 bits of which the last 4 are the connection
// condition.
constexpr std::size_t kClipName = 2;
constexpr std::size_t kClipNameBytes = 5;
constexpr std::size_t kCodecId = 7;
constexpr std::size_t kCodecIdBytes = 4;
constexpr std::size_t kConnection = 12;
constexpr std::size_t kItemFieldBytes = kConnection + 1;

constexpr int kContinuesShot = 6;

std::uint32_t Big16(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) << 8 | at[1];
}

std::uint32_t Big32(const std::uint8_t* at) { return Big16(at) << 16 | Big16(at + 2); }

// The characters as they stand, each that is not plain printable ASCII as '?'.
std::string Printable(const std::uint8_t* at, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += at[i] >= 0x20 && at[i] < 0x7F ? static_cast<char>(at[i]) : '?';
  }
  return text;
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

PlayList Invalid(std::string problem) {
  PlayList list;
  list.problem = std::move(problem);
  return list;
}

}  // namespace

PlayList ParsePlayList(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* b = bytes.data();
  const std::size_t size = bytes.size();
  if (size < kHeaderBytes || std::memcmp(b, "MPLS", 4) != 0) return Invalid("no MPLS mark");
  if (std::memcmp(b + kVersion, "0100", 4) != 0 && std::memcmp(b + kVersion, "0200", 4) != 0) {
    return Invalid("version " + Printable(b + kVersion, 4) + " unknown");
  }
  const std::size_t start = Big32(b + kPlayListStart);
  if (start > size || size - start < kFirstItem) {
    return Invalid("play list at " + std::to_string(start) + " runs past the end");
  }
  const std::size_t length = Big32(b + start);
  if (length > size - start - 4) {
    return Invalid("play list at " + std::to_string(start) + " runs past the end");
  }
  const std::size_t end = start + 4 + length;
  if (end < start + kFirstItem) {
    return Invalid("play list at " + std::to_string(start) + " too short");
  }

  PlayList list;
  const std::size_t count = Big16(b + start + kItemCount);
  std::size_t at = start + kFirstItem;
  for (std::size_t n = 1; n <= count; ++n) {
    const std::string item = "item " + std::to_string(n);
    if (end - at < 2 || end - at - 2 < Big16(b + at)) return Invalid(item + " runs past the end");
    const std::size_t next = at + 2 + Big16(b + at);
    if (next - at < kItemFieldBytes) return Invalid(item + " too short");
    PlayItem playItem;
    playItem.clipName = Printable(b + at + kClipName, kClipNameBytes);
    playItem.codecId = Printable(b + at + kCodecId, kCodecIdBytes);
    playItem.connection = b[at + kConnection] & 0x0F;
    if (!AllDigits(playItem.clipName)) {
      return Invalid(item + " names no clip: " + playItem.clipName);
    }
    if (playItem.codecId != "M2TS") {
      return Invalid(item + " codec " + playItem.codecId + " unknown");
    }
    list.items.push_back(std::move(playItem));
    at = next;
  }
  list.valid = true;
  return list;
}

std::vector<std::vector<std::string>> ShotsOf(const PlayList& list) {
  std::vector<std::vector<std::string>> shots;
  for (const PlayItem& item : list.items) {
    if (item.connection != kContinuesShot || shots.empty()) shots.emplace_back();
    shots.back().push_back(item.clipName);
  }
  return shots;
}

}  // namespace vidmend
