// Sources, reads, folders and their identity on real folders.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "scratch_folder.h"
#include "win32_file_host.h"

namespace vidmend {
namespace {

using test::ScratchFolder;

class FileHostTest : public ::testing::Test {
 protected:
  ScratchFolder folder;
  Win32FileHost host;
};

TEST_F(FileHostTest, SeparatorIsBackslash) { EXPECT_EQ(host.Separator(), '\\'); }

TEST_F(FileHostTest, AFolderIsNeverASource) {
  test::WriteWholeFile(folder / "clip.mpg", "data");
  test::MakeFolder(folder / "sub");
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(host.IsReadableFile(c.path), c.opens);
    if (!c.opens && c.error != 0) {
      EXPECT_EQ(host.LastError(), c.error);
    }
    const FileHandle source = host.OpenSource(c.path);
    EXPECT_EQ(source != kInvalidHandle, c.opens);
    if (!c.opens && c.error != 0) {
      EXPECT_EQ(host.LastError(), c.error);
    }
    if (source != kInvalidHandle) host.CloseFile(source);
  }
}

TEST_F(FileHostTest, ReadsInBlocksToAnEmptyReadAndRewinds) {
  std::string bytes(5000, '\0');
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
  EXPECT_EQ(counts, (std::vector<std::size_t>{2048, 2048, 904, 0}));
  EXPECT_EQ(read, bytes);

  ASSERT_TRUE(host.Rewind(source));
  ASSERT_TRUE(host.Read(source, block, sizeof block, count));
  EXPECT_EQ(std::string(block, count), bytes.substr(0, 2048));
  host.CloseFile(source);
}

TEST_F(FileHostTest, ASourceLetsOthersReadButNotWrite) {
  test::WriteWholeFile(folder / "clip.mpg", "data");
  const FileHandle source = host.OpenSource(folder / "clip.mpg");
  ASSERT_NE(source, kInvalidHandle);
  EXPECT_EQ(test::ReadWholeFile(folder / "clip.mpg"), "data");
  HANDLE writer = CreateFileA((folder / "clip.mpg").c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
  host.CloseFile(source);
}

TEST_F(FileHostTest, MakeDirectoryMakesOneFolderAndIgnoresFailure) {
  host.MakeDirectory(folder / "2009-06-27");
  host.MakeDirectory(folder / "2009-06-27");            // exists: no harm
  host.MakeDirectory(folder / "missing\\2009-06-27");   // no parent: nothing made
  EXPECT_EQ(test::NamesIn(folder.Path()), (std::vector<std::string>{"2009-06-27"}));
}

TEST_F(FileHostTest, IdentityIsTheSameForEveryPathToAFolder) {
  test::MakeFolder(folder / "dates");
  test::MakeFolder(folder / "other");
  const std::string identity = host.Identity(folder / "dates");
  ASSERT_FALSE(identity.empty());
  for (const std::string& path :
       {folder / "dates\\", folder / "DATES", folder / "dates\\..\\dates", folder / "./dates"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(host.Identity(path), identity);
  }
  EXPECT_NE(host.Identity(folder / "other"), identity);
  EXPECT_EQ(host.Identity(folder / "missing"), "");
  EXPECT_EQ(host.LastError(), static_cast<ErrorCode>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
}  // namespace vidmend
