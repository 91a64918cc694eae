/*
 * Checks the edit distance and the option guess with small tables of typed text and expected
 * result. The distance cases also fix that a swap of neighbours counts as one edit, which is what
 * keeps "--vreify" close to "--verify".
 */
#include "cli/option_suggestion.h"

#include <gtest/gtest.h>

namespace morvel::cli {
namespace {

TEST(EditDistance, CountsInsertDeleteReplaceAndSwap) {
  struct Case {
    const char* A;
    const char* B;
    size_t Expected;
  };
  // "kitten" to "sitting" takes two replacements (k to s, e to i) and one added g, hence 3.
  const Case cases[] = {{"", "", 0},
                        {"abc", "abc", 0},
                        {"", "abc", 3},
                        {"--verfy", "--verify", 1},
                        {"--vreify", "--verify", 1},  // neighbours swapped
                        {"--render", "--rendre", 1},
                        {"--jsno", "--json", 1},
                        {"kitten", "sitting", 3}};
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, EditDistance(c.A, c.B)) << c.A << " / " << c.B;
}

TEST(SuggestOption, NamesTheOptionMeant) {
  // Several names share a beginning, such as --output and --output-dir, so a guess has to pick
  // between near neighbours.
  const std::vector<std::string> known = {
      "--verify",  "--render",     "--json",      "--output",
      "-o",        "--output-dir", "--numerator", "--denominator",
      "--no-ties", "--no-dots",    "--workdir",   "--help",
      "-h"};
  struct Case {
    const char* Typed;
    const char* Expected;  // empty: no suggestion
  };
  const Case cases[] = {{"--verfy", "--verify"},
                        {"--vreify", "--verify"},
                        {"--Render", "--render"},
                        {"--output-dri", "--output-dir"},
                        {"--output-dri=scores", "--output-dir"},
                        {"--numerater", "--numerator"},
                        {"--no-tie", "--no-ties"},
                        {"--work", "--workdir"},  // a unique beginning
                        {"--no", ""},             // too short to tell
                        {"--banana", ""},
                        {"--verify", ""}};  // nothing to correct
  for (const Case& c : cases) {
    const auto got = SuggestOption(c.Typed, known);
    // value_or("") turns "no suggestion" into the empty text, so one comparison serves both
    // outcomes.
    EXPECT_EQ(std::string(c.Expected), got.value_or("")) << c.Typed;
  }
}

}  // namespace
}  // namespace morvel::cli
