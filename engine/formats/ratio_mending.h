// The aspect of every sequence header of a recording set to the one it was
// filmed in, while its bytes pass one buffer at a time (a copy, or a check or
// repair in place), after the fixed-place correction has corrected them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "display_ratio.h"
#include "program_stream.h"

namespace vidmend {

struct AspectCounts {
  std::uint64_t headers = 0;  // video sequence headers met
  // What they announced as they were met.
  std::uint64_t fourByThree = 0;
  std::uint64_t sixteenByNine = 0;
  std::uint64_t otherAspect = 0;
  std::uint16_t width = 0;  // the coded size of the first header
  std::uint16_t height = 0;
  std::uint64_t mended = 0;  // aspect bytes changed
  // Headers of the camcorder's wide-screen packs, whose 16:9 is the
  // fixed-place correction's (set now or before), left so though wanted
  // says otherwise.
  std::uint64_t keptFromCorrection = 0;
};

// A recording without a pack header in this many first bytes is no program
// stream: nothing of it is read or mended.
inline constexpr std::uint64_t kPackSearchBytes = 64 * 1024;

class AspectMending : private SequenceHeaderSink {
 public:
  // wanted Unknown mends nothing and only counts.
  explicit AspectMending(DisplayAspect wanted) : wanted_(wanted) {}

  // buffer holds the next bytes of the recording, from file offset offset,
  // as the fixed-place correction left them; setByCorrection lists the file
  // offsets, ascending, of the aspect bytes it has just set in them. Sets
  // the aspect byte of each header met to the wanted aspect, and appends the
  // file offset of each byte it changes to mendedAt where one is given.
  void Mend(std::uint64_t offset, std::span<std::uint8_t> buffer,
            std::span<const std::uint64_t> setByCorrection = {},
            std::vector<std::uint64_t>* mendedAt = nullptr);

  // True once the recording is known to be no program stream.
  bool NotAProgramStream() const;

  DisplayAspect Wanted() const { return wanted_; }
  const AspectCounts& Counts() const { return counts_; }
  const ProgramStreamReader& Reader() const { return reader_; }

  // For the file's line: "aspect 4:3->16:9 in 37 headers"; "aspect unknown:
  // nothing changed"; "16:9 kept in 2 headers of the camcorder's wide-screen
  // packs, not set to 4:3"; joined by "; ", or empty where there is nothing
  // to say.
  std::string Summary() const;

 private:
  void SequenceHeaderFound(const SequenceHeaderAt& header) override;

  DisplayAspect wanted_;
  ProgramStreamReader reader_;
  AspectCounts counts_;
  // The buffer being mended.
  std::uint64_t offset_ = 0;
  std::span<std::uint8_t> buffer_;
  std::span<const std::uint64_t> setByCorrection_;
  std::vector<std::uint64_t>* mendedAt_ = nullptr;
};

}  // namespace vidmend
