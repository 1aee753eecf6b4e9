// A file already at a copy's name: the same copy from an earlier run is left
// alone and reported, anything else is asked about as before or, with
// keepBoth, passed over to a numbered name.
#include <gtest/gtest.h>

#include "camcorder_pack.h"
#include "card_pass.h"
#include "existing_copy.h"
#include "formats/picture_format.h"

namespace vidmend::testing {
namespace {

constexpr char kSource[] = "/card/a.mpg";
constexpr char kName[] = "/out/20090627-093350.mpg";
constexpr char kFirst[] = "/out/20090627-093350-1.mpg";

// More than one chunk of packs to mend, ending in a short block.
std::string Recording() {
  std::string recording;
  for (int i = 0; i < 700; ++i) {
    recording += CamcorderPack(i % 3 ? DisplayWidth::w720 : DisplayWidth::w540, 0x23,
                               static_cast<char>('a' + i % 17));
  }
  return recording + CamcorderPack(DisplayWidth::w720).substr(0, 300);
}

std::string Mended(std::string bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kBlockSize) {
    CorrectBlock(reinterpret_cast<std::uint8_t*>(bytes.data() + at),
                 std::min(kBlockSize, bytes.size() - at));
  }
  return bytes;
}

enum class AtName { Nothing, Copy, Unmended, LastByteChanged, Longer, Folder, Unreadable };

struct ExistingCase {
  const char* name;
  AtName atName;
  bool keepBoth;
  bool alreadyCopied;
  int prompts;              // answered Ignore
  const char* copiedTo;     // nullptr: no copy made
};

void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

class ExistingCopyTest : public CardPass, public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(ExistingCopyTest, SameCopyIsLeftAndOtherFilesAsBefore) {
  const ExistingCase& c = GetParam();
  const std::string recording = Recording();
  const std::string copy = Mended(recording);
  files.AddFile(kSource, recording);
  files.readLimit = 1000;  // blocks stay aligned however the reads come
  std::string changed = copy;
  changed.back() ^= 1;
  switch (c.atName) {
    case AtName::Nothing: break;
    case AtName::Copy: files.AddFile(kName, copy); break;
    case AtName::Unmended: files.AddFile(kName, recording); break;
    case AtName::LastByteChanged: files.AddFile(kName, changed); break;
    case AtName::Longer: files.AddFile(kName, copy + "x"); break;
    case AtName::Folder: files.AddFolder(kName); break;
    case AtName::Unreadable:
      files.AddFile(kName, copy);
      files.FailOn("Read", kName, {5});
      break;
  }
  const std::string before = files.Exists(kName) ? files.Bytes(kName) : "";
  options.keepBoth = c.keepBoth;
  user.answers.assign(4, PromptAnswer::Ignore);

  EXPECT_TRUE(Run());

  EXPECT_EQ(user.alreadyCopied,
            c.alreadyCopied ? std::vector<std::string>{std::string(kSource) + " = " + kName}
                            : std::vector<std::string>{});
  EXPECT_EQ(static_cast<int>(user.prompts.size()), c.prompts);
  if (c.atName != AtName::Nothing) {
    EXPECT_EQ(files.Bytes(kName), before);
  }
  if (c.copiedTo) {
    EXPECT_EQ(files.Bytes(c.copiedTo), copy);
    ASSERT_EQ(user.reports.size(), 1u);
    EXPECT_EQ(user.reports[0].outcome, FileOutcome::Copied);
    EXPECT_EQ(user.reports[0].targetPath, c.copiedTo);
    EXPECT_EQ(user.labels[kStatusTargetLabel], std::string(c.copiedTo).substr(5));
  } else {
    EXPECT_TRUE(files.CallsOf("CommitTarget").empty());
    EXPECT_EQ(user.reports.size(), c.alreadyCopied ? 0u : 1u);
  }
  EXPECT_EQ(files.openHandles(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    CopyPass, ExistingCopyTest,
    ::testing::Values(
        ExistingCase{"free_name", AtName::Nothing, false, false, 0, kName},
        ExistingCase{"same_copy", AtName::Copy, false, true, 0, nullptr},
        ExistingCase{"unmended_source_bytes", AtName::Unmended, false, false, 1, nullptr},
        ExistingCase{"last_byte_changed", AtName::LastByteChanged, false, false, 1, nullptr},
        ExistingCase{"one_byte_longer", AtName::Longer, false, false, 1, nullptr},
        ExistingCase{"folder_at_the_name", AtName::Folder, false, false, 1, nullptr},
        ExistingCase{"unreadable_file", AtName::Unreadable, false, false, 1, nullptr},
        ExistingCase{"keep_both_same_copy", AtName::Copy, true, true, 0, nullptr},
        ExistingCase{"keep_both_other_file", AtName::LastByteChanged, true, false, 0, kFirst},
        ExistingCase{"keep_both_folder", AtName::Folder, true, false, 0, kFirst},
        ExistingCase{"keep_both_unreadable", AtName::Unreadable, true, false, 0, kFirst}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) { return info.param.name; });

// The one name read before the copy: a file that holds the same copy, with
// overwrite set, is replaced as any other (the user asked for it).
TEST_F(CardPass, OverwriteReplacesEvenTheSameCopy) {
  files.AddFile(kSource, Recording());
  files.AddFile(kName, Mended(Recording()));
  options.overwrite = true;
  EXPECT_TRUE(Run());
  EXPECT_TRUE(user.alreadyCopied.empty());
  EXPECT_EQ(files.CallsOf("CommitTarget"), std::vector<std::string>{kName});
}

// A recording kept under its own name, copied into its own folder: the file at
// the name is the source itself, never its copy, even where nothing needs mending.
TEST_F(CardPass, SourceAtItsOwnNameIsNoCopy) {
  const std::string source = "/card/20090627-093350 garden.mpg";
  files.AddFile(source, std::string(5000, 'v'));
  options.toDirectory = "/card/";
  user.answers = {PromptAnswer::Ignore};
  EXPECT_TRUE(Run());
  EXPECT_TRUE(user.alreadyCopied.empty());
  EXPECT_EQ(user.prompts.size(), 1u);
  EXPECT_EQ(files.Bytes(source), std::string(5000, 'v'));
}

// A file of another size is never read: a card full of different files at the
// copies' names costs no reading.
TEST_F(CardPass, FileOfAnotherSizeIsNotRead) {
  files.AddFile(kSource, Recording());
  files.AddFile(kName, "an older, shorter file");
  files.FailOn("Read", kName, {5});
  options.keepBoth = true;
  EXPECT_TRUE(Run());
  EXPECT_EQ(files.Bytes(kFirst), Mended(Recording()));
  // The failure set up for a read of the file at the name is still pending.
  const FileHandle existing = files.OpenSource(kName);
  char byte = 0;
  std::size_t count = 0;
  EXPECT_FALSE(files.Read(existing, &byte, 1, count));
  files.CloseFile(existing);
}

// Two sources of one second whose copies come out alike: the second meets the
// first one's copy, made by this very pass, and is no copy of it.
TEST_F(CardPass, CopyOfThisPassIsAnotherRecordings) {
  files.AddFile("/card/a.mpg", CamcorderPack(DisplayWidth::w540, 0x23));
  files.AddFile("/card/b.mpg", CamcorderPack(DisplayWidth::w540, 0x33));
  user.answers = {PromptAnswer::Ignore};
  EXPECT_TRUE(Run());
  EXPECT_TRUE(user.alreadyCopied.empty());
  EXPECT_EQ(user.prompts.size(), 1u);

  options.keepBoth = true;
  files.nodes.erase(kName);
  user = ScriptedUser();
  EXPECT_TRUE(Run());
  EXPECT_TRUE(user.prompts.empty());
  EXPECT_EQ(files.Bytes(kName), files.Bytes(kFirst));
  EXPECT_TRUE(user.alreadyCopied.empty());
}

TEST(NumberedTarget, GoesBeforeTheExtension) {
  const struct {
    TargetPath target;
    int number;
    TargetPath expected;
  } cases[] = {
      {{"20090627-093350.mpg", "/out/2009-06-27/20090627-093350.mpg"}, 1,
       {"20090627-093350-1.mpg", "/out/2009-06-27/20090627-093350-1.mpg"}},
      {{"20090627-093350 a.b.mpg", "/out/20090627-093350 a.b.mpg"}, 12,
       {"20090627-093350 a.b-12.mpg", "/out/20090627-093350 a.b-12.mpg"}},
      {{"noextension", "C:\\out\\noextension"}, 2, {"noextension-2", "C:\\out\\noextension-2"}},
  };
  for (const auto& c : cases) {
    const TargetPath numbered = NumberedTarget(c.target, c.number);
    EXPECT_EQ(numbered.baseName, c.expected.baseName);
    EXPECT_EQ(numbered.path, c.expected.path);
  }
}

}  // namespace
}  // namespace vidmend::testing
