/*
 * Builds the hidden name that a copy bears beside its target until it is complete, and tells such
 * names apart from others. A name is a dot, the final name, the mark and six random letters or
 * digits, and IsTempName checks it from the end.
 */
#include "temp_name.h"

#include <limits.h>

#include <random>

#include "own_file_name.h"

namespace vidmend {
namespace {

constexpr const char* kMarker = kOwnFileMark;
constexpr std::size_t kMarkerLength = sizeof kOwnFileMark - 1;
constexpr std::size_t kSuffixLength = 6;
constexpr char kSuffixChars[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string BaseNameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomSuffix() {
  // Because the generator is thread_local, each thread seeds its own generator once and no state
  // is shared between threads.
  thread_local std::mt19937 generator{std::random_device{}()};
  // The table holds 62 characters plus its closing NUL, so sizeof minus 2 is 61, the last index a
  // pick may return.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kSuffixChars - 2);
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kSuffixChars[pick(generator)];
  return suffix;
}

}  // namespace

// For example, "a/b.mp4" gives "a", "/b.mp4" gives "/", and "b.mp4" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string TempPathFor(const std::string& finalPath) {
  std::string folder = FolderOf(finalPath);
  if (folder != "/") folder += '/';
  std::string name = "." + BaseNameOf(finalPath) + kMarker;
  // A long final name would make the temporary one too long for the folder.
  if (name.size() + kSuffixLength > NAME_MAX) name = kMarker;
  return folder + name + RandomSuffix();
}

bool IsTempName(const std::string& name) {
  if (name.size() < kMarkerLength + kSuffixLength || name[0] != '.') return false;
  // The mark is found at a fixed distance from the end, so the final name before it may hold any
  // characters.
  const std::size_t marker = name.size() - kSuffixLength - kMarkerLength;
  if (name.compare(marker, kMarkerLength, kMarker) != 0) return false;
  const std::string suffix = name.substr(name.size() - kSuffixLength);
  return suffix.find_first_not_of(kSuffixChars) == std::string::npos;
}

}  // namespace vidmend
