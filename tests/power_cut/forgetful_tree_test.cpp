// The forgetful tree's two disk states, and its state files read back.
#include "forgetful_tree.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "scratch_folder.h"

namespace vidmend::testing {
namespace {

Node& FileAt(ForgetfulTree& tree, const std::string& path) {
  return tree.At(static_cast<NodeId>(tree.Find(path)));
}

void Write(ForgetfulTree& tree, const std::string& path, const std::string& bytes) {
  tree.Write(FileAt(tree, path), bytes.data(), bytes.size(), 0);
}

// Only flushed bytes and flushed entries reach the disk; with names first,
// every entry does, but files still hold only what was flushed.
TEST(ForgetfulTree, KeepsOnlyWhatWasFlushed) {
  ForgetfulTree tree;
  ASSERT_EQ(tree.MakeFolder("/d", 0755), 0);
  ASSERT_GT(tree.MakeFile("/d/flushed", 0644), 0);
  ASSERT_GT(tree.MakeFile("/d/named", 0644), 0);
  Write(tree, "/d/flushed", "whole");
  Write(tree, "/d/named", "lost");
  tree.FlushFile(FileAt(tree, "/d/flushed"));
  tree.FlushFolder(tree.At(1));
  tree.FlushFolder(FileAt(tree, "/d"));
  ASSERT_EQ(tree.Rename("/d/flushed", "/d/renamed", true), 0);

  const std::string flushed = tree.StateText(DiskState::Flushed);
  const std::string namesFirst = tree.StateText(DiskState::NamesFirst);
  EXPECT_NE(flushed.find("f /d/flushed "), std::string::npos) << flushed;
  EXPECT_EQ(flushed.find("renamed"), std::string::npos) << flushed;
  EXPECT_NE(namesFirst.find("f /d/renamed "), std::string::npos) << namesFirst;
  // A file never flushed is empty on the disk.
  EXPECT_NE(namesFirst.find(" -\n"), std::string::npos) << namesFirst;
  EXPECT_EQ(tree.Rename("/d/named", "/d/renamed", true), -EEXIST);
}

// A state file serves again the same tree: odd names, hard links, links and
// attributes included.
TEST(ForgetfulTree, AStateFileServesTheSameTree) {
  ScratchFolder scratch;
  const std::string blobs = scratch / "blobs";
  MakeFolders(blobs);
  ForgetfulTree tree;
  const std::vector<std::string> names = {"/a b", "/100%", "/line\nbreak", "/\xC3\xA9t\xC3\xA9"};
  for (const std::string& name : names) {
    ASSERT_GT(tree.MakeFile(name, 0600), 0) << name;
    Write(tree, name, "bytes of " + name);
    FileAt(tree, name).seen.xattrs["user.x"] = std::string("\0\xFF", 2);
    tree.FlushFile(FileAt(tree, name));
    tree.KeepBlob(FileAt(tree, name), blobs);
  }
  ASSERT_EQ(tree.HardLink("/a b", "/second name"), 0);
  ASSERT_EQ(tree.MakeLink("/link", "/elsewhere"), 0);
  tree.FlushFolder(tree.At(1));
  const std::string state = tree.StateText(DiskState::Flushed);
  WriteFile(scratch / "state", state);

  ForgetfulTree served;
  std::string error;
  ASSERT_TRUE(served.LoadState(scratch / "state", blobs, error)) << error;
  for (const std::string& name : names) {
    EXPECT_EQ(FileAt(served, name).seen.bytes, "bytes of " + name);
    EXPECT_EQ(FileAt(served, name).seen.xattrs["user.x"], std::string("\0\xFF", 2));
  }
  EXPECT_EQ(served.Find("/second name"), served.Find("/a b"));
  EXPECT_EQ(FileAt(served, "/link").seen.bytes, "/elsewhere");
  // Node numbers differ; everything else reads the same.
  EXPECT_EQ(served.StateText(DiskState::Flushed).size(), state.size());
}

}  // namespace
}  // namespace vidmend::testing
