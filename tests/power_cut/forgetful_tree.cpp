/*
 * Keeps an in-memory tree of nodes, each with two views: what programs see (seen, entries) and
 * what a disk would still hold (flushed, flushedEntries). Write, Truncate, MakeFile, Rename and
 * the other changes touch only the seen view; FlushFile and FlushFolder copy it into the flushed
 * view. StateText writes either disk state as line-based text, naming file bytes by node and flush
 * count in a blob folder that KeepBlob fills, and LoadState rebuilds a tree from that text.
 * LoadFolder builds one from a real folder instead. Nodes are never erased from nodes_, so an id
 * stays valid after its last name goes.
 */
#include "forgetful_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vidmend::testing {
namespace {

// The constructor's NewNode is the first call, with next_ at 1, so the root always gets id 1.
constexpr NodeId kRoot = 1;

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// Empty parts are dropped, so "/", "" and "//a/" give no names and one name respectively.
std::vector<std::string> NamesOf(const std::string& path) {
  std::vector<std::string> names;
  std::istringstream parts(path);
  for (std::string name; std::getline(parts, name, '/');) {
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  // Each byte becomes two lowercase digits, high nibble first.
  for (const unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

std::string Unhex(const std::string& hex) {
  std::string bytes;
  // Reads pairs of digits; a trailing single digit is ignored.
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

// Reads the whole file in binary mode. False only where it cannot be opened.
bool ReadWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return true;
}

// Where llistxattr fails it returns -1 and the loop never runs. An attribute whose value does not
// fit in 4096 bytes makes lgetxattr fail and is left out.
std::map<std::string, std::string> XattrsOf(const std::string& path) {
  std::map<std::string, std::string> xattrs;
  char names[4096];
  const ssize_t length = llistxattr(path.c_str(), names, sizeof names);
  // The name list is a run of NUL-terminated names, so each step skips one name and its
  // terminator.
  for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1) {
    char value[4096];
    const ssize_t size = lgetxattr(path.c_str(), names + at, value, sizeof value);
    if (size >= 0) xattrs[names + at] = std::string(value, static_cast<std::size_t>(size));
  }
  return xattrs;
}

}  // namespace

std::string EscapedName(const std::string& name) {
  std::string text;
  for (const unsigned char c : name) {
    // Only printable characters other than space and '%' pass through. For example "a b" becomes
    // "a%20b" and "%" becomes "%25", which keeps every name one whitespace-free field.
    if (c > ' ' && c <= '~' && c != '%') {
      text += static_cast<char>(c);
    } else {
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", c);
      text += code;
    }
  }
  return text;
}

std::string UnescapedName(const std::string& text) {
  std::string name;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // A '%' needs two more characters after it to decode; a trailing "%" or "%4" is copied
    // unchanged.
    if (text[at] == '%' && at + 2 < text.size()) {
      name += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
      at += 2;
    } else {
      name += text[at];
    }
  }
  return name;
}

ForgetfulTree::ForgetfulTree() {
  // The root folder starts with two links, as a real folder has for "." and its name.
  Node& root = NewNode(S_IFDIR | 0755);
  root.links = 2;
}

Node& ForgetfulTree::NewNode(mode_t mode) {
  // Inserting into the std::map leaves earlier Node references valid, so callers may hold one
  // across NewNode.
  Node& node = nodes_[next_];
  node.id = next_++;
  node.mode = mode;
  node.changed = Now();
  node.seen.modified = node.seen.accessed = node.changed;
  node.seen.mode = mode;
  // A file never flushed is, on the disk, as it was made: empty.
  node.flushed = node.seen;
  return node;
}

// Returns the node id, which is positive, or a negative errno, so the sign tells them apart. Only
// the folders along the way are checked to be folders, not the last node.
long ForgetfulTree::Find(const std::string& path) const {
  NodeId at = kRoot;
  for (const std::string& name : NamesOf(path)) {
    const Node& folder = nodes_.at(at);
    if (!S_ISDIR(folder.mode)) return -ENOTDIR;
    const auto entry = folder.entries.find(name);
    if (entry == folder.entries.end()) return -ENOENT;
    at = entry->second;
  }
  return static_cast<long>(at);
}

int ForgetfulTree::ParentOf(const std::string& path, Node*& parent, std::string& name) {
  const std::size_t slash = path.find_last_of('/');
  // A path without a slash, or one ending in a slash, names no entry, e.g. "a" or "/a/".
  if (slash == std::string::npos || slash + 1 == path.size()) return -EINVAL;
  name = path.substr(slash + 1);
  // "/a" leaves an empty parent path, which Find resolves to the root.
  const long found = Find(path.substr(0, slash));
  if (found < 0) return static_cast<int>(found);
  parent = &nodes_.at(static_cast<NodeId>(found));
  return S_ISDIR(parent->mode) ? 0 : -ENOTDIR;
}

long ForgetfulTree::MakeNode(const std::string& path, mode_t mode, nlink_t links) {
  Node* parent = nullptr;
  std::string name;
  if (const int error = ParentOf(path, parent, name)) return error;
  // A taken name fails before any node is made, so no id is used up.
  if (parent->entries.count(name)) return -EEXIST;
  Node& node = NewNode(mode);
  node.links = links;
  parent->entries[name] = node.id;
  return static_cast<long>(node.id);
}

long ForgetfulTree::MakeFile(const std::string& path, mode_t mode) {
  return MakeNode(path, S_IFREG | (mode & 07777), 1);
}

int ForgetfulTree::MakeFolder(const std::string& path, mode_t mode) {
  // A new folder starts with two links.
  const long made = MakeNode(path, S_IFDIR | (mode & 07777), 2);
  return made < 0 ? static_cast<int>(made) : 0;
}

int ForgetfulTree::MakeLink(const std::string& path, const std::string& target) {
  const long made = MakeNode(path, S_IFLNK | 0777, 1);
  if (made < 0) return static_cast<int>(made);
  // A link's target goes to the disk with its name.
  Node& node = nodes_.at(static_cast<NodeId>(made));
  node.seen.bytes = node.flushed.bytes = target;
  return 0;
}

int ForgetfulTree::HardLink(const std::string& from, const std::string& to) {
  const long source = Find(from);
  if (source < 0) return static_cast<int>(source);
  Node& node = nodes_.at(static_cast<NodeId>(source));
  // Folders cannot take a second name, which keeps the tree a tree.
  if (S_ISDIR(node.mode)) return -EPERM;
  Node* parent = nullptr;
  std::string name;
  if (const int error = ParentOf(to, parent, name)) return error;
  if (parent->entries.count(name)) return -EEXIST;
  parent->entries[name] = node.id;
  ++node.links;
  node.changed = Now();
  return 0;
}

void ForgetfulTree::Unlinked(Node& node) {
  // The count never goes below zero, and the node stays in nodes_ even with no names left.
  if (node.links > 0) --node.links;
  node.changed = Now();
}

int ForgetfulTree::Remove(const std::string& path, bool folder) {
  Node* parent = nullptr;
  std::string name;
  if (const int error = ParentOf(path, parent, name)) return error;
  const auto entry = parent->entries.find(name);
  if (entry == parent->entries.end()) return -ENOENT;
  Node& node = nodes_.at(entry->second);
  // These type checks come before the erase, so a refused remove changes nothing.
  if (folder && !S_ISDIR(node.mode)) return -ENOTDIR;
  if (!folder && S_ISDIR(node.mode)) return -EISDIR;
  if (folder && !node.entries.empty()) return -ENOTEMPTY;
  parent->entries.erase(entry);
  Unlinked(node);
  return 0;
}

int ForgetfulTree::Rename(const std::string& from, const std::string& to, bool noReplace) {
  Node* fromParent = nullptr;
  Node* toParent = nullptr;
  std::string fromName;
  std::string toName;
  if (const int error = ParentOf(from, fromParent, fromName)) return error;
  if (const int error = ParentOf(to, toParent, toName)) return error;
  const auto moving = fromParent->entries.find(fromName);
  if (moving == fromParent->entries.end()) return -ENOENT;
  const NodeId id = moving->second;
  const auto replaced = toParent->entries.find(toName);
  if (replaced != toParent->entries.end()) {
    // Both names already lead to the same node, so nothing changes.
    if (replaced->second == id) return 0;
    if (noReplace) return -EEXIST;
    Node& old = nodes_.at(replaced->second);
    // A folder can only replace a folder and a file only a non-folder. A mismatch is refused
    // before anything changes.
    if (S_ISDIR(old.mode) != S_ISDIR(nodes_.at(id).mode)) return S_ISDIR(old.mode) ? -EISDIR : -ENOTDIR;
    if (S_ISDIR(old.mode) && !old.entries.empty()) return -ENOTEMPTY;
    Unlinked(old);
  }
  // The old entry is erased before the new one is set. When both names are in one folder, the
  // moved name then ends up present only once.
  fromParent->entries.erase(fromName);
  toParent->entries[toName] = id;
  nodes_.at(id).changed = Now();
  return 0;
}

void ForgetfulTree::Write(Node& node, const char* data, std::size_t size, off_t offset) {
  std::string& bytes = node.seen.bytes;
  const std::size_t at = static_cast<std::size_t>(offset);
  // Writing past the end fills the gap with zeros: writing 2 bytes at offset 5 of a 3-byte file
  // grows it to 7, with bytes 3 and 4 zero.
  if (bytes.size() < at + size) bytes.resize(at + size, '\0');
  bytes.replace(at, size, data, size);
  node.seen.modified = node.changed = Now();
}

void ForgetfulTree::Truncate(Node& node, off_t size) {
  // Grows with zeros or cuts off; only the seen view changes.
  node.seen.bytes.resize(static_cast<std::size_t>(size), '\0');
  node.seen.modified = node.changed = Now();
}

void ForgetfulTree::FlushFile(Node& node) {
  // The current permissions travel with the bytes, so a chmod reaches the disk only at a flush.
  node.seen.mode = node.mode;
  node.flushed = node.seen;
  // The count names the blob, so each flush gets a new file name.
  ++node.flushes;
}

// Files never flushed have no blob; their state line names "-" instead.
void ForgetfulTree::KeepBlob(const Node& node, const std::string& blobFolder) const {
  if (!S_ISREG(node.mode) || node.flushes == 0) return;
  // Named "id-flushes" to match WriteState: node 7 after its third flush is "7-3".
  std::ofstream(blobFolder + "/" + std::to_string(node.id) + "-" + std::to_string(node.flushes),
                std::ios::binary)
      << node.flushed.bytes;
}

std::vector<NodeId> ForgetfulTree::AllFiles() const {
  std::vector<NodeId> files;
  for (const auto& [id, node] : nodes_) {
    if (S_ISREG(node.mode)) files.push_back(id);
  }
  return files;
}

// Walks the folder's flushed entries for the Flushed state and its seen entries for NamesFirst.
// Folder modes are always the current ones, and file content is always the flushed one.
void ForgetfulTree::WriteState(NodeId folder, const std::string& path, bool flushedNames,
                               std::vector<NodeId>& walked, std::string& text) const {
  // A folder that a cut leaves under two names is walked once.
  if (std::find(walked.begin(), walked.end(), folder) != walked.end()) return;
  walked.push_back(folder);
  const Node& dir = nodes_.at(folder);
  for (const auto& [name, id] : flushedNames ? dir.flushedEntries : dir.entries) {
    const Node& node = nodes_.at(id);
    const std::string at = path + "/" + EscapedName(name);
    if (S_ISDIR(node.mode)) {
      // The permissions are written in decimal, e.g. 0755 as "493", which is how LoadState reads
      // them back.
      text += "d " + at + " " + std::to_string(node.mode & 07777) + "\n";
      WriteState(id, at, flushedNames, walked, text);
    } else if (S_ISLNK(node.mode)) {
      // A link's target is written escaped, so a target with spaces stays one field.
      text += "l " + at + " " + EscapedName(node.flushed.bytes) + "\n";
    } else {
      const FileContent& disk = node.flushed;
      const std::string blob =
          node.flushes == 0 ? "-" : std::to_string(id) + "-" + std::to_string(node.flushes);
      text += "f " + at + " " + std::to_string(disk.mode & 07777) + " " +
              std::to_string(disk.modified.tv_sec) + " " + std::to_string(disk.modified.tv_nsec) +
              " " + std::to_string(id) + " " + blob + "\n";
      // Extended attribute lines follow their file's line; LoadState attaches them to the file
      // made last.
      for (const auto& [key, value] : disk.xattrs) {
        text += "x " + at + " " + EscapedName(key) + " " + Hex(value) + "\n";
      }
    }
  }
}

std::string ForgetfulTree::StateText(DiskState state) const {
  std::string text;
  std::vector<NodeId> walked;
  // The root's path is empty, so its entries come out as "/name".
  WriteState(kRoot, "", state == DiskState::Flushed, walked, text);
  return text;
}

bool ForgetfulTree::LoadInto(Node& folder, const std::string& path,
                             std::map<std::pair<dev_t, ino_t>, NodeId>& seen, std::string& error) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<std::string> names;
  // All names are gathered and the stream is closed before recursing, so only one directory stream
  // is open at a time.
  while (const dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.push_back(entry->d_name);
    }
  }
  closedir(dir);
  const NodeId folderId = folder.id;
  for (const std::string& name : names) {
    const std::string at = path + "/" + name;
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0) {
      error = at + ": " + std::strerror(errno);
      return false;
    }
    // A device and inode seen before is a second name of a file already loaded, so it only gets
    // another entry and link.
    const auto link = seen.find({st.st_dev, st.st_ino});
    if (link != seen.end()) {
      // The folder is looked up again by id rather than through the folder reference.
      nodes_.at(folderId).entries[name] = link->second;
      ++nodes_.at(link->second).links;
      continue;
    }
    Node& node = NewNode(st.st_mode);
    nodes_.at(folderId).entries[name] = node.id;
    if (S_ISDIR(st.st_mode)) {
      node.links = 2;
      if (!LoadInto(node, at, seen, error)) return false;
      continue;
    }
    node.links = 1;
    // Only non-folders go into seen; folders are never matched as hard links.
    seen[{st.st_dev, st.st_ino}] = node.id;
    if (S_ISLNK(st.st_mode)) {
      char target[4096];
      const ssize_t size = readlink(at.c_str(), target, sizeof target);
      // A target up to 4096 bytes is kept; where readlink fails the target is empty.
      node.seen.bytes = std::string(target, size > 0 ? static_cast<std::size_t>(size) : 0);
    } else if (S_ISREG(st.st_mode)) {
      if (!ReadWhole(at, node.seen.bytes)) {
        error = at + ": cannot be read";
        return false;
      }
      node.seen.modified = st.st_mtim;
      node.seen.accessed = st.st_atim;
      node.seen.xattrs = XattrsOf(at);
    } else {
      error = at + ": neither a file, a folder nor a link";
      return false;
    }
    // Everything loaded counts as already on the disk; folders get the same treatment in
    // LoadFolder.
    FlushFile(node);
  }
  return true;
}

bool ForgetfulTree::LoadFolder(const std::string& folder, std::string& error) {
  std::map<std::pair<dev_t, ino_t>, NodeId> seen;
  if (!LoadInto(nodes_.at(kRoot), folder, seen, error)) return false;
  // Copies every folder's entries to its flushed entries; on files this copies an empty map.
  for (auto& [id, node] : nodes_) FlushFolder(node);
  return true;
}

bool ForgetfulTree::LoadState(const std::string& stateFile, const std::string& blobFolder,
                              std::string& error) {
  std::ifstream state(stateFile);
  if (!state) {
    error = stateFile + ": cannot be read";
    return false;
  }
  // The keys are node ids as written in the state file; a repeated key makes another name for the
  // same file.
  std::map<std::string, NodeId> loaded;  // a file's node in the state file, here
  NodeId lastFile = 0;
  for (std::string line; std::getline(state, line);) {
    std::istringstream fields(line);
    std::string kind;
    std::string escaped;
    // Lines must come in WriteState's order, each folder before what it holds, or the parent
    // lookup fails with ENOENT.
    fields >> kind >> escaped;
    const std::string path = UnescapedName(escaped);
    int result = 0;
    if (kind == "d") {
      // A "d" line missing its mode gets 0755.
      unsigned mode = 0755;
      fields >> mode;
      result = MakeFolder(path, mode);
    } else if (kind == "l") {
      std::string target;
      fields >> target;
      result = MakeLink(path, UnescapedName(target));
    } else if (kind == "f") {
      unsigned mode = 0;
      std::string stateNode;
      std::string blob;
      FileContent content;
      fields >> mode >> content.modified.tv_sec >> content.modified.tv_nsec >> stateNode >> blob;
      const auto link = loaded.find(stateNode);
      if (link != loaded.end()) {
        Node* parent = nullptr;
        std::string name;
        result = ParentOf(path, parent, name);
        if (result == 0) {
          // A second name shares the node and adds a link; its mode and blob fields are ignored.
          parent->entries[name] = link->second;
          ++nodes_.at(link->second).links;
        }
      } else {
        const long made = MakeFile(path, mode);
        result = made < 0 ? static_cast<int>(made) : 0;
        if (made >= 0) {
          Node& node = nodes_.at(static_cast<NodeId>(made));
          // A blob of "-" leaves the content empty, as it was made.
          if (blob != "-" && !ReadWhole(blobFolder + "/" + blob, content.bytes)) {
            error = stateFile + ": the bytes " + blob + " are missing";
            return false;
          }
          // The state file holds no access time, so it is set to the modification time.
          content.accessed = content.modified;
          content.mode = node.mode;
          node.seen = content;
          // The file counts as flushed once, so later blob names start again from this tree's own
          // counter.
          FlushFile(node);
          lastFile = node.id;
          loaded[stateNode] = node.id;
        }
      }
    } else if (kind == "x" && lastFile != 0) {
      std::string key;
      std::string hex;
      fields >> key >> hex;
      Node& node = nodes_.at(lastFile);
      node.seen.xattrs[UnescapedName(key)] = Unhex(hex);
      // The attribute goes to both views, so it counts as on the disk.
      node.flushed = node.seen;
    } else {
      // Unknown kinds, empty lines and early "x" lines all stop the load here.
      result = -EINVAL;
    }
    if (result != 0) {
      error = stateFile + ": cannot load \"" + line + "\": " + std::strerror(-result);
      return false;
    }
  }
  // As in LoadFolder, every loaded folder's entries count as flushed.
  for (auto& [id, node] : nodes_) FlushFolder(node);
  return true;
}

}  // namespace vidmend::testing
