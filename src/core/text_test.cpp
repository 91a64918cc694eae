/*
 * Checks the text helpers against literal inputs and results, with no fixture or state shared
 * between tests. Characters beyond ASCII are written as byte escapes, so it is plain which bytes
 * go in and come out. Where a helper has many edge cases, a table is looped over and the failing
 * row is named in the message.
 */
#include "core/text.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(Trim, RemovesBytesBelow33AtBothEnds) {
  // The trailing \x01 is no whitespace, but it is below 33 and goes too.
  EXPECT_EQ("<Note>C-4</Note>", Trim(" \t\r<Note>C-4</Note>\x01\n "));
  EXPECT_EQ("a b", Trim("a b"));
  EXPECT_EQ("", Trim(" \t "));
  EXPECT_EQ("\xC3\x96", Trim("\xC3\x96"));  // high bytes are not blanks
}

TEST(ContainsIgnoreCase, MatchesLettersOfEitherCase) {
  EXPECT_TRUE(ContainsIgnoreCase("  <PATTERN>3</PATTERN>", "<pattern>"));
  EXPECT_TRUE(ContainsIgnoreCase("<note>C-4</note>", "<note>"));
  // Matches "<pattern" and fails only at the ninth character, 'S' against '>'; the tag's closing
  // bracket is what tells the two elements apart.
  EXPECT_FALSE(ContainsIgnoreCase("<PatternSequence>", "<pattern>"));
  EXPECT_FALSE(ContainsIgnoreCase("</Pattern>", "<pattern>"));
  EXPECT_FALSE(ContainsIgnoreCase("<Not", "<note>"));
}

TEST(ParseHexNumber, TakesTheWholeTextOnly) {
  EXPECT_EQ(ParseHexNumber("0A"), 10);
  EXPECT_EQ(ParseHexNumber("8c"), 0x8C);
  EXPECT_EQ(ParseHexNumber("FFFFFFF"), 0xFFFFFFF);
  // "FFFFFFFF" is refused for its eight digits, before any parsing; "0x1" and "1 " are refused
  // because parsing stops before their end.
  for (const char* bad : {"", "..", "G1", "-1", "+1", "0x1", "1 ", "FFFFFFFF"})
    EXPECT_FALSE(ParseHexNumber(bad)) << "accepted \"" << bad << "\"";
}

TEST(ParsePlainInteger, TakesTheWholeTextOnly) {
  const std::pair<const char*, int32_t> good[] = {
      {"64", 64}, {"-5", -5}, {"+7", 7}, {"2147483647", 2147483647}};
  for (const auto& [text, expected] : good) {
    int32_t value = 0;
    EXPECT_TRUE(ParsePlainInteger(text, value)) << text;
    EXPECT_EQ(expected, value) << text;
  }
  // "2147483648" is one above the largest int32_t. "+-1" would pass as -1 if only the stripped
  // text were looked at.
  for (const char* bad :
       {"", "abc", "12a", " 1", "2147483648", "+-1", "-", "+"}) {
    int32_t value = 0;
    EXPECT_FALSE(ParsePlainInteger(bad, value)) << "accepted \"" << bad << "\"";
  }
}

TEST(TextParts, CountFromOne) {
  EXPECT_EQ("C-4", MiddlePart("<Note>C-4</Note>", 7, 3));
  // "<Note>" has six bytes, so position 7 is the first one past its end.
  EXPECT_EQ("", MiddlePart("<Note>", 7, 3));
  EXPECT_EQ("C", MiddlePart("<Note>C", 7, 3));
  EXPECT_EQ("''", RepeatText(2, "'"));
  EXPECT_EQ("", RepeatText(-1, "'"));
  // The bytes C3 96 stay as they are; a lower-case form would end in B6.
  EXPECT_EQ("cis \xC3\x96", LowerCase("CIS \xC3\x96"));
}

// Names are measured and cut by characters: "Böse" is four, and a cut
// inside the "ö" keeps it whole out.
TEST(Utf8Text, CountsAndCutsByCharacters) {
  EXPECT_EQ(4u, Utf8Characters("B\xC3\xB6se"));
  EXPECT_EQ(2u, Utf8Characters("\xE2\x99\xAA!"));
  EXPECT_EQ(0u, Utf8Characters(""));
  // The text has five bytes. A cut at 2 falls inside the two-byte character and drops back to 1, a
  // cut at 3 falls just after it, and 9 exceeds the text and returns it whole.
  const std::pair<size_t, std::string_view> cuts[] = {
      {0, ""}, {1, "B"}, {2, "B"}, {3, "B\xC3\xB6"}, {9, "B\xC3\xB6se"}};
  for (const auto& [length, expected] : cuts)
    EXPECT_EQ(expected, Utf8Prefix("B\xC3\xB6se", length)) << length;
}

TEST(CleanText, KeepsTextAndReplacesWhatNoWriterTakes) {
  // The row with a NUL passes its length, as a string built from the bare literal would end at
  // that byte. The overlong pair and the surrogate show one replacement for each bad byte, not one
  // for each sequence.
  const std::pair<std::string, std::string> cases[] = {
      {"Lift Off \xC3\xA9 \xE2\x99\xAA", "Lift Off \xC3\xA9 \xE2\x99\xAA"},
      {"tab\tline\nreturn\r", "tab\tline\nreturn\r"},
      {std::string("nul\0x", 5), "nul\xEF\xBF\xBDx"},
      {"esc\x1B[2J", "esc\xEF\xBF\xBD[2J"},
      {"bad\xFF", "bad\xEF\xBF\xBD"},
      {"cut\xC3", "cut\xEF\xBF\xBD"},
      {"overlong\xC0\xAF", "overlong\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A lone surrogate, as a decoded "&#xD800;" leaves it.
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  // ShownText keeps the control bytes of a failing row out of the test output.
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, CleanText(text)) << ShownText(text);
}

TEST(ShownText, EscapesWhatATerminalWouldObey) {
  // A valid two-byte character stays readable, while C2 9B, equally valid UTF-8, is escaped byte
  // by byte because it encodes a control character.
  const std::pair<std::string, std::string> cases[] = {
      {"Bass \xC3\xA9", "Bass \xC3\xA9"},
      {"x\nmorvel-convert: fake error\x1B[2J",
       "x\\nmorvel-convert: fake error\\x1B[2J"},
      {"\r\t\x7F", "\\r\\t\\x7F"},
      {"bad\xFF", "bad\\xFF"},
      {"c1 \xC2\x9B", "c1 \\xC2\\x9B"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, ShownText(text)) << expected;
}

}  // namespace
}  // namespace morvel
