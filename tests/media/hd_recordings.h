// HD camcorder recordings made at test time: H.264 video from ffmpeg's
// libx264 with the camera's clock (an MDPM SEI unit) put before the first
// slice of each picture, muxed by ffmpeg into a transport stream of 188- or
// 192-byte packets as an AVCHD camera writes it; and MPEG-2 video in a
// transport stream as a TOD camera writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hd_stream_bytes.h"

namespace vidmend::testing {

struct AvchdOptions {
  std::size_t packetSize = 192;  // or 188
  int pictures = 25;             // one second
  // The first picture that carries the clock; those before it carry none.
  int firstClockPicture = 0;
  bool clock = true;             // false: no picture carries a clock
  std::string size = "320x240";
  std::string pattern = "testsrc";  // the lavfi source: testsrc, testsrc2, smptebars...
};

// An H.264 elementary stream in byte-stream form, made by ffmpeg.
Bytes MakeH264Video(const std::string& scratchPath, const AvchdOptions& options);

// The elementary stream with seiOfPicture[i] put before the first slice of
// picture i (counted from 0) where the map holds one.
Bytes WithSeiBeforePictures(const Bytes& video, const std::map<int, Bytes>& seiOfPicture);

// ffmpeg muxes an H.264 elementary stream into a transport stream, copying
// the video as it is.
void MuxH264(const std::string& videoPath, const std::string& streamPath,
             std::size_t packetSize);

// An AVCHD recording at path with the clock's SEI unit before every picture
// from options.firstClockPicture on.
void MakeAvchdRecording(const std::string& path, const ClockFields& clock,
                        const AvchdOptions& options = {});

// A TOD recording at path: MPEG-2 video (480x270, small where a camera
// records 1440x1080), without any clock in the stream.
void MakeTodRecording(const std::string& path, std::size_t packetSize = 192, int pictures = 25);

}  // namespace vidmend::testing
