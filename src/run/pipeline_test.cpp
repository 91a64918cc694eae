#include "run/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/song_document_error.h"
#include "run/opening_bars.h"
#include "support/lilypond.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixtureTrack;

// Scores compared as whole texts need one fixed date, since the date heads a default LilyPond
// score.
const ScoreDate kDate{2026, "12/16/26"};

// One conversion with the text it wrote. Opened counts the calls of the target's Open and is
// filled by Convert alone; ConvertAs leaves it at 0.
struct Converted {
  ConversionResult Result;
  std::string Score;
  int Opened = 0;
};

// Goes on with the opened run's choices without looking at its Problem, so settings given here
// must be ones OpenRun accepts.
Converted Convert(const std::string& document,
                  const ConversionSettings& settings = {},
                  const TrackSettings& tracks = {},
                  const ReadableRequest& readable = {}) {
  Converted converted;
  std::ostringstream out;
  // The target holds references to two locals, which is sound because it is used only during the
  // call below. That call's result is assigned to Result alone, so the count made meanwhile stays.
  const ScoreTarget target{"memory", [&]() -> std::ostream& {
                             ++converted.Opened;
                             return out;
                           }};
  converted.Result = ConvertDocument(
      document, OpenRun(settings, tracks, readable).Choices, kDate, target);
  converted.Score = out.str();
  return converted;
}

TEST(OpenRun, RefusesBarsWithoutALineAndBuildsTheKeyText) {
  ConversionSettings settings;
  settings.KeyName = "Fis";
  settings.MajorMode = false;
  OpenedRun opened = OpenRun(settings, {});
  EXPECT_EQ("", opened.Problem);
  EXPECT_EQ("fis \\minor", opened.Choices.Settings.KeySignatureText);

  // A bar of 2/16 lasts half as long as a line of 1/4, so it would hold half a pattern line: 2/16
  // divided by 1/4 is 0.5.
  settings.TimeSignatureNumerator = 2;
  settings.TimeSignatureDenominator = 16;
  settings.LineNoteValue = 4;
  opened = OpenRun(settings, {});
  EXPECT_EQ(
      "A time signature of 2/16 with one pattern line as 1/4 gives less than "
      "one pattern line per bar.\nChoose a shorter line value or a longer bar.",
      opened.Problem);
}

TEST(ConvertDocument, FindsTheVoicesAndWritesTheScoreOnce) {
  const std::string document =
      test::MakeSongDocument({{16,
                               {FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{},
                                FixtureTrack{{{4, {"E-4"}}}}}}},
                             {0});
  TrackSettings tracks;
  tracks[2].Used = false;
  const Converted converted = Convert(document, {}, tracks);
  EXPECT_TRUE(converted.Result.HasScore);
  EXPECT_EQ(1, converted.Opened);
  EXPECT_EQ(3, converted.Result.Model.UsedTrackCount);
  EXPECT_EQ((std::vector<VoiceModel>{{1, ""}, {3, ""}}),
            converted.Result.Model.Voices);
  EXPECT_EQ((std::vector<TimedEvent>{{"OFF", 4, {}}, {"E-4", 12, {}}}),
            VoiceEvents(converted.Result.Model, {3, ""}));
  EXPECT_EQ(2, converted.Result.Statistics.Voices);
  EXPECT_EQ(1, converted.Result.Statistics.Bars);
  EXPECT_NE(std::string::npos, converted.Score.find("\\new Staff \\StimmeC"));
  EXPECT_EQ(0u, converted.Result.Message.find("Conversion finished!"));
}

TEST(ConvertDocument, ASongWithoutNotesNeverOpensTheTarget) {
  // A song without notes is an ordinary result and no error: nothing is thrown, and the message
  // says why there is no score.
  for (const std::string& document :
       {std::string(), test::MakeSongDocument({{16, {FixtureTrack{}}}}, {0})}) {
    const Converted converted = Convert(document);
    EXPECT_FALSE(converted.Result.HasScore);
    EXPECT_EQ(0, converted.Opened);
    EXPECT_EQ("No notes to convert!", converted.Result.Message);
  }
}

// Work alongside the score sees the conversion as planned; its failure
// reaches the caller once the score is written.
TEST(ConvertDocument, RunsWorkAlongsideTheScoreAndReportsItsFailure) {
  const std::string document =
      test::MakeSongDocument({{16, {FixtureTrack{{{0, {"C-4"}}}}}}}, {0});
  ReadableRequest readable;
  readable.Enabled = true;
  const RunChoices choices = OpenRun({}, {}, readable).Choices;
  for (const bool fails : {false, true}) {
    std::ostringstream out;
    size_t voicesSeen = 0;
    const AlongsideWork alongside = [&](const SongReading& model,
                                        const ConversionSettings&,
                                        const ReadablePlan& plan) {
      voicesSeen = plan.Voices.size() + model.Voices.size();
      if (fails) throw std::runtime_error("cannot write the part");
    };
    const auto convert = [&] {
      return ConvertDocument(
          document, choices, kDate,
          {"memory", [&out]() -> std::ostream& { return out; }}, {}, alongside);
    };
    if (fails) {
      EXPECT_THROW(
          {
            try {
              convert();
            } catch (const std::runtime_error& error) {
              EXPECT_STREQ("cannot write the part", error.what());
              throw;
            }
          },
          std::runtime_error);
    } else {
      EXPECT_TRUE(convert().HasScore);
    }
    EXPECT_EQ(2u, voicesSeen);
    EXPECT_NE(std::string::npos, out.str().find("\\bar \"|.\""));
  }
}

// A readable conversion reads the song on several threads; an error still
// reaches the caller, naming the line.
TEST(ConvertDocument, ErrorsNameTheRowsDocumentLineCountedFromOne) {
  const std::string good =
      test::MakeSongDocument({{16,
                               {FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}}},
                                FixtureTrack{{{4, {"G-4"}}, {8, {"B-4"}}}}}}},
                             {0});
  // Both tracks have a row 8; this finds the one that comes first in the document.
  const size_t at = good.find("<Line index=\"8\"");
  // The document line of the row, as an editor numbers it.
  const int64_t line = 1 + std::count(good.begin(), good.begin() + at, '\n');
  ReadableRequest readable;
  readable.Enabled = true;
  for (const ReadableRequest& request : {ReadableRequest{}, readable}) {
    // A number with text after it and a negative number must both be refused, in the default and
    // in the readable form.
    for (const char* index : {"8x", "-7"}) {
      std::string document = good;
      // The 15 characters replaced are exactly <Line index="8". The new text holds no line break,
      // so the line number counted above stays right.
      document.replace(at, 15, std::string("<Line index=\"") + index + "\"");
      try {
        Convert(document, {}, {}, request);
        ADD_FAILURE() << index << " accepted";
      } catch (const SongDocumentError& error) {
        EXPECT_EQ(line, error.Line()) << error.what();
        EXPECT_NE(std::string::npos,
                  std::string(error.what())
                      .find("malformed song document, line " +
                            std::to_string(line) + ": "))
            << error.what();
      }
    }
  }
}

TEST(ConvertDocument, BeatRhythmAloneKeepsTheDefaultScoresPitches) {
  const std::string document = test::MakeSongDocument(
      {{16, {FixtureTrack{{{0, {"C-4"}}, {1, {"D-4"}}, {8, {"E-4"}}}}}}}, {0});
  RunChoices choices = OpenRun({}, {}).Choices;
  // Set after OpenRun, with Enabled still off: the beat rhythm is asked for without the rest of
  // the readable form.
  choices.Readable.BeatRhythm = true;
  std::ostringstream out;
  ConvertDocument(document, choices, kDate,
                  {"memory", [&out]() -> std::ostream& { return out; }});
  EXPECT_NE(std::string::npos, out.str().find("   c16 d8.~d4 e2 |\n"))
      << out.str();
  EXPECT_NE(std::string::npos, out.str().find("\\relative c'"));
}

// A readable score asked for or not, of a song titled "song".
ReadableRequest RequestAs(bool readable) {
  ReadableRequest request;
  request.Enabled = readable;
  request.FileTitle = "song";
  return request;
}

// The full conversion of `document` with `readable` asked or not.
Converted ConvertAs(const std::string& document, bool readable) {
  // Uses the request from RequestAs, as the tests do for the choices they give OpeningBarsScore. A
  // different title or form on one side would make the texts differ.
  Converted converted;
  std::ostringstream out;
  converted.Result = ConvertDocument(
      document, OpenRun({}, {}, RequestAs(readable)).Choices, kDate,
      {"memory", [&out]() -> std::ostream& { return out; }});
  converted.Score = out.str();
  return converted;
}

// A staff's octave brackets are planned from all its bars, up to a length
// no song is played for: past it the staff keeps its clef and takes none,
// so that the plan holds nothing for each bar of a generated song.
TEST(ConvertDocument, AStaffLongerThanAnySongTakesNoOctaveBrackets) {
  test::PlayedSong song;
  // A bar of a high melody that leaves the treble staff by far.
  song.Patterns = {{16, {FixtureTrack{{{0, {"C-8"}}, {4, {"E-8"}}}}}}};
  for (const int entries : {8, 4200}) {
    SCOPED_TRACE(entries);
    song.Sequence.assign(static_cast<size_t>(entries), 0);
    const Converted converted = ConvertAs(test::MakePlayedSong(song), true);
    EXPECT_EQ(entries == 8,
              converted.Score.find("\\ottava #") != std::string::npos);
  }
}

// A track the song turns off is silent in a readable score, as the song
// plays it, unless the user asks to hear it.
TEST(ConvertDocument, AReadableScoreHearsTracksTurnedOffOnlyWhenAsked) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4"}}}},
                     FixtureTrack{{{0, {"E-2"}}, {8, {"G-2"}}}}}}};
  song.Sequence = {0};
  std::string document = test::MakePlayedSong(song);
  // Must match the song builder's layout to the space. The assertion stops the test if that layout
  // changes, before the replacement would use a position that was not found.
  const std::string active = "<Name>T2</Name>\n      <State>Active</State>";
  ASSERT_NE(std::string::npos, document.find(active));
  document.replace(document.find(active), active.size(),
                   "<Name>T2</Name>\n      <State>Off</State>");
  for (const bool hear : {false, true}) {
    ReadableRequest request = RequestAs(true);
    request.InactiveTracks = hear;
    std::ostringstream out;
    ConvertDocument(document, OpenRun({}, {}, request).Choices, kDate,
                    {"memory", [&out]() -> std::ostream& { return out; }});
    EXPECT_EQ(hear, out.str().find("\\StimmeB") != std::string::npos)
        << out.str();
  }
}

// The scores of `document`: default and readable, as LilyPond and MusicXML,
// with the statistics message of each.
std::vector<std::string> EveryScore(const std::string& document) {
  std::vector<std::string> scores;
  for (const bool readable : {false, true})
    for (const ScoreFormat format :
         {ScoreFormat::LilyPond, ScoreFormat::MusicXml}) {
      RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
      choices.Format = format;
      std::ostringstream out;
      const ConversionResult result = ConvertDocument(
          document, choices, kDate,
          {"memory", [&out]() -> std::ostream& { return out; }});
      scores.push_back(result.Message + "\n" + out.str());
    }
  return scores;
}

// Old documents write a pattern's empty track as one tag: the tracks after
// it keep their numbers, so each note stays on its own track's staff in
// every score, as with the track written out.
TEST(ConvertDocument, ReadsAnEmptyTrackWrittenAsOneTagAsATrack) {
  test::PlayedSong song;
  song.Patterns = {
      {16,
       {FixtureTrack{{{0, {"C-4"}}, {4, {"C-4"}}, {8, {"C-4"}}}},
        FixtureTrack{{{0, {"E-4"}}, {8, {"G-4"}}}}, FixtureTrack{}}},
      {16, {FixtureTrack{}, FixtureTrack{{{0, {"A-4"}}, {8, {"C-5"}}}}}},
      {16, {FixtureTrack{}, FixtureTrack{}, FixtureTrack{{{0, {"C-3"}}}}}}};
  song.Sequence = {0, 1, 2};
  std::string written = test::MakePlayedSong(song);
  for (const auto& [from, to] :
       {std::pair{"<Name>T1</Name>", "<Name>Drums</Name>"},
        std::pair{"<Name>T2</Name>", "<Name>Synth</Name>"},
        std::pair{"<Name>T3</Name>", "<Name>Bass</Name>"}})
    written.replace(written.find(from), std::string_view(from).size(), to);
  const std::vector<std::string> expected = EveryScore(written);
  const std::string master =
      "<PatternMasterTrack type=\"PatternMasterTrack\">\n            "
      "<Lines>\n            </Lines>\n          </PatternMasterTrack>";
  for (const char* const tag :
       {"<PatternTrack type=\"PatternTrack\"/>",
        "<PatternTrack type=\"PatternTrack\" />", "<PatternTrack/>"}) {
    SCOPED_TRACE(tag);
    std::string oneTag = test::EmptyTracksAsOneTag(written, tag);
    ASSERT_NE(oneTag, written);
    for (size_t at = 0; (at = oneTag.find(master, at)) != std::string::npos;)
      oneTag.replace(at, master.size(),
                     "<PatternMasterTrack type=\"PatternMasterTrack\"/>");
    const std::vector<std::string> scores = EveryScore(oneTag);
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(expected[i], scores[i]) << "score " << i;
  }
}

// Lines may end in CR alone: the sequence's muted slots, sections, pattern
// names and the note columns' volumes and delays are read as with LF.
TEST(ConvertDocument, ReadsADocumentWithCarriageReturnLineEnds) {
  test::PlayedSong song;
  const test::FixturePattern verse{
      16,
      {FixtureTrack{{{0, {"C-4 20"}}, {8, {"E-4 .. 80"}}}},
       FixtureTrack{{{0, {"C-3"}}, {4, {"G-3"}}}}}};
  song.Patterns = {verse, verse};
  song.Sequence = {0, 1, 0, 1};
  song.Muted = {{}, {}, {1}, {}};
  song.Sections = {"Verse", std::nullopt, "Again"};
  std::string lf = test::MakePlayedSong(song);
  // The second pattern is a clone of the first, named apart.
  size_t named = 0;
  for (const char* const name : {"A", "B"}) {
    named = lf.find("</NumberOfLines>\n", named) + 17;
    lf.insert(named, std::string("        <Name>") + name + "</Name>\n");
  }
  const Converted fromLf = ConvertAs(lf, true);
  ASSERT_NE(std::string::npos, fromLf.Score.find("\\repeat volta"))
      << fromLf.Score;
  ASSERT_NE(std::string::npos, fromLf.Score.find("Again")) << fromLf.Score;
  const std::vector<std::string> expected = EveryScore(lf);
  for (const std::string_view lineEnd : {"\r", "\r\n"}) {
    std::string other;
    for (const char c : lf)
      if (c == '\n')
        other += lineEnd;
      else
        other += c;
    EXPECT_EQ(expected, EveryScore(other)) << lineEnd.size();
  }
}

// A two-column track whose second column the song switches off, and a
// silent instrument "00" (no sample, plugin or MIDI output) that every
// note names.
std::string SongWithColumnOff(bool silentInstrument) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4"}},
                                   {4, {"", "E-4"}},
                                   {8, {"D-4"}},
                                   {12, {"", "F-4"}}}}}}};
  song.Sequence = {0};
  std::string document = test::MakePlayedSong(song);
  const std::string state = "<Name>T1</Name>\n      <State>Active</State>\n";
  document.insert(document.find(state) + state.size(),
                  "      <NoteColumnStates>\n"
                  "        <NoteColumnState>Active</NoteColumnState>\n"
                  "        <NoteColumnState>Off</NoteColumnState>\n"
                  "      </NoteColumnStates>\n");
  if (silentInstrument) {
    const std::string global = "  </GlobalSongData>\n";
    document.insert(document.find(global) + global.size(),
                    "  <Instruments>\n    <Instrument>\n"
                    "      <Name>Empty</Name>\n"
                    "      <SampleGenerator>\n      </SampleGenerator>\n"
                    "      <PluginGenerator>\n      </PluginGenerator>\n"
                    "      <MidiGenerator>\n        <Channel>0</Channel>\n"
                    "      </MidiGenerator>\n"
                    "    </Instrument>\n  </Instruments>\n");
  }
  return document;
}

// Notes of a column switched off never sound, so a readable score leaves
// them out, and counts them, unless the user asks to hear them; notes of
// an instrument that cannot sound stay, and the instrument is named.
TEST(ConvertDocument, AReadableScoreLeavesOutColumnsSwitchedOff) {
  struct Case {
    const char* Name;
    bool OffColumns;
    bool SilentInstrument;
    int64_t Notes;
    UnheardNotes Unheard;
  };
  const Case cases[] = {
      {"columns off are left out", false, false, 2, {2, {}}},
      {"--off-columns brings them back", true, false, 4, {0, {}}},
      {"a silent instrument's notes stay",
       true,
       true,
       4,
       {0, {{"00", "Empty", 4}}}},
      {"a silent instrument counts only the notes heard",
       false,
       true,
       2,
       {2, {{"00", "Empty", 2}}}},
  };
  for (const Case& c : cases) {
    ReadableRequest request = RequestAs(true);
    request.OffColumns = c.OffColumns;
    const Converted converted =
        Convert(SongWithColumnOff(c.SilentInstrument), {}, {}, request);
    EXPECT_EQ(c.Notes, NoteCount(converted.Result.Statistics)) << c.Name;
    EXPECT_EQ(c.Unheard, converted.Result.Unheard) << c.Name;
    EXPECT_EQ(UnheardLines(c.Unheard).size(),
              std::count_if(converted.Result.Notes.begin(),
                            converted.Result.Notes.end(),
                            [](const std::string& note) {
                              return note.find("Renoise") != std::string::npos;
                            }))
        << c.Name;
  }
  // The default score is the song as written.
  const Converted written = Convert(SongWithColumnOff(true));
  EXPECT_EQ(4, NoteCount(written.Result.Statistics));
  EXPECT_EQ(UnheardNotes{}, written.Result.Unheard);
}

TEST(UnheardLines, SayWhatWasLeftOutAndWhatCannotSound) {
  EXPECT_EQ(std::vector<std::string>{}, UnheardLines(UnheardNotes{}));
  EXPECT_EQ(
      (std::vector<std::string>{
          "1 note of note columns the song switches off left out, as "
          "Renoise never plays them",
          "instrument 05 \"Pad\" has no sample, plugin or MIDI output: the "
          "score keeps its 6144 notes, though Renoise sounds none",
          "instrument 0A has no sample, plugin or MIDI output: the score "
          "keeps its 1 note, though Renoise sounds none"}),
      UnheardLines({1, {{"05", "Pad", 6144}, {"0A", "", 1}}}));
}

// A song of `count` tracks, each with a note of its own; `from`: the first
// track that has one.
std::string TracksSong(int count, int from = 1) {
  std::vector<FixtureTrack> tracks(static_cast<size_t>(count));
  for (int track = from; track <= count; ++track)
    tracks[static_cast<size_t>(track - 1)].Rows.push_back({track - 1, {"C-4"}});
  return test::MakeSongDocument({{32, tracks}}, {0});
}

// Count of `what` in `text`.
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++count;
  return count;
}

// Scores from the music model take every track; the default score keeps to
// the first 16 and says which it left out, and without a note among those
// it has none to write.
TEST(ConvertDocument, TakesTracksAfterTheSixteenthInEveryScoreButTheDefault) {
  struct Case {
    const char* name;
    std::string document;
    bool readable;
    ScoreFormat format;
    std::vector<int> voices;  // the tracks the score takes
    std::string staff;  // what each voice, staff or part of the score opens
    size_t staves;
    std::vector<std::string> notes;
  };
  std::vector<int> first16, all20;
  for (int track = 1; track <= 20; ++track)
    (track <= 16 ? first16 : all20).push_back(track);
  all20.insert(all20.begin(), first16.begin(), first16.end());
  const std::string twenty = TracksSong(20), late = TracksSong(18, 18);
  const std::string leftOut =
      "tracks 17 to 20 left out: the score takes tracks 1 to 16 (--readable "
      "or MusicXML take every track)";
  std::vector<int> first18 = first16;
  first18.insert(first18.end(), {17, 18});
  const Case cases[] = {
      {"default",
       twenty,
       false,
       ScoreFormat::LilyPond,
       first16,
       " = \\relative",
       16,
       {leftOut}},
      {"readable",
       twenty,
       true,
       ScoreFormat::LilyPond,
       all20,
       "    \\new Staff \\with",
       20,
       {}},
      {"MusicXML",
       twenty,
       false,
       ScoreFormat::MusicXml,
       all20,
       "<score-part ",
       20,
       {}},
      {"readable MusicXML",
       twenty,
       true,
       ScoreFormat::MusicXml,
       all20,
       "<score-part ",
       20,
       {}},
      {"default, notes after the 16th only",
       late,
       false,
       ScoreFormat::LilyPond,
       {},
       "",
       0,
       {"track 18 left out: the score takes "
        "tracks 1 to 16 (--readable or MusicXML take every track)"}},
      {"readable, notes after the 16th only",
       late,
       true,
       ScoreFormat::LilyPond,
       first18,
       "    \\new Staff \\with",
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunChoices choices = OpenRun({}, {}, RequestAs(c.readable)).Choices;
    choices.Format = c.format;
    std::ostringstream out;
    const ConversionResult result =
        ConvertDocument(c.document, choices, kDate,
                        {"memory", [&out]() -> std::ostream& { return out; }});
    std::vector<int> voices;
    for (const VoiceModel& voice : result.Model.Voices)
      voices.push_back(voice.Track);
    EXPECT_EQ(c.voices, voices);
    EXPECT_EQ(c.notes, result.Notes);
    EXPECT_EQ(!c.voices.empty(), result.HasScore);
    if (c.voices.empty()) {
      EXPECT_EQ("No notes to convert!", result.Message);
      continue;
    }
    EXPECT_EQ(c.staves, Occurrences(out.str(), c.staff)) << out.str();
  }
}

// The window's "Also write MusicXML": both scores of one call, each as its
// own call would write it.
// The MusicXML beside a default score takes every track as well.
TEST(ConvertDocumentWithSecond, WritesBothScoresAsTheSingleCallsDo) {
  for (const std::string& document :
       {test::MakeSongDocument(
            {{16, {FixtureTrack{{{0, {"C-4"}}, {6, {"E-4", "G-4"}}}}}}}, {0}),
        TracksSong(20)})
    for (const bool readable : {false, true}) {
      SCOPED_TRACE(readable ? "readable" : "default");
      const RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
      RunChoices musicXml = choices;
      musicXml.Format = ScoreFormat::MusicXml;
      std::ostringstream first, second, lilyPondAlone, musicXmlAlone;
      const ConversionResult both = ConvertDocumentWithSecond(
          document, choices, kDate,
          {"first", [&]() -> std::ostream& { return first; }},
          {ScoreFormat::MusicXml,
           {"second", [&]() -> std::ostream& { return second; }}});
      const ConversionResult alone = ConvertDocument(
          document, choices, kDate,
          {"alone", [&]() -> std::ostream& { return lilyPondAlone; }});
      ConvertDocument(
          document, musicXml, kDate,
          {"alone", [&]() -> std::ostream& { return musicXmlAlone; }});
      EXPECT_EQ(lilyPondAlone.str(), first.str());
      EXPECT_EQ(musicXmlAlone.str(), second.str());
      EXPECT_NE(std::string::npos, second.str().find("<score-partwise"));
      EXPECT_EQ(alone.Message, both.Message);
    }
}

TEST(OpeningBarsScore, IsTheScoreOfTheFirstBarsAlone) {
  // Two one-bar patterns and a four-bar one with a note tied over its
  // first bar line.
  const std::vector<test::FixturePattern> patterns = {
      {16,
       {FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}}},
        FixtureTrack{{{4, {"C-3"}}}}}},
      {16, {FixtureTrack{{{0, {"G-4"}}}}, FixtureTrack{}}},
      {64,
       {FixtureTrack{{{0, {"C-5"}}, {12, {"D-5"}}, {24, {"E-5"}}}},
        FixtureTrack{{{4, {"C-3"}}}}}}};
  // The entries last 1, 1, 4, 1 and 1 bars of 16 lines, eight in all.
  const std::vector<int> sequence = {0, 1, 2, 0, 1};
  struct Case {
    int32_t Bars;
    size_t Entries;        // of the sequence the opening holds
    int LastPatternLines;  // of the four-bar pattern, cut after a bar
  };
  const Case cases[] = {{0, 1, 64}, {1, 1, 64}, {2, 2, 64},
                        {3, 3, 16}, {4, 3, 32}, {6, 3, 64},
                        {7, 4, 64}, {8, 5, 64}, {99, 5, 64}};
  for (const bool readable : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.Bars) + " bars" +
                   (readable ? ", readable" : ""));
      // Converted anew for each case, because OpeningBarsScore takes the model and cuts it.
      Converted full =
          ConvertAs(test::MakeSongDocument(patterns, sequence), readable);
      std::vector<test::FixturePattern> cutPatterns = patterns;
      cutPatterns[2].Lines = c.LastPatternLines;
      const Converted cut = ConvertAs(
          test::MakeSongDocument(
              cutPatterns,
              std::vector<int>(sequence.begin(), sequence.begin() + c.Entries)),
          readable);
      const RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
      // Only Model is moved from; Settings and Readable are members of their own and stay
      // readable. The settings are the result's, since a readable score may have replaced the
      // chosen meter.
      EXPECT_EQ(cut.Score,
                OpeningBarsScore(std::move(full.Result.Model), choices,
                                 full.Result.Settings, full.Result.Readable,
                                 kDate, c.Bars));
    }
  }
}

TEST(OpeningBarsScore, EngravesWithLilyPond) {
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  // Four staves, one pattern of sixteen bars: the opening ends inside it, a
  // note tied over the bar line where it ends (LilyPond's own cut,
  // showFirstLength, crashed on such scores).
  std::vector<FixtureTrack> tracks(4);
  for (FixtureTrack& track : tracks)
    track.Rows = {{0, {"C-4"}}, {4, {"E-3"}}, {124, {"G-4"}}, {136, {"C-4"}}};
  for (const bool readable : {false, true}) {
    SCOPED_TRACE(readable ? "readable" : "default");
    Converted full =
        ConvertAs(test::MakeSongDocument({{256, tracks}}, {0, 0}), readable);
    const RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
    test::TempDir dir;
    test::WriteFile(
        dir.Path() / "opening.ly",
        OpeningBarsScore(std::move(full.Result.Model), choices,
                         full.Result.Settings, full.Result.Readable, kDate, 8));
    const test::EngraveResult engraved =
        test::Engrave(dir.Path() / "opening.ly", dir.Path());
    EXPECT_EQ(0, engraved.ExitCode) << engraved.Log;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "opening.pdf"))
        << engraved.Log;
  }
}

TEST(OpeningBarsScore, ReachesTheFirstRowOfEveryVoice) {
  // Track 2 starts in the third entry: an opening of one bar would leave its
  // staff without a bar, not even a rest.
  const std::vector<test::FixturePattern> patterns = {
      {16, {FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{}}},
      {16, {FixtureTrack{{{0, {"E-4"}}}}, FixtureTrack{{{4, {"C-3"}}}}}}};
  for (const bool readable : {false, true}) {
    SCOPED_TRACE(readable ? "readable" : "default");
    Converted full =
        ConvertAs(test::MakeSongDocument(patterns, {0, 0, 1, 0, 1}), readable);
    // Track 2's first row lies in the third one-bar entry, so the one bar asked for must grow to
    // three and no further.
    const Converted cut =
        ConvertAs(test::MakeSongDocument(patterns, {0, 0, 1}), readable);
    const RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
    EXPECT_EQ(cut.Score, OpeningBarsScore(std::move(full.Result.Model), choices,
                                          full.Result.Settings,
                                          full.Result.Readable, kDate, 1));
  }
}

TEST(OpeningBarsScore, LeavesOutVoicesSilentThroughItsBound) {
  const std::vector<test::FixturePattern> patterns = {
      {16, {FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{}}},
      {16, {FixtureTrack{{{0, {"E-4"}}}}, FixtureTrack{{{4, {"C-3"}}}}}}};
  // Sixteen silent bars for track 2, then its first row in bar 17, one past the bound. The
  // parentheses matter: braces would make a list of the two numbers 16 and 0.
  std::vector<int> sequence(kOpeningBarsBound, 0);
  sequence.push_back(1);
  for (const bool readable : {false, true}) {
    SCOPED_TRACE(readable ? "readable" : "default");
    Converted full =
        ConvertAs(test::MakeSongDocument(patterns, sequence), readable);
    // A song of the opening alone has no track 2 at all.
    const Converted cut =
        ConvertAs(test::MakeSongDocument(patterns, {0, 0}), readable);
    const RunChoices choices = OpenRun({}, {}, RequestAs(readable)).Choices;
    // The opening keeps the two bars asked for: a voice that starts past the bound is dropped and
    // does not stretch it to sixteen.
    EXPECT_EQ(cut.Score, OpeningBarsScore(std::move(full.Result.Model), choices,
                                          full.Result.Settings,
                                          full.Result.Readable, kDate, 2));
  }
}

}  // namespace
}  // namespace morvel

namespace morvel {
namespace {

// Two bars of block chords over a bass line: C for a bar, then A minor and
// G7 for half a bar each.
std::string BlockChordSong() {
  return test::MakeSongDocument(
      {{32,
        {FixtureTrack{{{0, {"C-4", "E-4", "G-4"}},
                       {16, {"A-3", "C-4", "E-4"}},
                       {24, {"G-3", "B-3", "D-4", "F-4"}}}},
         FixtureTrack{{{0, {"C-3"}}, {16, {"A-2"}}, {24, {"G-2"}}}}}}},
      {0});
}

std::string ConvertChords(ScoreFormat format, bool chords,
                          ConversionStatistics* statistics = nullptr,
                          const std::string& song = BlockChordSong()) {
  ReadableRequest readable = RequestAs(true);
  readable.Chords = chords;
  RunChoices choices = OpenRun({}, {}, readable).Choices;
  choices.Format = format;
  std::ostringstream out;
  const ConversionResult result =
      ConvertDocument(song, choices, kDate,
                      {"memory", [&out]() -> std::ostream& { return out; }});
  if (statistics != nullptr) *statistics = result.Statistics;
  return out.str();
}

TEST(ConvertDocument, ChordsNameTheBlockChordsAboveTheLayoutScoreOnly) {
  ConversionStatistics statistics;
  const std::string score =
      ConvertChords(ScoreFormat::LilyPond, true, &statistics);
  EXPECT_EQ(3, statistics.ChordsNamed);
  EXPECT_EQ(0, statistics.NoChordSpans);
  EXPECT_NE(std::string::npos,
            score.find("chordSymbols = \\chordmode {\n   c1\n   a2:m g2:7\n}"))
      << score;
  // Chord symbols sound nothing: the MIDI's score has none.
  const size_t midi = score.rfind("\\score {");
  ASSERT_NE(std::string::npos, midi);
  EXPECT_LT(score.find("\\new ChordNames"), midi);
  EXPECT_EQ(std::string::npos, score.find("ChordNames", midi)) << score;
  EXPECT_NE(std::string::npos, score.find("\\midi", midi));

  const std::string plain = ConvertChords(ScoreFormat::LilyPond, false);
  EXPECT_EQ(std::string::npos, plain.find("ChordNames"));
  EXPECT_EQ(std::string::npos, plain.find("chordmode"));
}

// Naming holds every note of the song: one longer than 4,096 bars, as no
// song is played, gets no symbols rather than gigabytes of notes.
TEST(ConvertDocument, ASongLongerThanAnySongIsPlayedGetsNoChords) {
  const std::string longSong = test::MakeSongDocument(
      {{32,
        {FixtureTrack{{{0, {"C-4", "E-4", "G-4"}},
                       {16, {"A-3", "C-4", "E-4"}},
                       {24, {"G-3", "B-3", "D-4", "F-4"}}}},
         FixtureTrack{{{0, {"C-3"}}, {16, {"A-2"}}, {24, {"G-2"}}}}}}},
      std::vector<int>(2049, 0));
  ConversionStatistics statistics;
  const std::string score =
      ConvertChords(ScoreFormat::LilyPond, true, &statistics, longSong);
  EXPECT_EQ(0, statistics.ChordsNamed);
  EXPECT_EQ(std::string::npos, score.find("ChordNames"));
}

TEST(ConvertDocument, ChordsInMusicXmlAreHarmoniesTheSchemaTakes) {
  const std::string score = ConvertChords(ScoreFormat::MusicXml, true);
  const std::string flat = test::FlatXml(score);
  EXPECT_NE(std::string::npos,
            flat.find("<harmony><root><root-step>C</root-step></root>"
                      "<kind>major</kind></harmony>"))
      << flat;
  EXPECT_NE(std::string::npos,
            flat.find("<harmony><root><root-step>G</root-step></root>"
                      "<kind>dominant</kind></harmony>"))
      << flat;
  // G7 half a bar in: a step forward to it and back.
  EXPECT_NE(std::string::npos,
            flat.find("<forward><duration>8</duration></forward><harmony>"))
      << flat;
  size_t harmonies = 0;
  for (size_t at = flat.find("<harmony>"); at != std::string::npos;
       at = flat.find("<harmony>", at + 1))
    ++harmonies;
  EXPECT_EQ(3u, harmonies);
  if (const std::string missing = test::MissingTool({"xmllint"});
      !missing.empty())
    GTEST_SKIP() << missing;
  const test::TempDir dir;
  const std::filesystem::path file = dir.Path() / "chords.musicxml";
  std::ofstream(file) << score;
  EXPECT_EQ("", test::SchemaProblems(file));
}

// A chord struck note for note in one part, held a beat at least, is named
// exactly, its lowest note a slash bass where it is not the root, whatever
// the other parts sound; elsewhere (arpeggios, two-note voicings, stabs
// shorter than a beat) the span is named from every part's sounding notes.
TEST(ConvertDocument, StruckChordsAreNamedExactlyAndSpansFromWhatSounds) {
  using Rows = std::vector<test::FixtureRow>;
  struct Case {
    const char* name;
    std::vector<Rows> tracks;  // one bar of 16 lines, or two of 32
    int lines;
    const char* symbols;  // the chord-mode variable's body
  };
  Rows stabs, arpeggio;
  for (int line = 0; line < 16; line += 4) {
    stabs.push_back({line, {"C-4", "E-4", "G-4"}});
    stabs.push_back({line + 1, {"OFF", "OFF", "OFF"}});
    arpeggio.push_back({line, {line == 4 ? "E-4" : line == 8 ? "G-4" : "C-4"}});
  }
  const Case cases[] = {
      {"root position", {{{0, {"C-4", "E-4", "G-4"}}}}, 16, "   c1\n"},
      {"first inversion: slash bass",
       {{{0, {"E-3", "G-3", "C-4"}}}},
       16,
       "   c1/e\n"},
      {"seventh over its seventh",
       {{{0, {"F-3", "G-3", "B-3", "D-4"}}}},
       16,
       "   g1:7/f\n"},
      {"sus4 over its root",
       {{{0, {"G-3", "C-4", "D-4"}}}},
       16,
       "   g1:sus4\n"},
      {"struck C over another part's A: exactly C",
       {{{0, {"C-4", "E-4", "G-4"}}}, {{0, {"A-2"}}}},
       16,
       "   c1\n"},
      {"stabs shorter than a beat: the span, with the bass, is Am7",
       {stabs, {{0, {"A-2"}}}},
       16,
       "   a1:m7\n"},
      {"an arpeggio is named from its notes", {arpeggio}, 16, "   c1\n"},
      {"two-note voicing over a bass in another part",
       {{{0, {"E-4", "G-4"}}}, {{0, {"C-3"}}}},
       16,
       "   c1\n"},
      {"nothing sounds after the chord: no chord",
       {{{0, {"A-3", "C-4", "E-4"}}, {16, {"OFF", "OFF", "OFF"}}},
        {{0, {"A-2"}}, {16, {"OFF"}}, {28, {"C-5"}}}},
       32,
       "   a1:m\n   r1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::FixtureTrack> tracks;
    for (const Rows& rows : c.tracks)
      tracks.push_back(test::FixtureTrack{rows});
    const std::string score =
        ConvertChords(ScoreFormat::LilyPond, true, nullptr,
                      test::MakeSongDocument({{c.lines, tracks}}, {0}));
    const std::string head = "chordSymbols = \\chordmode {\n";
    const size_t start = score.find(head);
    ASSERT_NE(std::string::npos, start) << score;
    const size_t body = start + head.size();
    EXPECT_EQ(c.symbols, score.substr(body, score.find("}", body) - body));
  }
}

}  // namespace
}  // namespace morvel
