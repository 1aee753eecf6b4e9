/*
 * Reads a source a chunk at a time and mends it. FillChunk keeps reading until the chunk is full,
 * because Read may return fewer bytes. ChunkMender must be given a file's chunks in order: offset_
 * is their file position, and the first chunk decides whether the file is a transport stream.
 */
#include "mended_chunk.h"

#include <algorithm>

#include "formats/picture_format.h"
#include "formats/transport_stream.h"

namespace vidmend {

bool FillChunk(FileHost& files, FileHandle source, std::vector<std::uint8_t>& chunk,
               std::size_t& filled) {
  filled = 0;
  while (filled < chunk.size()) {
    std::size_t count = 0;
    if (!files.Read(source, chunk.data() + filled, chunk.size() - filled, count)) {
      return false;
    }
    if (count == 0) break;
    filled += count;
  }
  return true;
}

void ChunkMender::Mend(std::uint8_t* data, std::size_t size, FileReport& report) {
  // The layout is judged once, at offset 0; every later chunk keeps that verdict.
  if (offset_ == 0) transportStream_ = FindPacketLayout({data, size}).has_value();
  if (transportStream_) {
    offset_ += size;
    return;
  }
  // Holds file offsets of aspect bytes that the correction itself set in this chunk, so
  // AspectMending leaves those alone.
  setByCorrection_.clear();
  for (std::size_t offset = 0; offset < size; offset += kBlockSize) {
    const std::size_t count = std::min(kBlockSize, size - offset);
    switch (CorrectBlock(data + offset, count)) {
      case Correction::Display720: ++report.corrected720; break;
      case Correction::Display540Aspect: ++report.corrected540Aspect; break;
      case Correction::Display540: ++report.corrected540; break;
      case Correction::None: break;
    }
    if (aspect_ && AnnouncesCorrectedAspect(data + offset, count)) {
      setByCorrection_.push_back(offset_ + offset + kCorrectedAspectByte);
    }
  }
  if (aspect_) aspect_->Mend(offset_, {data, size}, setByCorrection_);
  offset_ += size;
}

}  // namespace vidmend
