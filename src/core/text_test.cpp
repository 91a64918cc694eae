#include "core/text.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(Trim, RemovesBytesBelow33AtBothEnds) {
  EXPECT_EQ("<Note>C-4</Note>", Trim(" \t\r<Note>C-4</Note>\x01\n "));
  EXPECT_EQ("a b", Trim("a b"));
  EXPECT_EQ("", Trim(" \t "));
  EXPECT_EQ("\xC3\x96", Trim("\xC3\x96"));  // high bytes are not blanks
}

TEST(ContainsIgnoreCase, MatchesLettersOfEitherCase) {
  EXPECT_TRUE(ContainsIgnoreCase("  <PATTERN>3</PATTERN>", "<pattern>"));
  EXPECT_TRUE(ContainsIgnoreCase("<note>C-4</note>", "<note>"));
  EXPECT_FALSE(ContainsIgnoreCase("<PatternSequence>", "<pattern>"));
  EXPECT_FALSE(ContainsIgnoreCase("</Pattern>", "<pattern>"));
  EXPECT_FALSE(ContainsIgnoreCase("<Not", "<note>"));
}

TEST(ParsePlainInteger, TakesTheWholeTextOnly) {
  const std::pair<const char*, int32_t> good[] = {
      {"64", 64}, {"-5", -5}, {"+7", 7}, {"2147483647", 2147483647}};
  for (const auto& [text, expected] : good) {
    int32_t value = 0;
    EXPECT_TRUE(ParsePlainInteger(text, value)) << text;
    EXPECT_EQ(expected, value) << text;
  }
  for (const char* bad :
       {"", "abc", "12a", " 1", "2147483648", "+-1", "-", "+"}) {
    int32_t value = 0;
    EXPECT_FALSE(ParsePlainInteger(bad, value)) << "accepted \"" << bad << "\"";
  }
}

TEST(TextParts, CountFromOne) {
  EXPECT_EQ("C-4", MiddlePart("<Note>C-4</Note>", 7, 3));
  EXPECT_EQ("", MiddlePart("<Note>", 7, 3));
  EXPECT_EQ("C", MiddlePart("<Note>C", 7, 3));
  EXPECT_EQ("''", RepeatText(2, "'"));
  EXPECT_EQ("", RepeatText(-1, "'"));
  EXPECT_EQ("cis \xC3\x96", LowerCase("CIS \xC3\x96"));
}

}  // namespace
}  // namespace morvel
