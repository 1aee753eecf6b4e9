/*
 * Tests FolderSidecars. Load lists one folder through a FakeFileHost, and SidecarOf then matches a
 * recording name to a sidecar whose base name agrees in any letter case. The first test covers
 * matching, ties and entries that are not files. The second covers listings that fail and the code
 * Error keeps. Both check that each handle the listing opened is closed again.
 */
#include "folder_sidecars.h"

#include <gtest/gtest.h>

#include "fake_host.h"

namespace vidmend {
namespace {

TEST(FolderSidecars, FindsTheSidecarBesideEachRecordingInAnyLetterCase) {
  testing::FakeFileHost host;
  host.AddFolder("/card/PRG001");
  for (const char* name : {"MOV001.MOD", "MOV002.MOD", "mov003.mod", "MOV004.MOD", "MOV005.MOD",
                           "MOV006.MOD", "MOV001.MOI", "mov002.moi", "MOV003.Moi", "MOV006.MOI",
                           "mov006.MOI", "MOV007.MOI", "MOV009.moi", "MOV009.MOI"}) {
    // Each file's bytes are the first six characters of its name, so every sidecar found has size
    // 6.
    host.AddFile(std::string("/card/PRG001/") + name, std::string(name).substr(0, 6));
  }
  host.AddFolder("/card/PRG001/MOV004.MOI");  // not a file
  host.AddSpecial("/card/PRG001/MOV005.MOI");

  FolderSidecars sidecars;
  ASSERT_TRUE(sidecars.Load(host, "/card/PRG001/"));
  // SidecarOf matches by name alone: MOV008.MOD has no file. "mov006.mod" gets "mov006.MOI" over
  // the byte-earlier "MOV006.MOI", so a base name in the recording's own case wins. MOV00.MOD
  // matches nothing.
  const std::pair<const char*, const char*> cases[] = {
      {"MOV001.MOD", "MOV001.MOI"}, {"MOV002.MOD", "mov002.moi"}, {"mov003.mod", "MOV003.Moi"},
      {"MOV004.MOD", ""},           {"MOV005.MOD", ""},           {"MOV006.MOD", "MOV006.MOI"},
      {"mov006.mod", "mov006.MOI"}, {"MOV008.MOD", ""},           {"MOV00.MOD", ""},
      // Both match the recording's base name: the first in byte order, not
      // the first the folder lists.
      {"MOV009.MOD", "MOV009.MOI"},
  };
  for (const auto& [recording, sidecar] : cases) {
    const std::optional<SidecarEntry> found = sidecars.SidecarOf(recording);
    EXPECT_EQ(found ? found->name : "", sidecar) << recording;
    if (found) {
      EXPECT_EQ(found->size, 6u);
    }
  }
  EXPECT_EQ(host.openHandles(), 0);
}

TEST(FolderSidecars, AFolderThatCannotBeListedIsAnError) {
  testing::FakeFileHost host;
  host.AddFolder("/card/PRG001");
  host.AddFolder("/card/EMPTY");
  FolderSidecars sidecars;
  EXPECT_TRUE(sidecars.Load(host, "/card/EMPTY/"));
  EXPECT_FALSE(sidecars.SidecarOf("MOV001.MOD"));
  // Load fails with the listing's code; a failure on FindNext, after one entry was listed, fails
  // it too.
  host.FailOn("FindFirst", "/card/PRG001", {5});
  EXPECT_FALSE(sidecars.Load(host, "/card/PRG001/"));
  EXPECT_EQ(sidecars.Error(), 5u);

  host.AddFile("/card/PRG001/MOV001.MOI", "moi");
  host.AddFile("/card/PRG001/MOV002.MOI", "moi");
  host.FailOn("FindNext", "/card/PRG001", {5});
  EXPECT_FALSE(sidecars.Load(host, "/card/PRG001/")) << "a listing that ends part-way";
  EXPECT_EQ(sidecars.Error(), 5u);
  EXPECT_EQ(host.openHandles(), 0);
}

}  // namespace
}  // namespace vidmend
