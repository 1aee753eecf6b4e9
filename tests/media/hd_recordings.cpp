/*
 * Builds H.264 camcorder fixtures at test time. ffmpeg first encodes a lavfi test pattern into an
 * Annex B byte stream. WithSeiBeforePictures then splices caller-given SEI units in front of the
 * first slice of chosen pictures. ffmpeg finally copies the result into an MPEG transport stream.
 * MakeAvchdRecording runs these steps in order through a scratch ".264" file beside the target,
 * which it removes afterwards; MakeTodRecording instead has ffmpeg encode MPEG-2 straight into the
 * stream.
 */
#include "hd_recordings.h"

#include <cstdio>

#include "media_tools.h"

namespace vidmend::testing {
namespace {

// H.264 nal_unit_type values: 1 is a slice of a non-IDR picture and 5 a slice of an IDR picture.
constexpr std::uint8_t kSliceType = 1;
constexpr std::uint8_t kIdrSliceType = 5;

// Where each NAL unit of a byte stream begins: at its start code, a zero
// byte before a three-byte one taken in.
std::vector<std::size_t> UnitStarts(const Bytes& video) {
  std::vector<std::size_t> starts;
  // Stopping at i + 3 < size requires at least one byte after the 00 00 01, so a start code in the
  // last three bytes is not taken.
  for (std::size_t i = 0; i + 3 < video.size(); ++i) {
    if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1) continue;
    // A start code of 00 00 00 01 is reported at its leading zero, so each unit's range runs up to
    // the next unit's first zero.
    starts.push_back(i > 0 && video[i - 1] == 0 ? i - 1 : i);
    // Together with ++i this resumes the search just after the 01.
    i += 2;
  }
  return starts;
}

std::size_t HeaderAt(const Bytes& video, std::size_t start) {
  // Example: a unit starting 00 00 00 01 has video[start + 2] == 0, so its header byte is at start
  // + 4.
  return video[start + 2] == 1 ? start + 3 : start + 4;
}

}  // namespace

Bytes MakeH264Video(const std::string& scratchPath, const AvchdOptions& o) {
  Output("ffmpeg -v error -y -f lavfi -i " + o.pattern + "=size=" + o.size +
         ":rate=25 -frames:v " + std::to_string(o.pictures) +
         " -c:v libx264 -preset ultrafast -g 5 -bsf:v h264_mp4toannexb -f h264 " +
         Quoted(scratchPath));
  Bytes video = ReadBytes(scratchPath);
  // The scratch file is removed once read; MakeAvchdRecording then writes the spliced stream back
  // to the same path.
  std::remove(scratchPath.c_str());
  return video;
}

// A slice whose first_mb_in_slice is 0 (its first bit, ue(v) 0, is 1) begins
// a picture.
Bytes WithSeiBeforePictures(const Bytes& video, const std::map<int, Bytes>& seiOfPicture) {
  Bytes out;
  const std::vector<std::size_t> starts = UnitStarts(video);
  // Bytes before the first start code are kept unchanged; with no start code at all, the whole
  // input is copied and no SEI is added.
  const std::size_t first = starts.empty() ? video.size() : starts[0];
  out.insert(out.begin(), video.begin(), video.begin() + static_cast<std::ptrdiff_t>(first));
  int picture = 0;
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t begin = starts[k];
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : video.size();
    const std::size_t header = HeaderAt(video, begin);
    // The low five bits of the NAL header are nal_unit_type.
    const std::uint8_t type = video[header] & 0x1F;
    const bool firstSlice = (type == kSliceType || type == kIdrSliceType) &&
                            header + 1 < end && (video[header + 1] & 0x80) != 0;
    if (firstSlice) {
      // The counter advances on every first slice, whether or not the map holds an entry, so keys
      // are picture indices from 0 in stream order.
      const auto sei = seiOfPicture.find(picture++);
      if (sei != seiOfPicture.end()) out.insert(out.end(), sei->second.begin(), sei->second.end());
    }
    out.insert(out.end(), video.begin() + static_cast<std::ptrdiff_t>(begin),
               video.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return out;
}

namespace {

std::string TransportStreamOutput(std::size_t packetSize, const std::string& path) {
  // For 192-byte packets ffmpeg writes M2TS mode; any other packetSize gives plain 188-byte
  // mpegts.
  return std::string(" -f mpegts") + (packetSize == 192 ? " -mpegts_m2ts_mode 1 " : " ") +
         Quoted(path);
}

}  // namespace

void MuxH264(const std::string& videoPath, const std::string& streamPath,
             std::size_t packetSize) {
  // The raw stream carries no timing, so -r 25 gives it the rate it was encoded at; -c copy keeps
  // the spliced SEI units as written.
  Output("ffmpeg -v error -y -r 25 -f h264 -i " + Quoted(videoPath) + " -c copy" +
         TransportStreamOutput(packetSize, streamPath));
}

void MakeAvchdRecording(const std::string& path, const ClockFields& clock,
                        const AvchdOptions& options) {
  const std::string videoPath = path + ".264";
  std::map<int, Bytes> sei;
  if (options.clock) {
    // If firstClockPicture is at or past pictures, no picture gets a clock.
    for (int i = options.firstClockPicture; i < options.pictures; ++i) {
      // SEI payload type 5 is user_data_unregistered; every listed picture gets the same unit.
      sei[i] = SeiUnit({{5, MdpmPayload(clock)}});
    }
  }
  WriteBytes(videoPath, WithSeiBeforePictures(MakeH264Video(videoPath, options), sei));
  MuxH264(videoPath, path, options.packetSize);
  std::remove(videoPath.c_str());
}

void MakeTodRecording(const std::string& path, std::size_t packetSize, int pictures) {
  // MPEG-2 with a GOP of 12, muxed directly without any spliced units.
  Output("ffmpeg -v error -y -f lavfi -i testsrc=size=480x270:rate=25 -frames:v " +
         std::to_string(pictures) + " -c:v mpeg2video -g 12" +
         TransportStreamOutput(packetSize, path));
}

}  // namespace vidmend::testing
