// Sources, reads, folders and their identity on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_folder.h"
#include "win32_file_host.h"

namespace vidmend {
namespace {

using test::ScratchFolder;

// Each test gets its own host and a fresh scratch folder, which is deleted with its contents when
// the fixture is destroyed.
class FileHostTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  Win32FileHost host;
};

TEST_F(FileHostTest, SeparatorIsBackslash) { EXPECT_EQ(host.Separator(), '\\'); }

TEST_F(FileHostTest, OnlyAFileOnDiskIsASource) {
  test::WriteWholeFile(folder / "clip.mpg", "data");
  test::MakeFolder(folder / "sub");
  test::WriteWholeFile("\\\\?\\" + (folder / "nul.mpg"), "data");
  struct Case {
    std::string path;
    bool opens;
    ErrorCode error;
  };
  const Case cases[] = {
      {folder / "clip.mpg", true, 0},
      {folder / "sub", false, ERROR_ACCESS_DENIED},
      {folder / "sub\\", false, 0},  // the reason varies; only the failure counts
      {folder / "missing.mpg", false, ERROR_FILE_NOT_FOUND},
      {folder / "missing\\clip.mpg", false, ERROR_PATH_NOT_FOUND},
      {folder / "nul.mpg", false, ERROR_ACCESS_DENIED},  // the device, never opened
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const FileHandle source = host.OpenSource(c.path);
    EXPECT_EQ(source != kInvalidHandle, c.opens);
    // A zero error marks the cases whose code is not pinned down; for those only the failed open
    // is checked.
    if (!c.opens && c.error != 0) {
      EXPECT_EQ(host.LastError(), c.error);
    }
    // Closes any handle that did open, even where the case expected a failure, so the scratch
    // folder can still be removed.
    if (source != kInvalidHandle) host.CloseFile(source);
  }
}

TEST_F(FileHostTest, ReadsInBlocksToAnEmptyReadAndRewinds) {
  std::string bytes(5000, '\0');
  // Multiplying by 7, an odd number, cycles through all 256 byte values, so a repeated or
  // misplaced block fails the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  test::WriteWholeFile(folder / "clip.mpg", bytes);

  const FileHandle source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  std::string read;
  char block[2048];
  std::size_t count = 0;
  std::vector<std::size_t> counts;
  do {
    ASSERT_TRUE(host.Read(source, block, sizeof block, count));
    counts.push_back(count);
    read.append(block, count);
  } while (count != 0);
  // 5000 bytes in 2048-byte blocks: two full blocks, then 5000 - 4096 = 904, then an empty read
  // that marks the end.
  EXPECT_EQ(counts, (std::vector<std::size_t>{2048, 2048, 904, 0}));
  EXPECT_EQ(read, bytes);

  // After Rewind the next read starts again at offset 0.
  ASSERT_TRUE(host.Rewind(source));
  ASSERT_TRUE(host.Read(source, block, sizeof block, count));
  EXPECT_EQ(std::string(block, count), bytes.substr(0, 2048));
  host.CloseFile(source);
}

// Sets the last-write time as another program can while the source is open:
// the right to change attributes is not kept from others by the sharing.
void TouchLastWrite(const std::string& path, DWORD high) {
  HANDLE other = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // Sets the given high part and a low part of 0, so the time differs from the one the write just
  // set.
  FILETIME written{0, high};
  EXPECT_TRUE(SetFileTime(other, nullptr, nullptr, &written));
  CloseHandle(other);
}

TEST_F(FileHostTest, ASourceChangedWhileReadFailsAtItsEnd) {
  test::WriteWholeFile(folder / "clip.mpg", std::string(3000, 'a'));
  const FileHandle source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  char block[2048];
  std::size_t count = 0;
  ASSERT_TRUE(host.Read(source, block, sizeof block, count));
  TouchLastWrite(folder / "clip.mpg", 30'000'000);
  // 3000 bytes: the first read took 2048, and this one takes the remaining 952 and still succeeds.
  ASSERT_TRUE(host.Read(source, block, sizeof block, count));
  EXPECT_EQ(count, 952u);
  // The change is reported at the read that would have signalled the end, with no bytes, so
  // reaching the end of a changed file is a failure and not an empty read.
  EXPECT_FALSE(host.Read(source, block, sizeof block, count));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(host.LastError(), kSourceChanged);

  // Read again from the start, the file as it is now is whole.
  ASSERT_TRUE(host.Rewind(source));
  std::size_t total = 0;
  do {
    ASSERT_TRUE(host.Read(source, block, sizeof block, count));
    total += count;
  } while (count != 0);
  EXPECT_EQ(total, 3000u);
  host.CloseFile(source);
}

TEST_F(FileHostTest, ASourceLetsOthersReadButNotWrite) {
  test::WriteWholeFile(folder / "clip.mpg", "data");
  const FileHandle source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  // Another reader can open the file while the source is held, so the source shares read access.
  EXPECT_EQ(test::ReadWholeFile(folder / "clip.mpg"), "data");
  HANDLE writer = CreateFileA((folder / "clip.mpg").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  // A writer asking for write access is refused with a sharing violation, even though it offers
  // read and write sharing itself.
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  host.CloseFile(source);
}

TEST_F(FileHostTest, MakeDirectoryMakesOneFolderOrSaysWhyNot) {
  test::WriteWholeFile(folder / "clip.mpg", "a");
  struct Case {
    const char* folder;
    bool made;
    ErrorCode error;
  };
  // Making the same folder twice succeeds both times; a missing parent, or a name already held by
  // a file, fails with its system code.
  for (const Case& c : {Case{"2009-06-27", true, 0}, Case{"2009-06-27", true, 0},  // exists
                        Case{"missing\\2009-06-27", false, ERROR_PATH_NOT_FOUND},
                        Case{"clip.mpg", false, ERROR_ALREADY_EXISTS}}) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(host.MakeDirectory(folder / c.folder), c.made);
    if (!c.made) {
      EXPECT_EQ(host.LastError(), c.error);
    }
  }
  // Only the one folder and the file remain, so the failed calls created nothing.
  EXPECT_EQ(test::NamesIn(folder.Path()), (std::vector<std::string>{"2009-06-27", "clip.mpg"}));
}

// A host whose writes take nothing, as a device at its end might.
class StuckWriteHost : public Win32FileHost {
 protected:
  // Reports success with 0 bytes written, the case that would keep a write loop from ever
  // advancing.
  bool WriteOnce(FileHandle, const void*, std::uint32_t, std::uint32_t& written) override {
    written = 0;
    return true;
  }
};

TEST_F(FileHostTest, AWriteThatTakesNothingFailsInsteadOfLooping) {
  StuckWriteHost stuck;
  const FileHandle target = stuck.CreateTarget(folder / "clip.mpg", false);
  ASSERT_NE(target, kInvalidHandle);
  // Write sees no progress from WriteOnce and fails with ERROR_WRITE_FAULT.
  EXPECT_FALSE(stuck.Write(target, "abc", 3));
  EXPECT_EQ(stuck.LastError(), static_cast<ErrorCode>(ERROR_WRITE_FAULT));
  stuck.CloseFile(target);
  // Closing the uncommitted target removes its temporary file and leaves the folder empty.
  EXPECT_TRUE(test::NamesIn(folder.Path()).empty());
}

TEST_F(FileHostTest, ASourceChangedAfterTheSearchIsNotTheFoundOne) {
  test::WriteWholeFile(folder / "clip.mpg", "data");
  FindEntry entry;
  const SearchHandle search = host.FindFirst(folder / "*.mpg", entry);
  ASSERT_NE(search, kInvalidHandle);
  host.FindClose(search);
  FileHandle source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_TRUE(host.IsFoundFile(source, entry));
  host.CloseFile(source);

  // After the search the file gets new content of a different length, so it no longer matches the
  // entry.
  test::WriteWholeFile(folder / "clip.mpg", "other data");
  source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_FALSE(host.IsFoundFile(source, entry));
  EXPECT_EQ(host.LastError(), kSourceChanged);
  host.CloseFile(source);
}

TEST_F(FileHostTest, IdentityIsTheSameForEveryPathToAFolderOrFile) {
  test::MakeFolder(folder / "dates");
  test::MakeFolder(folder / "other");
  test::WriteWholeFile(folder / "dates\\clip.mpg", "a");
  test::WriteWholeFile(folder / "dates\\other.mpg", "a");
  // Identities are only compared for equality; their text is never examined.
  const std::string identity = host.Identity(folder / "dates");
  const std::string file = host.Identity(folder / "dates\\clip.mpg");
  ASSERT_FALSE(identity.empty());
  ASSERT_FALSE(file.empty());
  // A trailing backslash, another case, a .. step and a ./ step written with a forward slash all
  // name the same folder.
  for (const std::string& path :
       {folder / "dates\\", folder / "DATES", folder / "dates\\..\\dates", folder / "./dates"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host.Identity(path), identity);
    // Adds a backslash only where the path lacks one, and spells the file name in upper case too.
    EXPECT_EQ(host.Identity(path + (path.back() == '\\' ? "" : "\\") + "CLIP.MPG"), file);
  }
  EXPECT_NE(host.Identity(folder / "other"), identity);
  EXPECT_NE(host.Identity(folder / "dates\\other.mpg"), file);
  EXPECT_NE(file, identity);
  // A missing path gives an empty identity, and LastError says why.
  EXPECT_EQ(host.Identity(folder / "missing"), "");
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileHostTest, ANameThatIsNotOneFileInAFolderIsInvalid) {
  // A valid name may hold a space or several dots, or start with a dot.
  for (const char* name : {"20090627-093350.mpg", "clip.mpg.part", "a b.mpg", ".hidden"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(host.IsValidName(name));
  }
  // Each rejected name is something other than one plain file name: separators, a stream or drive
  // prefix, wildcards and other reserved characters, a trailing dot or space, a control character,
  // a device name, and an embedded NUL that the length 12 keeps in the string.
  for (const std::string& name : std::vector<std::string>{
           "", "x\\..\\gone.mpg", "x/gone.mpg", "clip.mpg:stream", "C:clip.mpg", "*.mpg",
        "clip?.mpg", "a\"b.mpg", "a<b.mpg", "a>b.mpg", "a|b.mpg", "clip.mpg.", "clip.mpg ",
        "line\nbreak.mpg", "nul.mpg", "CON", std::string("nul\0byte.mpg", 12)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(host.IsValidName(name));
    EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_INVALID_NAME));
  }
}

}  // namespace
}  // namespace vidmend
