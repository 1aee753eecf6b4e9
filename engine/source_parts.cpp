/*
 * Reads a shot's parts in order as one stream. OpenFound or Add fill the list, Fill and Rewind
 * move current_ through it, and Close, also run by the destructor, closes every handle and resets
 * the position.
 */
#include "source_parts.h"

namespace vidmend {

bool SourceParts::OpenFound(const std::string& folder, const std::vector<FindEntry>& parts) {
  for (const FindEntry& part : parts) {
    const FileHandle file = files_.OpenSource(folder + part.name);
    if (file == kInvalidHandle) {
      Close();
      return false;
    }
    // Added before the check, so that Close also closes this handle when it no longer matches its
    // entry.
    Add(file, part.name);
    if (!files_.IsFoundFile(file, part)) {
      Close();
      return false;
    }
  }
  return true;
}

void SourceParts::Add(FileHandle file, const std::string& name) {
  parts_.push_back({file, name});
}

void SourceParts::Close() {
  for (const Part& part : parts_) files_.CloseFile(part.file);
  parts_.clear();
  current_ = 0;
}

bool SourceParts::Fill(std::vector<std::uint8_t>& chunk, std::size_t& filled) {
  filled = 0;
  while (filled < chunk.size() && current_ < parts_.size()) {
    std::size_t count = 0;
    if (!files_.Read(parts_[current_].file, chunk.data() + filled, chunk.size() - filled,
                     count)) {
      return false;
    }
    if (count == 0) {
      // The end of the last part leaves current_ on it, so PartName stays valid and later Fills
      // return zero bytes.
      if (current_ + 1 == parts_.size()) break;
      ++current_;
    }
    filled += count;
  }
  return true;
}

bool SourceParts::Rewind() {
  for (current_ = 0; current_ < parts_.size(); ++current_) {
    if (!files_.Rewind(parts_[current_].file)) return false;
  }
  current_ = 0;
  return true;
}

std::optional<std::uint64_t> SourceParts::Size() const {
  std::uint64_t total = 0;
  for (const Part& part : parts_) {
    const std::optional<std::uint64_t> size = files_.SizeOf(part.file);
    if (!size) return std::nullopt;
    total += *size;
  }
  return total;
}

}  // namespace vidmend
