// Any bytes as a playlist: a valid one names clips of five digits, each in
// one shot, in its order; an invalid one says why and lists nothing.
#include <cstdint>
#include <span>

#include "formats/play_list.h"
#include "fuzz_check.h"

using namespace vidmend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const PlayList list = ParsePlayList(std::span(data, size));
  FUZZ_CHECK(list.valid == list.problem.empty());
  if (!list.valid) {
    FUZZ_CHECK(list.items.empty());
    return 0;
  }
  for (const PlayItem& item : list.items) {
    FUZZ_CHECK(item.clipName.size() == 5 && item.codecId == "M2TS");
    for (char c : item.clipName) FUZZ_CHECK(c >= '0' && c <= '9');
    FUZZ_CHECK(item.connection >= 0 && item.connection <= 15);
  }
  std::size_t i = 0;
  for (const auto& shot : ShotsOf(list)) {
    FUZZ_CHECK(!shot.empty());
    for (std::size_t part = 0; part < shot.size(); ++part, ++i) {
      FUZZ_CHECK(shot[part] == list.items[i].clipName);
      FUZZ_CHECK((part > 0) == (list.items[i].connection == 6 && i > 0));
    }
  }
  FUZZ_CHECK(i == list.items.size());
  return 0;
}
