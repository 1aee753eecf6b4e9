// The small sidecar file that a card camcorder writes beside each recording
// (MOVnnn.MOD beside MOVnnn.MOI): the camera's clock at the start of the
// recording, its length, the aspect it was filmed in, the TV system and the
// audio codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "calendar_time.h"
#include "display_ratio.h"

namespace vidmend {

enum class TvSystem { Ntsc, Pal, Unknown };
enum class AudioCodec { Ac3, MpegAudio, Unknown };

// The bytes of a sidecar that hold every field read from it.
inline constexpr std::size_t kSidecarFieldBytes = 0x86;

struct MovieSidecar {
  bool valid = false;
  std::string problem;  // why it is not valid: "size field 512, file 300 bytes"
  unsigned long error = 0;  // the host's code where the file could not be read
  // The camera's wall-clock time, to the second (milliseconds dropped).
  CalendarTime time;
  std::uint32_t durationMs = 0;
  DisplayAspect aspect = DisplayAspect::Unknown;
  TvSystem tvSystem = TvSystem::Unknown;
  AudioCodec audioCodec = AudioCodec::Unknown;
};

// Reads a sidecar from head, its first bytes (all of them, or at least
// kSidecarFieldBytes), and fileSize, the size of the whole file. The fields
// are filled only when it is valid: the "V6" mark, a size field equal to
// fileSize and a real date and time in 1990-2099.
MovieSidecar ParseMovieSidecar(std::span<const std::uint8_t> head, std::uint64_t fileSize);

}  // namespace vidmend
