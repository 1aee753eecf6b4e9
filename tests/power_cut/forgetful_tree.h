// The tree of the forgetful file system: what a program sees, and what a
// disk would still hold after a power cut. A file's bytes, size, times, mode
// and extended attributes reach the disk only when the file is flushed; a
// folder's entries only when the folder is flushed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace vidmend::testing {

using NodeId = std::uint64_t;

// What a file holds, as seen or as last flushed.
struct FileContent {
  std::string bytes;
  timespec modified{};
  timespec accessed{};
  mode_t mode = 0;
  std::map<std::string, std::string> xattrs;
};

struct Node {
  NodeId id = 0;
  mode_t mode = 0;  // the type and the permissions
  nlink_t links = 0;
  timespec changed{};
  FileContent seen;                              // files; a link's target in bytes
  FileContent flushed;                           // files, as last flushed
  unsigned flushes = 0;                          // how often flushed, to name its bytes
  std::map<std::string, NodeId> entries;         // folders, as seen
  std::map<std::string, NodeId> flushedEntries;  // folders, as last flushed
};

// One of the two disk states a cut leaves, in the text of a state file.
enum class DiskState {
  Flushed,     // only what was flushed
  NamesFirst,  // every folder as at the cut, every file as last flushed
};

class ForgetfulTree {
 public:
  ForgetfulTree();

  // The node at path ("/" or "/a/b"), or an errno (negative).
  long Find(const std::string& path) const;
  Node& At(NodeId id) { return nodes_.at(id); }

  // Each returns 0 or a negative errno; a name is a path in the tree.
  long MakeFile(const std::string& path, mode_t mode);  // the new node or -EEXIST
  int MakeFolder(const std::string& path, mode_t mode);
  int MakeLink(const std::string& path, const std::string& target);
  int HardLink(const std::string& from, const std::string& to);
  int Remove(const std::string& path, bool folder);
  int Rename(const std::string& from, const std::string& to, bool noReplace);
  void Write(Node& node, const char* data, std::size_t size, off_t offset);
  void Truncate(Node& node, off_t size);
  void FlushFile(Node& node);
  void FlushFolder(Node& node) { node.flushedEntries = node.entries; }

  // The state a cut now leaves, as the text of a state file; file bytes are
  // named "node-flushes" (or "-" for none) and kept in blobFolder.
  std::string StateText(DiskState state) const;
  // Writes the flushed bytes of every file to blobFolder: called once where
  // a tree is loaded and after each flush.
  void KeepBlob(const Node& node, const std::string& blobFolder) const;

  // Loads what a real folder holds, or a state file; all of it flushed.
  bool LoadFolder(const std::string& folder, std::string& error);
  bool LoadState(const std::string& stateFile, const std::string& blobFolder, std::string& error);

  std::vector<NodeId> AllFiles() const;

 private:
  Node& NewNode(mode_t mode);
  // A node of mode under the name path, with links names: its id, or a
  // negative errno.
  long MakeNode(const std::string& path, mode_t mode, nlink_t links);
  int ParentOf(const std::string& path, Node*& parent, std::string& name);
  void Unlinked(Node& node);
  void WriteState(NodeId folder, const std::string& path, bool flushedNames,
                  std::vector<NodeId>& walked, std::string& text) const;
  bool LoadInto(Node& folder, const std::string& path, std::map<std::pair<dev_t, ino_t>, NodeId>& seen,
                std::string& error);

  std::map<NodeId, Node> nodes_;
  NodeId next_ = 1;
};

// A name in a state file: bytes below '!' and above '~', and '%', as %XX.
std::string EscapedName(const std::string& name);
std::string UnescapedName(const std::string& text);

}  // namespace vidmend::testing
