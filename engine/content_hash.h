// The 128-bit XXH3 hash of a copy's bytes, in the form that xxh128sum prints.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vidmend {

class ContentHash {
 public:
  ContentHash();
  ~ContentHash();
  ContentHash(const ContentHash&) = delete;
  ContentHash& operator=(const ContentHash&) = delete;

  // Starts again from no bytes.
  void Reset();
  void Add(const void* data, std::size_t size);
  // 32 lower-case hex digits of the hash of every byte added since Reset.
  std::string Hex() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace vidmend
