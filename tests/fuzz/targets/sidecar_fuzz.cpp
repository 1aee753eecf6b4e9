// Any bytes as a sidecar: a valid one holds a real time in range, an invalid
// one says why, and a reader given only the head of a file agrees with one
// given all of it.
#include <cstdint>
#include <span>

#include "fuzz_check.h"
#include "formats/movie_sidecar.h"

using namespace vidmend;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const MovieSidecar whole = ParseMovieSidecar(bytes, size);
  FUZZ_CHECK(whole.valid == whole.problem.empty());
  if (whole.valid) {
    const CalendarTime& t = whole.time;
    FUZZ_CHECK(size >= kSidecarFieldBytes);
    FUZZ_CHECK(t.year >= 1990 && t.year <= 2099);
    FUZZ_CHECK(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
    FUZZ_CHECK(t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60);
    FUZZ_CHECK(t.second >= 0 && t.second < 60);
  }
  if (size >= kSidecarFieldBytes) {
    const MovieSidecar head = ParseMovieSidecar(bytes.first(kSidecarFieldBytes), size);
    FUZZ_CHECK(head.valid == whole.valid && head.problem == whole.problem);
  }
  return 0;
}
