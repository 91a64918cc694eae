/*
 * Checks how ShapePhrases turns a plan of plain marks into hairpins, kept marks and accents. A
 * case gives marks as line and name pairs; Shaped fills a DynamicsPlan through Named, lets
 * ShapePhrases change it in place, and writes the outcome as one line of text. Comparing text
 * keeps a case to one short string, so the format written by Shaped and the expected strings must
 * change together.
 */
#include "music/dynamic_phrases.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace morvel::music {
namespace {

// Searches the names DynamicName gives, so there is no second table to keep in step; a mistyped
// name in a case throws instead of passing as some level.
Dynamic Named(std::string_view name) {
  for (const Dynamic d : {Dynamic::PPP, Dynamic::PP, Dynamic::P, Dynamic::MP,
                          Dynamic::MF, Dynamic::F})
    if (DynamicName(d) == name) return d;
  throw std::invalid_argument(std::string(name));
}

// "0:ppp 16:pp" in, "0:ppp< 80:f" out: '<' or '>' after a mark starts a
// hairpin to the next; '!' after a line: an accent there.
std::string Shaped(const std::vector<std::pair<int64_t, const char*>>& marks) {
  DynamicsPlan plan;
  for (const auto& [line, name] : marks) plan.Marks[line] = Named(name);
  ShapePhrases(plan, {16, 4});
  std::string text;
  for (const auto& [line, mark] : plan.Marks) {
    if (!text.empty()) text += ' ';
    text += std::to_string(line) + ":" + std::string(DynamicName(mark));
    // Hairpins are looked up by the line of a mark, so one shows in the text only where a mark
    // stands at its start.
    if (const auto hairpin = plan.Hairpins.find(line);
        hairpin != plan.Hairpins.end()) {
      text += hairpin->second.Shape == Wedge::Crescendo ? '<' : '>';
      // The end line follows the sign without a space: a crescendo from 0 to 80 reads "0:ppp<80".
      text += std::to_string(hairpin->second.End);
    }
  }
  // Accents come after the last mark whatever their line, in ascending order as the set keeps
  // them.
  for (const int64_t line : plan.Accents)
    text += " " + std::to_string(line) + "!";
  return text;
}

TEST(ShapePhrases, RampsBecomeHairpinsAndWigglesGo) {
  struct Case {
    const char* name;
    std::vector<std::pair<int64_t, const char*>> marks;
    const char* expected;
  };
  // With marks 16 lines to the bar, the mp at 32 that gives way at 38 lasts 6 lines and goes,
  // while the f at 38 lasts 26 and stays. The f at 32 that lasts 4 lines over p leaves an accent,
  // and the p at 36 goes too, since p is still in force.
  const Case cases[] = {
      {"a climb of one mark a bar is one crescendo",
       {{0, "ppp"}, {16, "pp"}, {32, "p"}, {48, "mp"}, {64, "mf"}, {80, "f"}},
       "0:ppp<80 80:f"},
      {"a fall is a diminuendo",
       {{0, "f"}, {32, "mf"}, {64, "p"}},
       "0:f>64 64:p"},
      {"a rise and a fall meet at the peak",
       {{0, "p"}, {16, "mp"}, {32, "f"}, {48, "mf"}, {64, "pp"}},
       "0:p<32 32:f>64 64:pp"},
      {"two steps are no ramp", {{0, "p"}, {32, "f"}}, "0:p 32:f"},
      {"steps far apart are no ramp",
       {{0, "p"}, {64, "mp"}, {128, "mf"}},
       "0:p 64:mp 128:mf"},
      {"a climb within a bar is no phrase",
       {{0, "p"}, {4, "mp"}, {8, "mf"}, {40, "mf"}},
       "0:mf"},
      {"a level held less than a bar is left out",
       {{0, "mf"}, {32, "mp"}, {38, "f"}, {64, "mp"}},
       "0:mf 38:f 64:mp"},
      {"and a wiggle that stood out loud is an accent",
       {{0, "p"}, {32, "f"}, {36, "p"}},
       "0:p 32!"},
      {"the first mark takes the level that holds after it",
       {{0, "mp"}, {4, "f"}},
       "0:f"},
      {"a mark right after a hairpin's end ends it",
       {{0, "pp"}, {16, "p"}, {32, "mp"}, {34, "mf"}, {80, "p"}},
       "0:pp<34 34:mf 80:p"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Shaped(c.marks)) << c.name;
}

}  // namespace
}  // namespace morvel::music
