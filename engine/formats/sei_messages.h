// The messages of an H.264 SEI unit (supplemental enhancement information):
// one unit holds one message or several, each a payload type and size,
// coded as a run of 0xFF bytes and a last byte that are added up.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vidmend {

inline constexpr std::uint32_t kUserDataUnregistered = 5;

struct SeiMessage {
  std::uint32_t type = 0;
  std::span<const std::uint8_t> payload;
};

// Every message of an SEI unit's payload (its header byte taken off and its
// emulation prevention removed), in order, up to the trailing bits or up to
// a message that runs past the end, which is left out.
std::vector<SeiMessage> SeiMessages(std::span<const std::uint8_t> unit);

}  // namespace vidmend
