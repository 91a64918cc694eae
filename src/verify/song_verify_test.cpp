// --verify's comparison against the real LilyPond and MuseScore: a score
// altered behind the converter's back fails with a report that names voice,
// bar and what differs; LilyPond's first note lands where the comparison
// expects it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/engraving.h"
#include "core/lilypond_runner.h"
#include "music/dynamics.h"
#include "plan/readable_plan.h"
#include "run/direct_conversion.h"
#include "run/verify_song.h"
#include "support/song_builder.h"
#include "verify/midi_notes.h"

namespace morvel {
namespace {

using test::FixtureTrack;
using test::MakeSongDocument;
using test::OneTrackSong;
using test::TempDir;
using test::WriteSong;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string LilyPondOrSkip() {
  return FindProgramOnPath("lilypond").value_or("");
}

// A readable score, durations spelled against the beat.
ReadableRequest ReadableBeats() {
  ReadableRequest readable;
  readable.Enabled = true;
  readable.BeatRhythm = true;
  return readable;
}

// Checks that the readable score of the song at `path` verifies in both
// forms, LilyPond's MIDI and MuseScore's; each form's score holds the text
// `holds` gives it, when given (LilyPond's first).
void ExpectBothFormsVerify(const std::string& path, const std::string& lilypond,
                           const std::string& museScore,
                           const std::vector<std::string>& holds = {}) {
  for (const ScoreFormat format :
       {ScoreFormat::LilyPond, ScoreFormat::MusicXml}) {
    const bool ly = format == ScoreFormat::LilyPond;
    const SongConversion conversion =
        ConvertSong(path, {}, {}, "", true, ReadableBeats(), format);
    if (!holds.empty()) {
      EXPECT_NE(std::string::npos, conversion.Score.find(holds[ly ? 0 : 1]))
          << conversion.Score;
    }
    const VerifyResult result = VerifySong(
        path, {}, {}, conversion, ly ? lilypond : museScore, std::nullopt);
    EXPECT_TRUE(result.Passed) << ::testing::PrintToString(result.Problems);
  }
}

TEST(Verify, MuseScoreCatchesAnAlteredMusicXmlScore) {
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (museScore.empty()) GTEST_SKIP() << "MuseScore is not installed";
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns",
            OneTrackSong({{0, {"C-4"}}, {4, {"E-4"}}, {8, {"G-4"}}}));
  const ConversionSettings settings;
  const SongConversion conversion =
      ConvertSong((dir.Path() / "tune.xrns").string(), settings, {}, "", true,
                  {}, ScoreFormat::MusicXml);
  const std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks, 16, true);
  std::string score = conversion.Score;
  EXPECT_TRUE(VerifyMusicXml(score, voices, settings, museScore).Passed);

  const std::string e = "<step>E</step>";
  ASSERT_NE(std::string::npos, score.find(e)) << score;
  score.replace(score.find(e), e.size(), "<step>F</step>");
  const VerifyResult result =
      VerifyMusicXml(score, voices, settings, museScore);
  EXPECT_FALSE(result.Passed);
  EXPECT_THAT(result.Problems,
              ElementsAre("StimmeA (track 1), bar 1 at 1/4: the song plays "
                          "E-4, the MIDI has F-4"));
}

TEST(Verify, FailsOnAnAlteredScoreNamingVoiceAndBar) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns", OneTrackSong({{0, {"C-4"}},
                                                    {4, {"E-4"}},
                                                    {8, {"G-4"}},
                                                    {12, {"C-5"}},
                                                    {16, {"D-4"}}},
                                                   32));
  const ConversionSettings settings;
  const SongConversion conversion =
      ConvertSong((dir.Path() / "tune.xrns").string(), settings, {}, "", true);
  const std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks, 16, true);
  std::string score = conversion.Score;
  const std::string bar1 = "   c4 e g c |\n", bar2 = "   d,1 |\n";
  ASSERT_NE(std::string::npos, score.find(bar1)) << score;
  ASSERT_NE(std::string::npos, score.find(bar2)) << score;
  EXPECT_TRUE(
      VerifyScore(score, voices, settings, lilypond, std::nullopt).Passed);

  score.replace(score.find(bar1), bar1.size(), "   c4 f g c |\n");
  score.replace(score.find(bar2), bar2.size(), "   d,2 r2 |\n");
  const VerifyResult result =
      VerifyScore(score, voices, settings, lilypond, std::nullopt);
  EXPECT_FALSE(result.Passed);
  EXPECT_THAT(
      result.Problems,
      ElementsAre("StimmeA (track 1), bar 1 at 1/4: the song plays E-4, "
                  "the MIDI has F-4",
                  "StimmeA (track 1), bar 2: D-4 lasts 1/1 in the song, "
                  "1/2 in the MIDI"));
}

TEST(Verify, HoldsTheMidiTempoToTheSongs) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns", OneTrackSong({{0, {"C-4"}}}, 16));
  const ConversionSettings settings;
  const SongConversion conversion =
      ConvertSong((dir.Path() / "tune.xrns").string(), settings, {}, "", true);
  const std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks, 16, true);
  std::string score = conversion.Score;
  score.insert(score.find("   c1 |"), "   \\tempo 4 = 100\n");
  EXPECT_TRUE(
      VerifyScore(score, voices, settings, lilypond, std::nullopt, 100).Passed);
  EXPECT_THAT(
      VerifyScore(score, voices, settings, lilypond, std::nullopt, 140)
          .Problems,
      ElementsAre("the MIDI plays 100.0 quarter notes a minute, the song "
                  "140.0"));
  // LilyPond plays a mark of 135 eighths at 67 quarters, not 67.5.
  score.replace(score.find("\\tempo 4 = 100"), 14, "\\tempo 8 = 135");
  EXPECT_THAT(
      VerifyScore(score, voices, settings, lilypond, std::nullopt, 67.5)
          .Problems,
      ElementsAre("the MIDI plays 67.0 quarter notes a minute, the song "
                  "67.5"));
}

// An old song plays by speed: at 125 beats a minute and 9 ticks a line a
// quarter (4 lines) lasts 0.72 s, 83 1/3 a minute, and a line held 3 lines
// more a quarter of that. Both players play it so, exactly; a score whose
// MIDI keeps the rounded mark does not verify.
TEST(Verify, PlaysASongTimedBySpeedExactly) {
  const std::string lilypond = LilyPondOrSkip();
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  test::PlayedSong song;
  song.DocumentVersion = 54;
  song.EngineVersion = 1;
  song.TicksPerLine = 9;
  const FixtureTrack notes{{{0, {"C-4"}}, {4, {"E-4"}}, {8, {"G-4"}}}};
  song.Patterns = {{16, {notes}}, {16, {notes}}, {16, {notes}}};
  // Line 4 held, and the song stops after line 11 of its second pattern.
  song.Effects = {{{1, 4, "ZD", "03"}}, {{1, 11, "ZT", "00"}}};
  song.Sequence = {0, 1, 2};
  TempDir dir;
  const std::string path = (dir.Path() / "speed.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  const std::string exact =
      "\\tempo 4 = 83 \\set Score.tempoWholesPerMinute = #(ly:make-moment "
      "500 4)";
  ExpectBothFormsVerify(path, lilypond, museScore,
                        {exact, "<sound tempo=\"83.333333\"/>"});

  const SongConversion conversion =
      ConvertSong(path, {}, {}, "", true, ReadableBeats());
  std::string score = conversion.Score;
  const std::string stretch = "  \\scaleDurations 6/1\n";
  ASSERT_NE(std::string::npos, score.find(stretch)) << score;
  score.erase(score.find(stretch), stretch.size());
  const std::string set = " \\set Score.tempoWholesPerMinute";
  for (size_t at; (at = score.find(set)) != std::string::npos;)
    score.erase(at, score.find(')', at) + 1 - at);
  const std::string rounded = (dir.Path() / "rounded.ly").string();
  test::WriteFile(rounded, score);
  ASSERT_TRUE(Engrave(lilypond, rounded, true, std::nullopt).Succeeded);
  const VerifyResult result =
      VerifySong(path, {}, {}, conversion, lilypond,
                 (dir.Path() / "rounded.midi").string());
  EXPECT_FALSE(result.Passed);
  EXPECT_THAT(result.Problems,
              Contains(HasSubstr("quarter notes a minute, the song 83.3")));
}

TEST(Verify, HoldsAReadableScoreToHowTheSongPlays) {
  const std::string lilypond = LilyPondOrSkip();
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  test::PlayedSong song;
  song.Tempo = 120;
  song.Patterns = {
      {32,
       {FixtureTrack{
            {{0, {"C-4"}}, {8, {"E-4"}}, {20, {"G-4"}}, {24, {"A-4"}}}},
        FixtureTrack{{{0, {"C-3"}}, {16, {"D-3"}}}}}}};
  // Slower from line 10 on, a break after line 21 (A-4 never plays), and
  // the second time through track 2 is muted.
  song.Effects = {{{0, 10, "ZT", "5A"}, {1, 21, "ZB", "00"}}};
  song.Sequence = {0, 0};
  song.Muted = {{}, {1}};
  TempDir dir;
  const std::string path = (dir.Path() / "played.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  ExpectBothFormsVerify(path, lilypond, museScore);
  const ReadableRequest readable = ReadableBeats();
  const ConversionSettings settings;

  // Without ties a note ends with its bar, and after the break the bars
  // begin again: E-4 of the second play ends at line 38, not 32.
  ConversionSettings untied;
  untied.TieNotes = false;
  const SongConversion cut = ConvertSong(path, untied, {}, "", true, readable);
  EXPECT_TRUE(VerifySong(path, untied, {}, cut, lilypond, std::nullopt).Passed);

  // Played at one tempo throughout, the score ends too soon.
  const SongConversion conversion =
      ConvertSong(path, settings, {}, "", true, readable);
  std::string score = conversion.Score;
  const std::string slower = " \\tempo 4 = 90";
  ASSERT_NE(std::string::npos, score.find(slower)) << score;
  score.erase(score.find(slower), slower.size());
  const std::string altered = (dir.Path() / "altered.ly").string();
  test::WriteFile(altered, score);
  ASSERT_TRUE(Engrave(lilypond, altered, true, std::nullopt).Succeeded);
  EXPECT_THAT(VerifySong(path, settings, {}, conversion, lilypond,
                         (dir.Path() / "altered.midi").string())
                  .Problems,
              ElementsAre("LilyPond's MIDI reaches the song's end after 5.5 s, "
                          "the song after 6.9 s"));
}

// Three lines to a beat for a pattern of 12 lines: its bar is written in
// triplet eighths, the beat keeps its tempo, and both players play it as
// the song does.
TEST(Verify, LinesPerBeatChangeTheLinesNoteValue) {
  const std::string lilypond = LilyPondOrSkip();
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  test::PlayedSong song;
  song.Tempo = 120;
  const FixtureTrack beats{{{0, {"C-4"}}, {4, {"E-4"}}, {8, {"G-4"}}}};
  song.Patterns = {{16, {beats}},
                   {12,
                    {FixtureTrack{{{0, {"C-4"}},
                                   {1, {"D-4"}},
                                   {2, {"E-4"}},
                                   {3, {"F-4"}},
                                   {5, {"G-4"}},
                                   {6, {"A-4"}},
                                   {9, {"B-4"}},
                                   {11, {"C-5"}}}}}},
                   {16, {beats}}};
  song.Effects = {{}, {{0, 0, "ZL", "03"}}, {{0, 0, "ZL", "04"}}};
  song.Sequence = {0, 1, 2};
  TempDir dir;
  const std::string path = (dir.Path() / "triplets.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  ExpectBothFormsVerify(
      path, lilypond, museScore,
      {"\\tuplet 3/2 { c'8 d' e' }", "<actual-notes>3</actual-notes>"});
  const SongConversion conversion =
      ConvertSong(path, {}, {}, "", true, ReadableBeats());
  EXPECT_EQ(std::string::npos, conversion.Score.find("\\tempo 4 = 90"))
      << conversion.Score;

  // A line value the user chose holds: the beat's tempo shows the change.
  ReadableRequest chosen = ReadableBeats();
  chosen.UserLineValue = true;
  const SongConversion kept = ConvertSong(path, {}, {}, "", true, chosen);
  EXPECT_NE(std::string::npos, kept.Score.find("\\tempo 4 = 90"));
  EXPECT_EQ(std::string::npos, kept.Score.find("\\tuplet"));
  EXPECT_TRUE(VerifySong(path, {}, {}, kept, lilypond, std::nullopt).Passed);
}

// Notes the delay column holds back by a quarter, a half or a third of a
// line start there in the score, on a finer grid (64ths, or triplets), on
// a pitched staff with or without ties and on a kit's; both players play
// them there. A score that plays them on their lines does not verify.
TEST(Verify, DelayedNotesStartWhereTheSongPlaysThem) {
  const std::string lilypond = LilyPondOrSkip();
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  struct Case {
    const char* name;
    std::vector<std::string> delays;  // of the notes at lines 4, 6 and 8
    std::vector<std::string> holds;   // LilyPond's text, MusicXML's
  };
  const Case cases[] = {
      {"quarters and a half",
       {"40", "80", "C0"},
       {"c'4~c'64 e'8~e'64", "<divisions>16</divisions>"}},
      {"thirds",
       {"55", "AB", "55"},
       {"\\tuplet 3/2", "<actual-notes>3</actual-notes>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto song = [&c](bool delayed) {
      const auto cell = [&](const char* note, size_t at) {
        return std::string(note) + (delayed ? " .. " + c.delays[at] : "");
      };
      test::PlayedSong played;
      played.Tempo = 120;
      played.Patterns = {
          {16,
           {FixtureTrack{{{0, {"C-4"}},
                          {4, {cell("E-4", 0)}},
                          {6, {cell("G-4", 1)}},
                          {8, {cell("C-5", 2)}},
                          {12, {"OFF"}}}},
            FixtureTrack{
                {{0, {"C-3"}}, {4, {cell("D-3", 1)}}, {8, {"C-3"}}}}}}};
      played.Sequence = {0};
      return test::MakePlayedSong(played);
    };
    TempDir dir;
    const std::string path = (dir.Path() / "delays.xrns").string();
    WriteSong(path, song(true));
    ExpectBothFormsVerify(path, lilypond, museScore, c.holds);
    ReadableRequest kit = ReadableBeats();
    kit.ForceDrums = {2};
    const SongConversion drums = ConvertSong(path, {}, {}, "", true, kit);
    EXPECT_TRUE(VerifySong(path, {}, {}, drums, lilypond, std::nullopt).Passed);
    EXPECT_EQ(drums.Statistics.NotesRounded, 0);
    // Without ties each row's notes last to the next row.
    ConversionSettings untied;
    untied.TieNotes = false;
    const SongConversion cut =
        ConvertSong(path, untied, {}, "", true, ReadableBeats());
    EXPECT_TRUE(
        VerifySong(path, untied, {}, cut, lilypond, std::nullopt).Passed);
    EXPECT_EQ(cut.Statistics.NotesRounded, 0);
    EXPECT_NE(std::string::npos, cut.Score.find(c.holds[0])) << cut.Score;

    // The same notes on their lines, heard against the song.
    const std::string onLines = (dir.Path() / "lines.xrns").string();
    WriteSong(onLines, song(false));
    const std::string score = (dir.Path() / "lines.ly").string();
    ConvertSong(onLines, {}, {}, score, true, ReadableBeats());
    ASSERT_TRUE(Engrave(lilypond, score, true, std::nullopt).Succeeded);
    const SongConversion conversion =
        ConvertSong(path, {}, {}, "", true, ReadableBeats());
    EXPECT_FALSE(VerifySong(path, {}, {}, conversion, lilypond,
                            (dir.Path() / "lines.midi").string())
                     .Passed);
  }
}

// A break that cuts a bar within a beat: a drum hit there stops at the bar
// line, never tied over it, and the beats of the bars after it count from
// their bar lines, in the score and in verification alike; both sound a
// hit delayed past the song's last line on that line.
TEST(Verify, AKitCountsItsBeatsFromTheBarLineABreakMoved) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  test::PlayedSong song;
  song.Tempo = 120;
  song.Patterns = {{16, {FixtureTrack{{{0, {"C-3"}}, {4, {"D-3"}}}}}},
                   {16,
                    {FixtureTrack{{{1, {"D-3"}},
                                   {2, {"C-3"}},
                                   {5, {"D-3"}},
                                   {9, {"D-3"}},
                                   {15, {"D-3 .. FF"}}}}}}};
  // The first pattern ends after line 5, in its second beat; the last hit
  // is delayed to the song's end, and sounds on its own line instead.
  song.Effects = {{{1, 5, "ZB", "00"}}, {}};
  song.Sequence = {0, 1};
  TempDir dir;
  const std::string path = (dir.Path() / "kit-break.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  ReadableRequest kit = ReadableBeats();
  kit.ForceDrums = {1};
  const SongConversion drums = ConvertSong(path, {}, {}, "", true, kit);
  EXPECT_NE(std::string::npos,
            drums.Score.find("<< { r4 sn8 } \\\\ { bd4 r8 } >> |"))
      << drums.Score;
  EXPECT_NE(std::string::npos,
            drums.Score.find("<< { r16 sn8. r16 sn8. r16 sn8. r sn16 }"))
      << drums.Score;
  const VerifyResult result =
      VerifySong(path, {}, {}, drums, lilypond, std::nullopt);
  EXPECT_TRUE(result.Passed) << ::testing::PrintToString(result.Problems);
}

// A pattern played three times is written once between repeat signs, and
// both players play it three times: the song's notes all sound, in
// place. A score that plays it twice misses the third play.
TEST(Verify, HearsEveryPlayOfARepeat) {
  const std::string lilypond = LilyPondOrSkip();
  const std::string museScore = FindProgramOnPath(kMuseScore).value_or("");
  if (lilypond.empty() || museScore.empty())
    GTEST_SKIP() << "LilyPond or MuseScore is not installed";
  test::PlayedSong song;
  song.Tempo = 120;
  // Note columns that overlap stand in two voices of the staff.
  song.Patterns = {
      {16,
       {FixtureTrack{{{0, {"C-4", "G-4"}},
                      {2, {"---", "OFF"}},
                      {4, {"---", "---", "E-4"}},
                      {8, {"OFF", "---", "OFF"}}}},
        FixtureTrack{{{0, {"C-3"}}, {8, {"D-3"}}}}}},
      {16, {FixtureTrack{{{0, {"D-4"}}}}, FixtureTrack{{{0, {"G-2"}}}}}}};
  song.Sequence = {1, 0, 0, 0, 1};
  TempDir dir;
  const std::string path = (dir.Path() / "repeats.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  ExpectBothFormsVerify(path, lilypond, museScore,
                        {"\\repeat volta 3 {", "times=\"3\""});
  const ReadableRequest readable = ReadableBeats();
  const ConversionSettings settings;

  const SongConversion conversion =
      ConvertSong(path, settings, {}, "", true, readable);
  std::string score = conversion.Score;
  const std::string thrice = "\\repeat volta 3";
  for (size_t at = score.find(thrice); at != std::string::npos;
       at = score.find(thrice, at))
    score.replace(at, thrice.size(), "\\repeat volta 2");
  const std::string altered = (dir.Path() / "altered.ly").string();
  test::WriteFile(altered, score);
  ASSERT_TRUE(Engrave(lilypond, altered, true, std::nullopt).Succeeded);
  EXPECT_FALSE(VerifySong(path, settings, {}, conversion, lilypond,
                          (dir.Path() / "altered.midi").string())
                   .Passed);
}

TEST(Verify, KnowsWhereLilyPondPutsTheFirstNote) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  const std::vector<std::string> firstCells = {"C-4", "G-4", "B-2", "F-7",
                                               "C-9", "F#4", "C#4", "A#3"};
  std::vector<FixtureTrack> tracks;
  for (const std::string& cell : firstCells) tracks.push_back({{{0, {cell}}}});
  TempDir dir;
  WriteSong(dir.Path() / "starts.xrns", MakeSongDocument({{4, tracks}}, {0}));
  for (const bool sharps : {true, false}) {
    ConversionSettings settings;
    settings.SharpAccidentals = sharps;
    TrackSettings staves;
    for (int track = 1; track <= 8; ++track)
      staves[track].OctaveShift = track % 7 - 3;
    ConvertSong((dir.Path() / "starts.xrns").string(), settings, staves,
                (dir.Path() / "starts.ly").string(), false);
    ASSERT_TRUE(Engrave(lilypond, (dir.Path() / "starts.ly").string(), true,
                        std::nullopt)
                    .Succeeded);
    const auto midi = ReadMidiTracks((dir.Path() / "starts.midi").string());
    ASSERT_EQ(firstCells.size() + 1, midi.size());
    for (size_t i = 0; i < firstCells.size(); ++i) {
      const int track = static_cast<int>(i) + 1;
      ASSERT_FALSE(midi[i + 1].empty());
      EXPECT_EQ(midi[i + 1].front().Key,
                FirstMidiKey(firstCells[i], staves[track].OctaveShift, sharps))
          << firstCells[i] << (sharps ? " sharps" : " flats");
    }
  }
}

// LilyPond's MIDI of a readable score plays each note at the velocity of
// its level, in every play of a repeat, and not at the marks it prints (a
// plain ppp or f would play all of them at one of LilyPond's own levels).
TEST(ReadableMidi, PlaysEachNoteAtItsLevel) {
  const std::string lilypond = LilyPondOrSkip();
  if (lilypond.empty()) GTEST_SKIP() << "LilyPond is not installed";
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4 10"}},
                                   {4, {"E-4 80"}},
                                   {8, {"G-4 10"}},
                                   {12, {"C-5 0C"}}}}}}};
  song.Sequence = {0, 0};
  TempDir dir;
  const std::string path = (dir.Path() / "levels.xrns").string();
  WriteSong(path, test::MakePlayedSong(song));
  const std::string score = (dir.Path() / "levels.ly").string();
  ConvertSong(path, {}, {}, score, false, ReadableBeats());
  const std::string text = test::ReadFile(score);
  ASSERT_NE(std::string::npos, text.find("\\repeat volta 2")) << text;
  ASSERT_TRUE(Engrave(lilypond, score, true, std::nullopt).Succeeded);
  const auto midi = ReadMidiTracks((dir.Path() / "levels.midi").string());
  ASSERT_EQ(2u, midi.size());
  std::vector<std::pair<int, int>> played;
  for (const MidiNote& note : midi[1])
    played.emplace_back(note.Key, note.Velocity);
  const int soft = music::VelocityOfVolume(0x10);
  const int softer = music::VelocityOfVolume(0x0C);
  EXPECT_EQ(16, soft);
  EXPECT_THAT(played, ElementsAre(std::pair{60, soft}, std::pair{64, 127},
                                  std::pair{67, soft}, std::pair{72, softer},
                                  std::pair{60, soft}, std::pair{64, 127},
                                  std::pair{67, soft}, std::pair{72, softer}));
}

}  // namespace
}  // namespace morvel
