#include "sei_messages.h"

#include <optional>

namespace vidmend {
namespace {

constexpr std::uint8_t kTrailingBits = 0x80;  // rbsp_stop_one_bit and alignment

// A payload type or size: 0xFF bytes each add 255, the first other byte ends
// it. Empty where the unit ends first.
std::optional<std::uint32_t> ReadCodedNumber(std::span<const std::uint8_t> unit,
                                             std::size_t& at) {
  std::uint32_t value = 0;
  while (at < unit.size()) {
    const std::uint8_t b = unit[at++];
    value += b;
    if (b != 0xFF) return value;
  }
  return std::nullopt;
}

}  // namespace

std::vector<SeiMessage> SeiMessages(std::span<const std::uint8_t> unit) {
  std::vector<SeiMessage> messages;
  std::size_t at = 0;
  while (at < unit.size() && !(at + 1 == unit.size() && unit[at] == kTrailingBits)) {
    const std::optional<std::uint32_t> type = ReadCodedNumber(unit, at);
    const std::optional<std::uint32_t> size = ReadCodedNumber(unit, at);
    if (!type || !size || *size > unit.size() - at) break;
    messages.push_back(SeiMessage{*type, unit.subspan(at, *size)});
    at += *size;
  }
  return messages;
}

}  // namespace vidmend
