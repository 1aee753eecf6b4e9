#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/play_list.h"
#include "media_tools.h"
#include "play_list_bytes.h"
#include "scratch_folder.h"

namespace vidmend {
namespace {

using namespace vidmend::testing;

// The value of a mediainfo --Details=1 line "OFFSET   name:   value".
std::string ValueOf(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::size_t start = line.find_first_not_of(' ', colon + 1);
  return start == std::string::npos ? "" : line.substr(start);
}

// Each play item as mediainfo reads it: "name codec connection", the
// connection being the low bits of the field after the codec. mediainfo
// reads the file twice over; the first reading counts.
std::vector<std::string> ItemsPerMediainfo(const std::string& path) {
  std::istringstream lines(Output("mediainfo --Details=1 " + Quoted(path)));
  std::vector<std::string> items;
  std::string line;
  int lists = 0;
  while (std::getline(lines, line)) {
    if (line.find("number_of_PlayItems:") != std::string::npos && ++lists > 1) break;
    if (line.find("Clip_Information_file_name:") != std::string::npos) {
      items.push_back(ValueOf(line));
    } else if (line.find("Clip_codec_identifier:") != std::string::npos && !items.empty()) {
      items.back() += " " + ValueOf(line);
      if (std::getline(lines, line)) {
        items.back() += " " + std::to_string(std::stoi(ValueOf(line)) & 0x0F);
      }
    }
  }
  return items;
}

// mediainfo reads the playlists the tests write to the same play items as
// the reader does.
TEST(PlayListAgainstMediainfo, ReadsTheSamePlayItems) {
  const PlayListFields cases[] = {
      {.items = {{"00000", 1}, {"00001", 6}, {"00002", 5}}},
      {.items = {{"00003", 1}, {"00004", 6}, {"00005", 6}, {"00006", 1}}, .version = "0100"},
      {.items = {{"00010", 5}}, .itemLength = 120},
  };
  ScratchFolder folder;
  for (const PlayListFields& fields : cases) {
    const std::string path = folder / "00000.MPL";
    const std::vector<std::uint8_t> bytes = PlayListBytes(fields);
    WriteBytes(path, bytes);
    const PlayList list = ParsePlayList(bytes);
    ASSERT_TRUE(list.valid) << list.problem;
    std::vector<std::string> ours;
    for (const PlayItem& item : list.items) {
      ours.push_back(item.clipName + " " + item.codecId + " " + std::to_string(item.connection));
    }
    EXPECT_EQ(ItemsPerMediainfo(path), ours);
  }
}

}  // namespace
}  // namespace vidmend
