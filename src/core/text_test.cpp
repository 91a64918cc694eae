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

TEST(ParseInteger, TakesTheWholeTextOrThrowsNamingIt) {
  EXPECT_EQ(64, ParseInteger("64", "x"));
  EXPECT_EQ(-5, ParseInteger("-5", "x"));
  EXPECT_EQ(7, ParseInteger("+7", "x"));
  EXPECT_EQ(2147483647, ParseInteger("2147483647", "x"));
  for (const char* bad : {"", "abc", "12a", " 1", "2147483648", "+-1", "-", "+"}) {
    try {
      ParseInteger(bad, "song document line 9");
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ("\"" + std::string(bad) +
                    "\" is not a valid integer (song document line 9)",
                error.what());
    }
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
