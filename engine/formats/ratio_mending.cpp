/*
 * Hands each buffer of a recording to the program stream reader and, as the reader reports each
 * sequence header, counts what the header announces and writes the wanted aspect over its aspect
 * byte in that buffer. Mend points buffer_, setByCorrection_ and mendedAt_ at the caller's data
 * only for the length of the Feed call, because the reader calls SequenceHeaderFound while feeding
 * and the header's aspect byte then lies in that buffer. Aspect bytes that the fixed-place
 * correction has just set are left as they are and counted on their own.
 */
#include "ratio_mending.h"

#include <algorithm>

namespace vidmend {

void AspectMending::Mend(std::uint64_t offset, std::span<std::uint8_t> buffer,
                         std::span<const std::uint64_t> setByCorrection,
                         std::vector<std::uint64_t>* mendedAt) {
  offset_ = offset;
  // Below kPackSearchBytes the check is skipped, so the first bytes are always fed; from there on,
  // a reader that met no pack within them, or met its first pack past them, is fed nothing more.
  if (offset >= kPackSearchBytes && NotAProgramStream()) return;
  buffer_ = buffer;
  setByCorrection_ = setByCorrection;
  mendedAt_ = mendedAt;
  reader_.Feed(offset, buffer, *this);
  // The spans and the pointer are cleared once the reader returns, so they refer to the caller's
  // buffer only during the Feed.
  buffer_ = {};
  setByCorrection_ = {};
  mendedAt_ = nullptr;
}

bool AspectMending::NotAProgramStream() const {
  const std::int64_t firstPack = reader_.FirstPackOffset();
  // With no pack met yet, the answer rests on how far offset_ reaches; with one, on where it lay:
  // a first pack at 70000 gives true, since 70000 >= 65536.
  return firstPack < 0 ? offset_ >= kPackSearchBytes
                       : static_cast<std::uint64_t>(firstPack) >= kPackSearchBytes;
}

void AspectMending::SequenceHeaderFound(const SequenceHeaderAt& header) {
  // A first pack found in this very buffer but past kPackSearchBytes makes the headers after it
  // ignored as well, though Mend has already fed the buffer.
  if (NotAProgramStream()) return;
  // The post-increment makes the coded size come from the first header only.
  if (counts_.headers++ == 0) {
    counts_.width = header.width;
    counts_.height = header.height;
  }
  switch (AnnouncedAspect(header.aspectByte)) {
    case DisplayAspect::FourByThree: ++counts_.fourByThree; break;
    case DisplayAspect::SixteenByNine: ++counts_.sixteenByNine; break;
    case DisplayAspect::Unknown: ++counts_.otherAspect; break;
  }
  // An empty result leaves the byte as fed, but the aspect counts above are kept either way.
  const std::optional<std::uint8_t> mended = MendedAspectByte(header, wanted_);
  if (!mended) return;
  // binary_search needs setByCorrection_ ascending; a listed offset wins over wanted_ and the byte
  // stays as the correction set it.
  if (std::binary_search(setByCorrection_.begin(), setByCorrection_.end(), header.aspectOffset)) {
    ++counts_.keptFromCorrection;
    return;
  }
  // The sink's rule puts aspectOffset inside the buffer being fed, so its distance from offset_
  // indexes buffer_.
  buffer_[header.aspectOffset - offset_] = *mended;
  if (mendedAt_ != nullptr) mendedAt_->push_back(header.aspectOffset);
  ++counts_.mended;
}

std::string AspectMending::Summary() const {
  std::string summary;
  const auto add = [&summary](const std::string& part) {
    summary += (summary.empty() ? "" : "; ") + part;
  };
  // With no wanted aspect nothing was mended, so only that note is given, and only where a header
  // was met at all.
  if (wanted_ == DisplayAspect::Unknown) {
    if (counts_.headers > 0) add("aspect unknown: nothing changed");
    return summary;
  }
  // The aspect a mended header had is named as the opposite of wanted_; Unknown has returned
  // above.
  const char* other =
      AspectName(wanted_ == DisplayAspect::SixteenByNine ? DisplayAspect::FourByThree
                                                         : DisplayAspect::SixteenByNine);
  if (counts_.mended > 0) {
    add(std::string("aspect ") + other + "->" + AspectName(wanted_) + " in " +
        std::to_string(counts_.mended) + (counts_.mended == 1 ? " header" : " headers"));
  }
  // The 16:9 of the camcorder's wide-screen packs is the fixed-place
  // correction's, whether it set it now or in an earlier pass, and whether a
  // sidecar or the user asks for 4:3.
  if (counts_.keptFromCorrection > 0) {
    add(std::string(other) + " kept in " + std::to_string(counts_.keptFromCorrection) +
        (counts_.keptFromCorrection == 1 ? " header" : " headers") +
        " of the camcorder's wide-screen packs, not set to " + AspectName(wanted_));
  }
  return summary;
}

}  // namespace vidmend
