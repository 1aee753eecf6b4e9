#include "nal_units.h"

#include <cstring>

namespace vidmend {

NalUnitReader::NalUnitReader(std::uint32_t wantedTypes, std::size_t maxUnitBytes,
                             UnitSink sink)
    : wantedTypes_(wantedTypes), maxUnitBytes_(maxUnitBytes), sink_(std::move(sink)) {}

void NalUnitReader::Feed(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  while (p < end) {
    const std::uint8_t b = *p++;
    if (b == 0) {
      if (zeros_ < 3) ++zeros_;
      continue;
    }
    if (b == 1 && zeros_ >= 2) {
      EndUnit();
      headerDue_ = true;
      zeros_ = 0;
      continue;
    }
    if (headerDue_) {
      headerDue_ = false;
      inUnit_ = true;
      type_ = b & 0x1F;
      keep_ = (wantedTypes_ >> type_ & 1) != 0;
      truncated_ = false;
      unit_.clear();
      zeros_ = 0;
      continue;
    }
    if (!inUnit_ || !keep_) {
      // Only the next start code matters, and it begins with a zero byte.
      zeros_ = 0;
      const void* zero = std::memchr(p, 0, static_cast<std::size_t>(end - p));
      p = zero != nullptr ? static_cast<const std::uint8_t*>(zero) : end;
      continue;
    }
    const bool preventsEmulation = b == 3 && zeros_ >= 2;
    for (; zeros_ > 0; --zeros_) Keep(0);
    if (!preventsEmulation) Keep(b);
  }
}

void NalUnitReader::Finish() {
  EndUnit();
  headerDue_ = false;
  zeros_ = 0;
}

// Zero bytes still counted at the end of a unit are the trailing zeros
// before the next start code, no part of it.
void NalUnitReader::EndUnit() {
  if (inUnit_ && keep_ && sink_) sink_(type_, unit_, truncated_);
  inUnit_ = false;
  keep_ = false;
}

void NalUnitReader::Keep(std::uint8_t byte) {
  if (unit_.size() < maxUnitBytes_) {
    unit_.push_back(byte);
  } else {
    truncated_ = true;
  }
}

}  // namespace vidmend
