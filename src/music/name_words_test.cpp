/*
 * Checks the word cutting through its joined form, blanks at both ends included, then key matching
 * as whole words and inside them.
 */
#include "music/name_words.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(NameWords, CutsAtSignsCapitalsAndDigits) {
  struct Case {
    const char* name;
    const char* joined;
  };
  const Case cases[] = {
      {"TranceBD055", " trance bd 055 "},
      {"ho066", " ho 066 "},
      {"meloBass", " melo bass "},
      {"VST: surge (Default)", " vst surge default "},
      {"bd_01", " bd 01 "},
      {"OPNHIHAT", " opnhihat "},  // capitals after capitals stay one word
      {"||||   ZENON    ||||", " zenon "},
      {"", " "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.joined, JoinedWords(c.name)) << c.name;
}

TEST(HasNameKey, MatchesWholeWordsOrInsideWords) {
  // Gives " basicbassdrum and closed hat ", so the last word matches as a whole too.
  const std::string joined = JoinedWords("basicbassdrum and Closed Hat");
  EXPECT_TRUE(HasNameKey(joined, "closed hat", false));
  EXPECT_TRUE(HasNameKey(joined, "drum", true));
  EXPECT_FALSE(HasNameKey(joined, "drum", false));
  // Both words are there, but a key matches only in its own order.
  EXPECT_FALSE(HasNameKey(joined, "hat closed", false));
  // " sub " is not in " subway ".
  EXPECT_FALSE(HasNameKey(JoinedWords("subway"), "sub", false));
  EXPECT_FALSE(HasNameKey(joined, "", true));
}

}  // namespace
}  // namespace morvel
