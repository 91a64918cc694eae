/*
 * Checks the planned marks against song layouts written out by hand. Helpers lay out equally long
 * entries and then flag some as section starts, and the planner's whole result is compared, so a
 * wrong line, text, order or count fails. One test covers the choice between sections and new
 * patterns, the other the run of letters.
 */
#include "music/rehearsal_marks.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

// Eight bars, the least distance between two letters, are thus 128 lines.
constexpr int64_t kBar = 16;  // lines a bar

// Entries of `bars` bars each playing `patterns` in turn, none starting a
// section.
std::vector<EntryStart> Played(const std::vector<int32_t>& patterns,
                               int64_t bars) {
  std::vector<EntryStart> entries;
  for (size_t i = 0; i < patterns.size(); ++i)
    entries.push_back(
        {static_cast<int64_t>(i) * bars * kBar, patterns[i], false, ""});
  return entries;
}

// Indices count entries, not lines; `at` throws on one past the end.
std::vector<EntryStart> WithSections(
    std::vector<EntryStart> entries,
    const std::vector<std::pair<size_t, std::string>>& sections) {
  for (const auto& [entry, name] : sections) {
    entries.at(entry).SectionStart = true;
    entries.at(entry).SectionName = name;
  }
  return entries;
}

TEST(PlanRehearsalMarks, MarksTheSongsSectionsElseNewPatternsSpacedApart) {
  struct Case {
    const char* Name;
    std::vector<EntryStart> Entries;
    std::vector<RehearsalMark> Marks;
  };
  // In the spacing case the pattern at 64 is too near the start, 128 takes A, 192 is only 64 lines
  // on, and 256 takes B.
  const Case cases[] = {
      {"named sections by name, one at the start too, none thinned",
       WithSections(Played({0, 1, 2, 3}, 1),
                    {{0, "Intro"}, {1, "Verse"}, {3, " Chorus "}}),
       {{0, "Intro"}, {16, "Verse"}, {48, "Chorus"}}},
      {"an untitled section takes the next letter, but not at the start",
       WithSections(
           Played({0, 1, 2}, 4),
           {{0, "Untitled Section"}, {1, ""}, {2, "Untitled Section"}}),
       {{64, "A"}, {128, "B"}}},
      {"a lone untitled section at the start is no choice: letters follow "
       "new patterns",
       WithSections(Played({0, 1, 0, 2}, 8), {{0, "Untitled Section"}}),
       {{128, "A"}, {384, "B"}}},
      {"new patterns at least eight bars after the mark before",
       Played({0, 1, 2, 3, 4, 5}, 4),
       {{128, "A"}, {256, "B"}}},
      {"a pattern heard before takes no letter",
       Played({0, 1, 1, 0, 2}, 8),
       {{128, "A"}, {512, "B"}}},
      {"two sections starting on one line: the later names it",
       {{0, 0, false, ""}, {32, 1, true, "Gone"}, {32, 2, true, "Bridge"}},
       {{32, "Bridge"}}},
      {"nothing played, nothing marked", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PlanRehearsalMarks(c.Entries, kBar), c.Marks);
  }
}

TEST(PlanRehearsalMarks, LettersLeaveOutIAndGoOnPastZ) {
  std::vector<int32_t> patterns(30);
  for (size_t i = 0; i < patterns.size(); ++i)
    patterns[i] = static_cast<int32_t>(i);
  const std::vector<RehearsalMark> marks =
      PlanRehearsalMarks(Played(patterns, 8), kBar);
  ASSERT_EQ(marks.size(), 29u);
  std::string letters;
  for (const RehearsalMark& mark : marks) letters += mark.Text + " ";
  EXPECT_EQ(letters,
            "A B C D E F G H J K L M N O P Q R S T U V W X Y Z AA AB AC AD ");
}

}  // namespace
}  // namespace morvel::music
