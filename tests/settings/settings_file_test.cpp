/*
 * Checks the settings file format in both directions: Format writes a list of name and data values
 * as text, Parse reads such text back into a list, and Find looks a name up in it, giving null
 * when it is absent. The data strings use the s suffix, so trailing and inner NUL bytes count
 * toward their size and are compared.
 */
#include <gtest/gtest.h>

#include <string>

#include "settings_file.h"

namespace vidmend::settings_file {
namespace {

using namespace std::string_literals;

TEST(SettingsFileTest, FormatThenParseGivesBackEveryValueExactly) {
  const Values values = {
      {"plain", "C:\\Cards\\\0"s},
      {"name=with;odd[chars]\"#", "text=with;odd[chars]\"#\0"s},
      {"line\nbreak\r\n", "two\nlines\r\n\0"s},
      {"\xC3\xA9t\xE9", "\xFF\x80\x7F\x01\0"s},
      {"", "\0"s},                      // empty name, empty text
      {" spaces ", "  padded  \0"s},
      {"no nul", "abc"s},               // stored without its NUL
      {"empty, no nul", ""s},
      {"inner nul", "a\0b\0\0"s},
      {"backslash then bang", "ends in \\!\0"s},
      {"marker-like bytes", "\\!"s},
      {";starts with comment", "[starts with section\0"s},
  };
  const Values parsed = Parse(Format(values));
  ASSERT_EQ(parsed.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(parsed[i].name, values[i].name) << i;
    EXPECT_EQ(parsed[i].data, values[i].data) << i;
  }
}

TEST(SettingsFileTest, FormatWritesOneLinePerValueAfterAHeaderComment) {
  // The trailing NUL of "c\nd\0" leaves no mark in the text, and the line breaks inside the name
  // and data come out as backslash escapes, so each value stays on one line.
  const std::string text = Format({{"a\nb", "c\nd\0"s}, {"e", "f\0"s}});
  ASSERT_EQ(text.front(), ';');
  std::size_t valueLines = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    if (text[start] != ';') ++valueLines;
  }
  EXPECT_EQ(valueLines, 2u);
  EXPECT_NE(text.find("a\\nb=c\\nd\n"), std::string::npos) << text;
}

TEST(SettingsFileTest, ParseReadsHandWrittenFilesAndSkipsDamagedLines) {
  const std::string text =
      "; comment\r\n"
      "# another comment\n"
      "[Settings]\n"
      "from directory=/media/card/\r\n"
      "no equals sign here\n"
      "bad escape=\\q\n"
      "cut escape=\\x4\n"
      "trailing backslash=abc\\\n"
      "\n"
      "raw bytes=\xC3\xA9\t\x01 kept\n"
      "Create Sub Dirs=no\n"
      "create sub dirs=yes\n"  // the later line wins, names ignore case
      "to directory=a=b";       // no final line break
  const Values values = Parse(text);
  // Only four lines give values. The comments, the section header and the blank line are skipped,
  // and the lines with no '=', an unknown escape, a short \x escape or a trailing backslash are
  // dropped.
  ASSERT_EQ(values.size(), 4u);
  EXPECT_EQ(values[0].name, "from directory");
  EXPECT_EQ(values[0].data, "/media/card/\0"s);
  EXPECT_EQ(values[1].data, "\xC3\xA9\t\x01 kept\0"s);
  // Two names that differ only in case are one value, which keeps the first spelling but takes the
  // later data.
  EXPECT_EQ(values[2].name, "Create Sub Dirs");
  EXPECT_EQ(values[2].data, "yes\0"s);
  EXPECT_EQ(values[3].name, "to directory");
  // Only the first '=' splits the line. The CR of a CRLF ending is not part of the data, and each
  // of these hand-written values gets a NUL added.
  EXPECT_EQ(values[3].data, "a=b\0"s);
}

TEST(SettingsFileTest, ParseSurvivesBinaryGarbage) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  garbage += "\nok=1\n";
  const Values values = Parse(garbage);
  const Value* ok = Find(values, "ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->data, "1\0"s);
}

}  // namespace
}  // namespace vidmend::settings_file
