#include "sidecar_file.h"

#include <vector>

namespace vidmend {
namespace {

MovieSidecar Invalid(std::string problem, ErrorCode error) {
  MovieSidecar sidecar;
  sidecar.problem = std::move(problem);
  sidecar.error = error;
  return sidecar;
}

// More than any sidecar: a file counted this far is not one.
constexpr std::uint64_t kLongestCounted = std::uint64_t{1} << 20;

// Reads up to capacity bytes, fewer only at the end of the file.
bool ReadFully(FileHost& files, FileHandle file, std::uint8_t* buffer, std::size_t capacity,
               std::size_t& filled) {
  filled = 0;
  while (filled < capacity) {
    std::size_t count = 0;
    if (!files.Read(file, buffer + filled, capacity - filled, count)) return false;
    if (count == 0) break;
    filled += count;
  }
  return true;
}

}  // namespace

MovieSidecar ReadMovieSidecar(RecordingFiles& files, const std::string& path) {
  const FileHandle file = files.OpenRead(path);
  if (file == kInvalidHandle) {
    return Invalid(files.ErrorText(files.LastError()), files.LastError());
  }
  FileStamp stamp;
  std::vector<std::uint8_t> head(kSidecarFieldBytes);
  std::size_t count = 0;
  ErrorCode error = 0;
  std::string problem;
  const bool stamped = files.Stamp(file, stamp);
  if (stamped && !stamp.regular) {
    problem = "not a regular file";
  } else if (!stamped || !files.ReadAt(file, 0, head.data(), head.size(), count)) {
    error = files.LastError();
    problem = files.ErrorText(error);
  }
  files.Close(file);
  if (!problem.empty()) return Invalid(problem, error);
  head.resize(count);
  return ParseMovieSidecar(head, stamp.size);
}

MovieSidecar ReadMovieSidecar(FileHost& files, const std::string& path) {
  const FileHandle file = files.OpenSource(path);
  if (file == kInvalidHandle) return Invalid("cannot be read", files.LastError());
  std::vector<std::uint8_t> head(kSidecarFieldBytes);
  std::size_t filled = 0;
  bool failed = !ReadFully(files, file, head.data(), head.size(), filled);
  head.resize(filled);
  // Its size as it is now, not as a listing saw it before: a host that cannot
  // tell it counts the rest.
  std::uint64_t size = filled;
  if (!failed) {
    if (const std::optional<std::uint64_t> now = files.SizeOf(file)) {
      size = *now;
    } else {
      std::vector<std::uint8_t> rest(kSidecarFieldBytes);
      for (std::size_t count = rest.size(); !failed && count == rest.size() &&
                                            size < kLongestCounted;
           size += count) {
        count = 0;
        failed = !ReadFully(files, file, rest.data(), rest.size(), count);
      }
    }
  }
  const ErrorCode error = failed ? files.LastError() : 0;
  files.CloseFile(file);
  if (failed) return Invalid("cannot be read", error);
  return ParseMovieSidecar(head, size);
}

}  // namespace vidmend
