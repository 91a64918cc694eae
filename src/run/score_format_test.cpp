// The format table answers every question about a format the same way:
// by name, by the ending of a file name, and back.
#include "run/score_format.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvel {
namespace {

TEST(ScoreFormat, NamesAndEndingsLeadToTheirRow) {
  struct Case {
    const char* fileName;
    std::optional<ScoreFormat> format;
  };
  const Case cases[] = {
      {"a.ly", ScoreFormat::LilyPond},
      {"a.LY", ScoreFormat::LilyPond},
      {"a.musicxml", ScoreFormat::MusicXml},
      {"dir.x/a.XML", ScoreFormat::MusicXml},
      {"a.mxl", ScoreFormat::Mxl},
      {"a.mid", ScoreFormat::Midi},
      {"a.MIDI", ScoreFormat::Midi},
      {"a.pdf", std::nullopt},
      {"a", std::nullopt},
      {"-", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.format, FormatOfName(c.fileName)) << c.fileName;
  for (const FormatRow& row : kScoreFormats) {
    EXPECT_EQ(row.Format, FormatNamed(row.Name));
    EXPECT_EQ(row.Format, FormatOfName("song" + std::string(row.Ending)));
    EXPECT_EQ(&row, &FormatOf(row.Format));
  }
  EXPECT_EQ(std::nullopt, FormatNamed("pdf"));
}

// --render engraves with LilyPond and --verify then reads LilyPond's MIDI,
// so an engraved format is one LilyPond plays; every player has a program
// but where the file is MIDI itself. Each row has one writer: the music
// model's renderer, or the song's own from its playback.
TEST(ScoreFormat, EachRowsPlayerIsAProgram) {
  for (const FormatRow& row : kScoreFormats) {
    if (row.Engraved) {
      EXPECT_EQ(ScorePlayer::LilyPond, row.Player) << row.Name;
    }
    if (row.Player != ScorePlayer::None && row.Player != ScorePlayer::Itself) {
      EXPECT_FALSE(PlayerOf(row.Player).Program.empty()) << row.Name;
    }
    EXPECT_NE(row.Render == nullptr, row.Play == nullptr) << row.Name;
    // A file written from the playback is no score to engrave or part.
    if (row.Play != nullptr) {
      EXPECT_FALSE(row.Engraved) << row.Name;
      EXPECT_FALSE(row.NoParts.empty()) << row.Name;
    }
  }
  EXPECT_THROW(PlayerOf(ScorePlayer::None), std::logic_error);
  EXPECT_THROW(PlayerOf(ScorePlayer::Itself), std::logic_error);
}

TEST(ScoreFormat, LookupsSearchTheTableTheyAreGiven) {
  constexpr std::array<FormatRow, 1> kOnlyMxl = {kScoreFormats[2]};
  EXPECT_EQ(ScoreFormat::Mxl, FormatOf(ScoreFormat::LilyPond, kOnlyMxl).Format);
  EXPECT_EQ(std::nullopt, FormatNamed("lilypond", kOnlyMxl));
  EXPECT_EQ(ScoreFormat::Mxl, FormatNamed("mxl", kOnlyMxl));
  EXPECT_EQ(std::nullopt, FormatOfName("a.ly", kOnlyMxl));
  EXPECT_EQ(ScoreFormat::Mxl, FormatOfName("a.mxl", kOnlyMxl));
}

}  // namespace
}  // namespace morvel
