// Any bytes as one block of a recording (the input's length up to 2048 is
// the count read): the correction reads and writes only within the count,
// changes nothing but the aspect byte and the display size, agrees with its
// plan and with the plain entry point, and leaves a corrected block alone.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_check.h"
#include "formats/picture_format.h"

using namespace vidmend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t count = std::min(size, kBlockSize);
  // Exactly count bytes, so that a read beyond them is caught.
  std::vector<std::uint8_t> block(data, data + count);
  const BlockCorrection plan = PlanCorrection(block.data(), count);
  const Correction correction = CorrectBlock(block.data(), count);

  std::size_t changed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (block[i] == data[i]) continue;
    FUZZ_CHECK(i == 43 || i == 130 || i == 131);
    ++changed;
  }
  FUZZ_CHECK((correction == Correction::None) == (plan.runCount == 0));
  FUZZ_CHECK(changed <= 3);

  std::vector<std::uint8_t> plain(data, data + count);
  CorrectPictureFormat(plain.data(), static_cast<std::uint32_t>(count));
  FUZZ_CHECK(plain == block);

  const std::vector<std::uint8_t> once = block;
  FUZZ_CHECK(CorrectBlock(block.data(), count) == Correction::None);
  FUZZ_CHECK(block == once);
  return 0;
}
