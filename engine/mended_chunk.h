// A file read a chunk at a time with its 2048-byte blocks mended: what a copy
// is written from, and what a file at a copy's name is compared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host.h"

namespace vidmend {

// Fills the chunk from source up to its end or the end of the file, so that
// its blocks begin at file offsets that are multiples of the block size.
bool FillChunk(FileHost& files, FileHandle source, std::vector<std::uint8_t>& chunk,
               std::size_t& filled);

// Mends each block of size bytes at data, counting the corrections in report.
void CorrectChunk(std::uint8_t* data, std::size_t size, FileReport& report);

}  // namespace vidmend
