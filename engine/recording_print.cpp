/*
 * Computes a recording's print from its first kPrintedHead bytes. Each block of the copy is
 * corrected as a repair would correct it. ProgramStreamReader then feeds every sequence header to
 * AspectBlanker, which zeroes its aspect byte, and the result is hashed.
 */
#include "recording_print.h"

#include <algorithm>
#include <vector>

#include "content_hash.h"
#include "formats/picture_format.h"
#include "formats/program_stream.h"

namespace vidmend {
namespace {

// Blanks the aspect byte of each sequence header fed to it.
class AspectBlanker : public SequenceHeaderSink {
 public:
  explicit AspectBlanker(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void SequenceHeaderFound(const SequenceHeaderAt& header) override {
    // An aspect offset past the copied head is ignored.
    if (header.aspectOffset < bytes_.size()) bytes_[header.aspectOffset] = 0;
  }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

std::string RecordingPrint(std::span<const std::uint8_t> head) {
  std::vector<std::uint8_t> bytes(head.begin(),
                                  head.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min(head.size(), kPrintedHead)));
  for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
    // The last block is corrected with only the bytes left, so a head shorter than one block is
    // covered too.
    CorrectBlock(bytes.data() + at, std::min(kBlockSize, bytes.size() - at));
  }
  ProgramStreamReader reader;
  AspectBlanker blanker(bytes);
  reader.Feed(0, bytes, blanker);
  ContentHash hash;
  hash.Add(bytes.data(), bytes.size());
  return hash.Hex();
}

}  // namespace vidmend
