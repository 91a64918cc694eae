/*
 * Checks the reading of single levels and the plan made from a run of notes. The first test covers
 * the bands, the volume column and the velocity; the second feeds lists of levels to PlanDynamics,
 * which passes them through AddNoteLevel and FinishDynamics, and compares marks and accents.
 */
#include "music/dynamics.h"

#include <gtest/gtest.h>

namespace morvel::music {
namespace {

TEST(DynamicOfVolume, ReadsTheVolumeColumnInBandsUnderFull) {
  struct Case {
    int32_t Volume;
    Dynamic Mark;
  };
  // 0x72 and 0x71 lie on either side of the bound of F; 0x5A and 0x40 are the lowest levels of
  // their bands.
  const Case cases[] = {
      {0x80, Dynamic::F},  {0x72, Dynamic::F},   {0x71, Dynamic::MF},
      {0x5A, Dynamic::MF}, {0x40, Dynamic::MP},  {0x30, Dynamic::P},
      {0x20, Dynamic::PP}, {0x08, Dynamic::PPP}, {0x00, Dynamic::PPP}};
  for (const Case& c : cases)
    EXPECT_EQ(DynamicName(DynamicOfVolume(c.Volume)), DynamicName(c.Mark))
        << std::hex << c.Volume;
  EXPECT_EQ(VolumeOf(LevelColumnOf("40", 0x80)), 0x40);
  EXPECT_EQ(VolumeOf(LevelColumnOf("..", 0x80)), kFullVolume);
  EXPECT_EQ(VolumeOf(LevelColumnOf("ff", 0x80)), kFullVolume);
  EXPECT_EQ(VolumeOf(LevelColumnOf("G4", 0x80)), kFullVolume);  // a glide
  EXPECT_EQ(VelocityOfVolume(0x80), 127);
  // 127 × 64 / 128 is 63.5, and std::lround takes halves away from zero.
  EXPECT_EQ(VelocityOfVolume(0x40), 64);
  EXPECT_EQ(VelocityOfVolume(0), 1);
}

TEST(PlanDynamics, MarksLevelsThatHoldAndAccentsSingleLoudNotes) {
  // Each case: the levels of notes one line apart.
  struct Case {
    const char* Name;
    std::vector<int32_t> Volumes;
    std::map<int64_t, Dynamic> Marks;
    std::set<int64_t> Accents;
  };
  const Case cases[] = {
      {"all at full volume: no marks", {0x80, 0x80, 0x80}, {}, {}},
      {"one level throughout", {0x30, 0x30, 0x30}, {{0, Dynamic::P}}, {}},
      {"a new level that holds",
       {0x30, 0x30, 0x80, 0x80, 0x80},
       {{0, Dynamic::P}, {2, Dynamic::F}},
       {}},
      {"a single loud note is accented",
       {0x30, 0x30, 0x80, 0x30, 0x30},
       {{0, Dynamic::P}},
       {2}},
      {"a note one mark above is neither",
       {0x30, 0x30, 0x40, 0x30, 0x30},
       {{0, Dynamic::P}},
       {}},
      {"a new level at the end holds as far as the voice goes",
       {0x80, 0x80, 0x80, 0x20, 0x20},
       {{0, Dynamic::F}, {3, Dynamic::PP}},
       {}},
  };
  for (const Case& c : cases) {
    std::vector<NoteLevel> notes;
    // A level's index serves as its line, so the expected marks and accents are indices into
    // Volumes.
    for (size_t i = 0; i < c.Volumes.size(); ++i)
      notes.push_back({static_cast<int64_t>(i), c.Volumes[i]});
    const DynamicsPlan plan = PlanDynamics(notes);
    EXPECT_EQ(plan.Marks, c.Marks) << c.Name;
    EXPECT_EQ(plan.Accents, c.Accents) << c.Name;
  }
}

}  // namespace
}  // namespace morvel::music
