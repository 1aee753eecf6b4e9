/*
 * Sets up and tears down the test file systems. The tmpfs is mounted directly with mount(2). The
 * image is a file formatted by a mkfs tool, attached to a free loop device through losetup, and
 * mounted by a shell command. Each failure leaves a text in reason_ and mounted_ false, so a test
 * can skip. The destructor undoes only what was done: it unmounts, lazily if that fails, and then
 * detaches the loop device.
 */
#include "mounted_folder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vidmend::testing {
namespace {

// Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen); for
// example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A tool counts as present if the shell finds it on PATH or it is executable in /usr/sbin or
// /sbin.
bool HasTool(const std::string& name) {
  return RunQuietly("command -v " + Quoted(name) + " || test -x /usr/sbin/" + Quoted(name) +
                    " || test -x /sbin/" + Quoted(name));
}

// Gives the command's first output line, up to 255 bytes, without its line ending. The result is
// empty if popen fails or nothing is printed.
std::string RunForLine(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[256] = {};
  const bool read = fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string text = read ? line : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

bool RunQuietly(const std::string& command) {
  // Appends the sbin folders to PATH, matching where HasTool looks, and throws away all output.
  return std::system(("PATH=\"$PATH:/usr/sbin:/sbin\"; " + command + " >/dev/null 2>&1")
                         .c_str()) == 0;
}

MountedFolder::MountedFolder(int sizeKib) : mountPoint_(scratch_ / "mnt") {
  mkdir(mountPoint_.c_str(), 0755);
  if (geteuid() != 0) {
    reason_ = "mounting needs root";
  } else if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", 0,
                   ("size=" + std::to_string(sizeKib) + "k").c_str()) != 0) {
    reason_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
  } else {
    mounted_ = true;
  }
}

MountedFolder::MountedFolder(const std::vector<std::string>& mkfs, int sizeMib,
                             const std::string& mountCommand)
    : mountPoint_(scratch_ / "mnt") {
  mkdir(mountPoint_.c_str(), 0755);
  if (geteuid() != 0) {
    reason_ = "mounting needs root";
  } else if (!HasTool(mkfs.front()) || !HasTool(mountCommand) || !HasTool("losetup")) {
    reason_ = "missing " + mkfs.front() + " or " + mountCommand;
  } else {
    MountImage(mkfs, sizeMib, mountCommand);
  }
}

void MountedFolder::MountImage(const std::vector<std::string>& mkfs, int sizeMib,
                               const std::string& mountCommand) {
  const std::string image = scratch_ / "image";
  std::string make;
  for (const auto& word : mkfs) make += Quoted(word) + " ";
  FILE* created = std::fopen(image.c_str(), "w");
  if (created != nullptr) std::fclose(created);
  // Grows the empty file to sizeMib MiB, so 8 gives 8 << 20 = 8388608 bytes.
  if (truncate(image.c_str(), off_t{sizeMib} << 20) != 0 ||
      !RunQuietly(make + Quoted(image))) {
    reason_ = "cannot make an image with " + mkfs.front();
    return;
  }
  // losetup -f --show attaches the image to the first free loop device and prints that device's
  // name.
  loopDevice_ = RunForLine("PATH=\"$PATH:/usr/sbin:/sbin\"; losetup -f --show " +
                           Quoted(image) + " 2>/dev/null");
  if (loopDevice_.empty()) {
    reason_ = "no free loop device";
  } else if (!RunQuietly(mountCommand + " " + Quoted(loopDevice_) + " " +
                         Quoted(mountPoint_))) {
    reason_ = "cannot mount the " + mkfs.front() + " image";
  } else {
    mounted_ = true;
  }
}

MountedFolder::~MountedFolder() {
  // Falls back to a lazy detach when the mount point is still busy.
  if (mounted_ && umount(mountPoint_.c_str()) != 0) umount2(mountPoint_.c_str(), MNT_DETACH);
  // Detaches the loop device even when mounting it failed.
  if (!loopDevice_.empty()) RunQuietly("losetup -d " + Quoted(loopDevice_));
}

bool MountedFolder::RemountReadOnly() {
  return mount(nullptr, mountPoint_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace vidmend::testing
