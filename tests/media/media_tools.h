// Running the independent tools that make and read the fixtures of card
// recordings: ffmpeg, ffprobe and exiftool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vidmend::testing {

// The standard output of a shell command; a test failure, and an empty text,
// where it does not exit with status 0.
std::string Output(const std::string& command);

// path in single quotes for the shell.
std::string Quoted(const std::string& path);

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace vidmend::testing
