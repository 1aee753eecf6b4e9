/*
 * Stands in for a real file host during a dry run. Searching, opening sources and reading times go
 * to real_, while creating, writing and committing copies only pretend, checked against the disk
 * as a real creation would be. Once a pretended copy is open, reads from an opened source give
 * zeros up to the file's size, and ReadBack gives zeros for each byte written, so a run with
 * --verify finds no difference. Names committed are kept so a later copy at the same name is
 * refused as taken. Pretended handles come from nextPretended_, counting down, and the pretended_
 * map tells them apart from real ones.
 */
#include "dry_run_file_host.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "native_path.h"

namespace vidmend::cli {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr ErrorCode kNameTaken = 80;       // ERROR_FILE_EXISTS
constexpr ErrorCode kFolderAtName = 5;     // ERROR_ACCESS_DENIED
constexpr ErrorCode kNotWritable = 5;      // ERROR_ACCESS_DENIED
constexpr ErrorCode kNotAFolder = 3;       // ERROR_PATH_NOT_FOUND
#else
constexpr ErrorCode kNameTaken = EEXIST;
constexpr ErrorCode kFolderAtName = EISDIR;
constexpr ErrorCode kNotWritable = EACCES;
constexpr ErrorCode kNotAFolder = ENOTDIR;
#endif

// 0 when path may be written (a file replaced, a folder written into), or the
// reason it may not.
ErrorCode WriteAccess(const fs::path& path, bool folder) {
#ifdef _WIN32
  // Windows refuses to replace a read-only file; folders carry no such mark.
  return folder || _waccess(path.c_str(), 2) == 0 ? 0 : kNotWritable;
#else
  // A folder needs both write and search permission to take a new entry; a file to be replaced
  // needs only write permission.
  if (access(path.c_str(), folder ? W_OK | X_OK : W_OK) == 0) return 0;
  // EACCES, EROFS and EPERM are reported as they are; any other failure, such as ENOENT, is
  // reported as kNotWritable.
  return errno == EACCES || errno == EROFS || errno == EPERM ? static_cast<ErrorCode>(errno)
                                                             : kNotWritable;
#endif
}

// Whether a copy could be written into the folder of path: the nearest folder
// on the way up that exists (the others the real run would make) must be a
// folder that may be written. 0, or the reason.
ErrorCode FolderWriteAccess(const fs::path& path) {
  // The walk goes up from the copy's folder. For "out/a/b/x.mpg" with only "out" existing,
  // "out/a/b" and "out/a" are missing, so the write access of "out" decides. If "out/a" is a file,
  // the answer is kNotAFolder.
  fs::path folder = path.parent_path();
  std::error_code error;
  for (;;) {
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::directory) return WriteAccess(folder, true);
    if (fs::exists(status)) return kNotAFolder;
    // A link that leads nowhere holds the name that the folder would take.
    if (fs::is_symlink(fs::symlink_status(folder, error))) return kNameTaken;
    // The walk stops at the root or when a relative path runs out, as with "x.mpg", whose parent
    // is empty. Nothing is refused then.
    if (!folder.has_relative_path() || folder == folder.parent_path()) return 0;
    folder = folder.parent_path();
  }
}

}  // namespace

bool DryRunFileHost::Succeed() {
  ownError_ = 0;
  return true;
}

FileHandle DryRunFileHost::Refuse(ErrorCode code) {
  ownError_ = code;
  return kInvalidHandle;
}

SearchHandle DryRunFileHost::FindFirst(const std::string& pattern, FindEntry& entry) {
  return FromReal(real_.FindFirst(pattern, entry));
}

bool DryRunFileHost::FindNext(SearchHandle search, FindEntry& entry) {
  return FromReal(real_.FindNext(search, entry));
}

FileHandle DryRunFileHost::OpenSource(const std::string& path) {
  const FileHandle handle = FromReal(real_.OpenSource(path));
  if (handle == kInvalidHandle) return handle;
  std::error_code error;
  const std::uintmax_t size = fs::file_size(NativePath(path), error);
  // A size that cannot be read counts as 0, so pretended reads from that source end at once.
  sources_[handle] = Source{error ? 0 : static_cast<std::uint64_t>(size), 0};
  return handle;
}

bool DryRunFileHost::IsValidName(const std::string& name) {
  return FromReal(real_.IsValidName(name));
}

FileHandle DryRunFileHost::CreateTarget(const std::string& path, bool overwrite) {
  const fs::path target = NativePath(path);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // A name is taken when this dry run committed a copy there, or when anything at all stands at
  // that path, even a link that leads nowhere.
  const bool taken = namesMade_.count(path) != 0 ||
                     fs::symlink_status(target, error).type() != fs::file_type::not_found;
  // The order of refusals is: a taken name without overwrite, a folder at the name (even with
  // overwrite), a file that may not be replaced, then a folder that cannot be written.
  if (taken && !overwrite) return Refuse(kNameTaken);
  if (status.type() == fs::file_type::directory) return Refuse(kFolderAtName);
  if (fs::exists(status)) {
    if (const ErrorCode denied = WriteAccess(target, false)) return Refuse(denied);
  }
  if (const ErrorCode denied = FolderWriteAccess(target)) return Refuse(denied);
  Succeed();
  const FileHandle handle = nextPretended_--;
  pretended_[handle] = Copy{path, 0};
  return handle;
}

bool DryRunFileHost::Read(FileHandle file, void* buffer, std::size_t capacity,
                          std::size_t& count) {
  const auto source = sources_.find(file);
  // Files that are not sources, and any reads before a pretended copy is open, read real bytes.
  if (source == sources_.end() || pretended_.empty()) {
    return FromReal(real_.Read(file, buffer, capacity, count));
  }
  Source& s = source->second;
  // Gives the lesser of capacity and what is left of the size, so a count of 0 marks the end of
  // the source.
  count = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, s.size - s.delivered));
  std::memset(buffer, 0, count);
  s.delivered += count;
  return Succeed();
}

bool DryRunFileHost::Rewind(FileHandle file) {
  const auto source = sources_.find(file);
  if (source == sources_.end()) return FromReal(real_.Rewind(file));
  source->second.delivered = 0;
  // The real file is rewound only while no pretended copy is open, because only then will real
  // reads follow.
  return pretended_.empty() ? FromReal(real_.Rewind(file)) : Succeed();
}

bool DryRunFileHost::Write(FileHandle target, const void*, std::size_t count) {
  const auto copy = pretended_.find(target);
  // Only the byte count is kept. A write to a handle this host did not make succeeds all the same.
  if (copy != pretended_.end()) copy->second.written += count;
  return Succeed();
}

bool DryRunFileHost::ReadBack(FileHandle target, std::uint64_t offset, void* buffer,
                              std::size_t capacity, std::size_t& count) {
  const auto copy = pretended_.find(target);
  const std::uint64_t written = copy == pretended_.end() ? 0 : copy->second.written;
  // For example, with 100 bytes written, offset 96 and capacity 10, the count is 4; at offset 100
  // or beyond it is 0.
  count = static_cast<std::size_t>(
      offset >= written ? 0 : std::min<std::uint64_t>(capacity, written - offset));
  std::memset(buffer, 0, count);
  return Succeed();
}

bool DryRunFileHost::CommitTarget(FileHandle target) {
  const auto copy = pretended_.find(target);
  // CreateTarget then finds this name taken, and Identity answers for it.
  if (copy != pretended_.end()) namesMade_.insert(copy->second.path);
  return Succeed();
}

bool DryRunFileHost::GetCreationTime(FileHandle file, FileTime& time) {
  return FromReal(real_.GetCreationTime(file, time));
}

std::string DryRunFileHost::Identity(const std::string& path) {
  // A name committed in this dry run has no file on disk, so the answer is a text that holds its
  // path.
  if (namesMade_.count(path) == 0) return FromReal(real_.Identity(path));
  Succeed();
  return "copy pretended at " + path;
}

void DryRunFileHost::CloseFile(FileHandle file) {
  // A pretended handle is dropped without reaching the real host; a source's size record is
  // dropped before the real file is closed.
  if (pretended_.erase(file) != 0) return;
  sources_.erase(file);
  real_.CloseFile(file);
}

}  // namespace vidmend::cli
