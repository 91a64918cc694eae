// Verification holds a score to the song on its own: a score the builder
// writes by a wrong rule fails against the real LilyPond and MuseScore,
// where the same score by the right rule passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "core/engraving.h"
#include "music/score_builder.h"
#include "run/direct_conversion.h"
#include "run/verify_song.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixtureTrack;
using test::TempDir;
using ::testing::HasSubstr;

// A hit lasting to the end of its half beat at most, in place of its beat.
int64_t HalfBeatHits(int64_t position, int64_t lines, int32_t lineValue,
                     int32_t beatType) {
  const int64_t half = std::max<int64_t>(1, lineValue / beatType / 2);
  return std::min(lines, half - position % half);
}

struct Fault {
  const char* Name;
  decltype(music::ScoreRequest::HitReach) HitReach = nullptr;
  int OctaveShift = 0;            ///< added to each pitched part's
  const char* Problem = nullptr;  ///< in the report; none: it passes
};

// The readable score of `conversion` in `format`, built with `fault`.
std::string FaultyScore(const SongConversion& conversion, ScoreFormat format,
                        const Fault& fault) {
  const FormatRow& row = FormatOf(format);
  music::ScoreRequest request;
  request.Plan = &conversion.Readable;
  request.MusicXmlOctaves = row.OctavesZeroToNine;
  request.BeatRhythm = true;
  request.HitReach = fault.HitReach;
  std::vector<std::string> notes;
  music::Score score =
      music::BuildScoreHead(conversion.Model, conversion.Settings,
                            conversion.Choices.Tracks, request, notes);
  for (music::Part& part : score.Parts)
    if (!part.Percussion) part.OctaveShift += fault.OctaveShift;
  ConversionStatistics statistics;
  std::ostringstream out;
  row.Render(score, music::MeasuresOf(conversion.Model, score, statistics), out,
             "fault");
  return out.str();
}

TEST(Verify, FailsAScoreTheBuilderWroteByAWrongRule) {
  const std::string lilypond = FindProgramOnPath("lilypond").value_or("");
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  // A kit struck on every beat beside a tune.
  test::PlayedSong song;
  song.Tempo = 120;
  song.Patterns = {
      {16,
       {FixtureTrack{{{0, {"C-3"}}, {4, {"D-3"}}, {8, {"C-3"}}, {12, {"D-3"}}}},
        FixtureTrack{{{0, {"C-4"}}, {8, {"G-4"}}}}}}};
  song.Sequence = {0};
  TempDir dir;
  const std::string path = (dir.Path() / "kit-and-tune.xrns").string();
  test::WriteSong(path, test::MakePlayedSong(song));
  ReadableRequest readable;
  readable.Enabled = true;
  readable.BeatRhythm = true;
  readable.ForceDrums = {1};
  const Fault faults[] = {
      {"the right rules"},
      {"hits lasting half their beat", &HalfBeatHits, 0,
       "bar 1: C-3 lasts 1/4 in the song, 1/8 in the MIDI"},
      {"a tune an octave high", nullptr, 1, "the song plays C-4"},
  };
  for (const ScoreFormat format :
       {ScoreFormat::LilyPond, ScoreFormat::MusicXml}) {
    const SongConversion conversion =
        ConvertSong(path, {}, {}, "", true, readable, format);
    const std::string player =
        format == ScoreFormat::LilyPond ? lilypond : museScore;
    for (const Fault& fault : faults) {
      const std::string score = FaultyScore(conversion, format, fault);
      if (fault.HitReach == nullptr && fault.OctaveShift == 0) {
        EXPECT_EQ(conversion.Score, score) << "the seam changes the score";
      }
      const VerifyResult result = VerifyReadableScore(
          conversion.Model,
          WrittenScoreOf(conversion.Readable, conversion.Settings),
          conversion.Settings, score, ScorePlayOf(format, player), std::nullopt,
          std::nullopt);
      const std::string problems = ::testing::PrintToString(result.Problems);
      if (fault.Problem == nullptr) {
        EXPECT_TRUE(result.Passed) << fault.Name << ": " << problems;
        continue;
      }
      EXPECT_FALSE(result.Passed) << fault.Name;
      EXPECT_THAT(problems, HasSubstr(fault.Problem)) << fault.Name;
    }
  }
}

}  // namespace
}  // namespace morvel
