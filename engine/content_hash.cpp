/*
 * Wraps an XXH3 128-bit streaming state behind an opaque State. The constructor creates and resets
 * it, Add feeds it, and Hex reads the digest without ending the stream.
 */
#include "content_hash.h"

#include <xxhash.h>

namespace vidmend {

struct ContentHash::State {
  XXH3_state_t* xxh = XXH3_createState();
  ~State() { XXH3_freeState(xxh); }
};

ContentHash::ContentHash() : state_(std::make_unique<State>()) { Reset(); }

ContentHash::~ContentHash() = default;

void ContentHash::Reset() { XXH3_128bits_reset(state_->xxh); }

void ContentHash::Add(const void* data, std::size_t size) {
  XXH3_128bits_update(state_->xxh, data, size);
}

std::string ContentHash::Hex() const {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(state_->xxh));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  // The canonical form is big-endian, so the digits run from the most significant byte.
  for (unsigned char byte : canonical.digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

}  // namespace vidmend
