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

MovieSidecar ReadMovieSidecar(FileHost& files, const std::string& path, std::uint64_t size) {
  const FileHandle file = files.OpenSource(path);
  if (file == kInvalidHandle) return Invalid("cannot be read", files.LastError());
  std::vector<std::uint8_t> head(kSidecarFieldBytes);
  std::size_t filled = 0;
  bool failed = false;
  while (filled < head.size()) {
    std::size_t count = 0;
    failed = !files.Read(file, head.data() + filled, head.size() - filled, count);
    if (failed || count == 0) break;
    filled += count;
  }
  const ErrorCode error = failed ? files.LastError() : 0;
  files.CloseFile(file);
  if (failed) return Invalid("cannot be read", error);
  head.resize(filled);
  return ParseMovieSidecar(head, size);
}

}  // namespace vidmend
