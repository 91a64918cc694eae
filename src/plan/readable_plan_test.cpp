// The readable score end to end on small songs built here: what the song
// says reaches the score, and what the user chose wins over it.
#include "plan/readable_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "music/drum_kit.h"
#include "music/drum_names.h"
#include "music/kit_piece_names.h"
#include "plan/song_tempo.h"
#include "run/pipeline.h"
#include "song/song_data.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using test::FixtureRow;
using test::FixtureTrack;
using test::SongHead;
using test::SongWithHead;

// The n-th note column (from 0) plays instrument `hex`.
void SetInstrument(std::string& document, int n, const std::string& hex) {
  size_t at = 0;
  for (int i = 0; i <= n; ++i)
    at = document.find("<Instrument>00</Instrument>", at + (i > 0));
  document.replace(at, 27, "<Instrument>" + hex + "</Instrument>");
}

std::string Readable(const std::string& document, ReadableRequest request = {},
                     ConversionSettings settings = {},
                     TrackSettings tracks = {}) {
  request.Enabled = true;
  if (request.FileTitle.empty()) request.FileTitle = "file-name";
  std::ostringstream out;
  ConvertDocument(document, OpenRun(settings, tracks, request).Choices,
                  {2026, "x"},
                  {"memory", [&out]() -> std::ostream& { return out; }});
  return out.str();
}

TEST(ReadSongData, TakesWhatStandsBeforeThePatterns) {
  SongHead head{"Rock &amp; Roll",    "By Zenon",       140, 8,
                {"Bass", "Track 02"}, {"Kick", "Piano"}};
  const SongData data = ReadSongData(SongLines(SongWithHead(head, {})));
  EXPECT_EQ("Rock & Roll", data.Name);
  EXPECT_EQ("By Zenon", data.Artist);
  EXPECT_EQ(140.0, data.BeatsPerMinute);
  EXPECT_EQ(8, data.LinesPerBeat);
  EXPECT_EQ(4, data.SignatureNumerator);
  EXPECT_EQ((std::vector<std::string>{"Bass", "Track 02"}), data.TrackNames);
  EXPECT_EQ((std::vector<std::string>{"Kick", "Piano"}), data.InstrumentNames);
  EXPECT_EQ("<a> \"b\" \xC3\xA9 &x;",
            DecodeXmlText("&lt;a&gt; &quot;b&quot; &#233; &x;"));
}

// A macro knob's name is not its instrument's: only a <Name> that is a
// child of <Instrument> names it, and an instrument may have none.
TEST(ReadSongData, TakesOnlyAnInstrumentsOwnName) {
  const std::string document =
      "<RenoiseSong doc_version=\"63\">\n"
      "  <Instruments>\n"
      "    <Instrument>\n"
      "      <GlobalProperties>\n"
      "        <Macro0>\n"
      "          <Value>50</Value>\n"
      "          <Name>Macro 1</Name>\n"
      "        </Macro0>\n"
      "      </GlobalProperties>\n"
      "    </Instrument>\n"
      "    <Instrument>\n"
      "      <GlobalProperties>\n"
      "        <Macro0>\n"
      "          <Name>Macro 1</Name>\n"
      "        </Macro0>\n"
      "      </GlobalProperties>\n"
      "      <Name>Bass</Name>\n"
      "      <SampleGenerator>\n"
      "        <Samples>\n"
      "          <Sample>\n"
      "            <Name>bass.wav</Name>\n"
      "          </Sample>\n"
      "        </Samples>\n"
      "      </SampleGenerator>\n"
      "    </Instrument>\n"
      "  </Instruments>\n"
      "</RenoiseSong>\n";
  EXPECT_EQ((std::vector<std::string>{"", "Bass"}),
            ReadSongData(SongLines(document)).InstrumentNames);
  // Found by fuzzing: an instrument left waiting for its name once took a
  // name in the tracks for its own, before any track was there to hold it.
  const std::string nameless =
      "<RenoiseSong>\n<Instruments>\n<Instrument>\n</Instrument>\n"
      "</Instruments>\n<Tracks>\n<Name>Stray</Name>\n"
      "<SequencerTrack type=\"SequencerTrack\">\n<Name>Bass</Name>\n"
      "</SequencerTrack>\n</Tracks>\n</RenoiseSong>\n";
  const SongData data = ReadSongData(SongLines(nameless));
  EXPECT_EQ(std::vector<std::string>{""}, data.InstrumentNames);
  EXPECT_EQ(std::vector<std::string>{"Bass"}, data.TrackNames);
}

// Tempos Renoise does not play are reported and replaced, never written.
TEST(SongTempo, TakesWhatRenoisePlaysAndReplacesTheRest) {
  struct Case {
    const char* written;
    std::optional<int32_t> tempo;
    bool noted;
  };
  const Case cases[] = {
      {"125", 125, false},       {"32", 32, false},   {"999", 999, false},
      {"140.6", 141, false},     {"nan", 125, true},  {"inf", 125, true},
      {"0.4", 125, true},        {"-5", 125, true},   {"1e300", 125, true},
      {"2147483649", 125, true}, {"fast", 125, true}, {"1e999", 125, true},
  };
  for (const Case& c : cases) {
    const std::string document = SongWithHead({}, {});
    std::string withTempo = document;
    const size_t at = withTempo.find("<BeatsPerMin>");
    ASSERT_NE(std::string::npos, at);
    withTempo.replace(at, withTempo.find("</BeatsPerMin>") - at,
                      std::string("<BeatsPerMin>") + c.written);
    std::vector<std::string> notes;
    const SongData song = ReadSongData(SongLines(withTempo));
    EXPECT_EQ(c.tempo, SongTempo(song, notes)) << c.written;
    EXPECT_EQ(c.noted, !notes.empty()) << c.written;
    if (c.noted) {
      EXPECT_NE(std::string::npos, notes.front().find(c.written))
          << notes.front();
    }
  }
  // A tempo that is none never reaches the score as one.
  std::string document = SongWithHead({}, {{{{0, {"C-4"}}}}});
  const size_t at = document.find("<BeatsPerMin>");
  document.replace(at, document.find("</BeatsPerMin>") - at,
                   "<BeatsPerMin>2147483649");
  EXPECT_NE(std::string::npos, Readable(document).find("\\tempo 4 = 125\n"));
}

TEST(ReadablePlan, CarriesTheSongsOwnData) {
  const FixtureTrack low{{{0, {"C-2"}}, {8, {"G-1"}}}};
  struct Case {
    const char* name;
    SongHead head;
    ReadableRequest request;
    ConversionSettings settings;
    std::vector<const char*> expected;    // texts the score holds
    std::vector<const char*> unexpected;  // texts it must not hold
  };
  ConversionSettings userLineValue;
  userLineValue.LineNoteValue = 8;
  ReadableRequest userChose;
  userChose.UserLineValue = true;
  const Case cases[] = {
      {"title, composer, tempo, names",
       {"Lift &amp; Off", "By Zenon", 125, 4, {"Bass"}, {"Saw"}},
       {},
       {},
       {"\\version \"2.24.0\"", "  title = \"Lift & Off\"",
        "  composer = \"Zenon\"", "   \\tempo 4 = 125",
        "    \\new Staff \\with { instrumentName = \"Bass\" "
        "shortInstrumentName = \"Bass\" midiInstrument = \"electric bass "
        "(finger)\" \\transposition c } \\StimmeA",
        "   \\bar \"|.\""},
       {"[", "Somebody"}},
      {"placeholders of Renoise give way",
       {"Untitled", "By Somebody", 120, 4, {"Track 01"}, {"Warm Pad"}},
       {},
       {},
       {"  title = \"file-name\"", "instrumentName = \"Warm Pad\""},
       {"composer", "Untitled"}},
      // A piano's staff takes no octave clef: its low notes a bracket.
      {"true octave, a plain clef and a bracket",
       {},
       {},
       {},
       {"   \\clef \"bass\"\n", "   \\ottava #-1 c,2 g,, |\n"},
       {"\\relative"}},
      {"8 lines per beat make a line a 1/32",
       {"S", "A", 120, 8, {}, {}},
       {},
       {},
       {"   \\ottava #-1 c,4 g,,\n"},
       {}},
      {"the user's line value wins",
       {"S", "A", 120, 8, {}, {}},
       userChose,
       userLineValue,
       {"   c,1 |\n   \\ottava #-1 g,,1 |\n"},
       {}},
  };
  for (const Case& c : cases) {
    const std::string score =
        Readable(SongWithHead(c.head, {low}), c.request, c.settings);
    for (const char* line : c.expected)
      EXPECT_NE(std::string::npos, score.find(line))
          << c.name << ": no " << line << "\n"
          << score;
    for (const char* text : c.unexpected)
      EXPECT_EQ(std::string::npos, score.find(text)) << c.name << ": " << text;
  }
}

// A bass guitar reads an octave above its sound in a plain bass clef, its
// few high notes on ledger lines as its player reads them, never under
// octave brackets or in another clef while they stay within its range.
TEST(ReadablePlan, ABassGuitarReadsItsHighNotesOnLedgerLines) {
  std::vector<FixtureRow> rows = {{0, {"E-1"}}};
  for (int line = 16; line < 64; line += 8)
    rows.push_back({line, line % 16 == 0
                              ? std::vector<std::string>{"E-2", "E-3"}
                              : std::vector<std::string>{"E-2", "A-2"}});
  rows.push_back({60, {"A-2", "A-3"}});
  const std::string score = Readable(
      SongWithHead({"S", "A", 120, 4, {"Bass"}, {}}, {FixtureTrack{rows}}, 64));
  EXPECT_NE(std::string::npos, score.find("   \\clef \"bass\"\n")) << score;
  EXPECT_NE(std::string::npos, score.find("<a a'>")) << score;
  // One that plays high throughout is no longer read so: it may change
  // clef, and brackets hold its excursions.
  std::vector<FixtureRow> high;
  for (int line = 0; line < 64; line += 8) high.push_back({line, {"A-3"}});
  EXPECT_EQ(std::string::npos,
            Readable(SongWithHead({"S", "A", 120, 4, {"Bass"}, {}},
                                  {FixtureTrack{high}}, 64))
                .find("\\clef \"bass\"\n   a'"));
  EXPECT_EQ(std::string::npos, score.find("\\ottava")) << score;
  EXPECT_EQ(std::string::npos, score.find("\\clef \"treble")) << score;
}

// Later systems show short names, which must tell the staves apart: words
// all share are left out, names alike at the start are cut later, and
// equal names are numbered; a plugin's patch names no part, its instrument
// does.
TEST(ReadablePlan, ShortNamesTellTheStavesApart) {
  const std::vector<std::string> names = {
      "chip_sawtooth_C1",     "chip_sine_C1",        "Lead",
      "VST: Sytrus (Bass 1)", "VST: Sytrus (Piano)", "VST: surge (Default)",
      "VST: surge (Default)", "Superstrings",        "newdrone"};
  const std::vector<const char*> expected = {
      "chip_sa.", "chip_si.", "Lead",   "Bass.",   "Piano 1",
      "Piano 2",  "Piano 3",  "Super.", "newdrone"};
  const FixtureTrack note{{{0, {"C-4"}}}};
  const std::string score =
      Readable(SongWithHead({"S", "A", 120, 4, names, {}},
                            std::vector<FixtureTrack>(names.size(), note)));
  ASSERT_EQ(names.size(), expected.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string voice =
        "\\Stimme" + std::string(1, static_cast<char>('A' + i)) + "\n";
    const size_t end = score.find(voice);
    ASSERT_NE(std::string::npos, end) << voice;
    const std::string staff =
        score.substr(score.rfind('\n', end) + 1, end - score.rfind('\n', end));
    EXPECT_NE(std::string::npos, staff.find("shortInstrumentName = \"" +
                                            std::string(expected[i]) + "\""))
        << expected[i] << "\n"
        << staff;
  }
}

TEST(ReadablePlan, DrumTracksGoOnDrumStaves) {
  const FixtureTrack kit{
      {{0, {"C-4"}}, {4, {"C-4"}}, {8, {"C-4"}}, {12, {"C-4"}}}};
  const FixtureTrack melody{{{0, {"E-5"}}}};
  SongHead head{"S",
                "A",
                120,
                4,
                {"drums (k s t)", "Lead"},
                {"TranceBD055", "Snare 2", "Closed HH", "Mystery", "Lead"}};
  std::string document = SongWithHead(head, {kit, melody});
  // From the last, so that the count of the earlier ones stays.
  SetInstrument(document, 4, "04");
  SetInstrument(document, 3, "03");
  SetInstrument(document, 2, "02");
  SetInstrument(document, 1, "01");
  const std::string score = Readable(document);
  EXPECT_NE(std::string::npos, score.find("StimmeA = \\drummode {"));
  EXPECT_NE(std::string::npos,
            score.find("   << { r4 sn hh perca } \\\\ { bd4 r4 r2 } >> |"))
      << score;
  EXPECT_NE(std::string::npos,
            score.find(
                "\\new DrumStaff \\with { instrumentName = \"drums (k s t)\""));
  EXPECT_NE(std::string::npos, score.find("StimmeB = {"));

  ReadableRequest choices;
  choices.NoDrums = {1};
  choices.ForceDrums = {2};
  const std::string swapped = Readable(document, choices);
  EXPECT_NE(std::string::npos, swapped.find("StimmeA = {"));
  EXPECT_NE(std::string::npos, swapped.find("StimmeB = \\drummode {"));
}

// A kit's dynamics come from all its tracks, line by line: hits of the
// second track at full volume stand out from the first's soft ones. The
// soft level holds less than a bar, so the page marks the loud one that
// holds from the start, and each hit keeps its own velocity.
TEST(ReadablePlan, AKitsDynamicsHearEveryTrackOfIt) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4 20"}}, {8, {"C-4 20"}}}},
                     FixtureTrack{{{4, {"C-4"}}, {12, {"C-4"}}}}}}};
  song.Sequence = {0};
  ReadableRequest choices;
  choices.ForceDrums = {1, 2};
  const std::string score = Readable(test::MakePlayedSong(song), choices);
  EXPECT_NE(std::string::npos,
            score.find("   << { perca4-\\tag #'layout \\f\\velocity 32 "
                       "perca->\\velocity 127 perca\\velocity 32 "
                       "perca\\velocity 127 } \\\\ { s1*1/1 } >> |\n"))
      << score;
}

// The delays a song uses choose where its notes may start: a played feel
// stays on the lines, halves and quarters of a line take finer values,
// thirds triplets, also where a line already counts in triplets. A delay
// off that grid goes to its nearest step, and the message says so.
TEST(ReadablePlan, TheSongsDelaysChooseWhereNotesStart) {
  struct Case {
    const char* name;
    std::vector<std::string> delays;  // of the notes at lines 4, 8, 12
    bool tripletLines;                // 3 lines a beat from the start
    std::string bar;                  // the first bar as written
    int32_t rounded, steps;
    std::string message;
    int version = 63;  // of the song document
  };
  const Case cases[] = {
      {"no delays", {"..", "..", ".."}, false, "c'4 e' g' a' |", 0, 1, ""},
      {"a played feel",
       {"08", "10", "F8"},
       false,
       "c'4 e' g'4~g'16 a'8. |",
       3,
       1,
       "Notes put on the nearest line: 3 (up to 7% of a line)"},
      {"halves, one off them",
       {"80", "37", "80"},
       false,
       "c'4~c'32 e'8.. g'4~g'32 a'8.. |",
       1,
       2,
       "Notes put on the nearest half line: 1 (up to 22% of a line)"},
      {"quarters",
       {"40", "C0", "40"},
       false,
       "c'4~c'64 e'8..~e'64~e'32. g'8.~g'64~g'64 a'8..~a'64 |",
       0,
       4,
       ""},
      // Songs before document version 31 write the delay column alike.
      {"halves in an older song",
       {"80", "37", "80"},
       false,
       "c'4~c'32 e'8.. g'4~g'32 a'8.. |",
       1,
       2,
       "Notes put on the nearest half line: 1 (up to 22% of a line)",
       22},
      {"halves of triplet lines",
       {"80", "..", ".."},
       true,
       "c'4~ c'8 e'8~ \\tuplet 3/2 { e'4 g'8~ } g'4 |",
       0,
       2,
       ""},
  };
  for (const Case& c : cases) {
    const auto cell = [&c](const char* note, size_t at) {
      return std::string(note) +
             (c.delays[at] == ".." ? "" : " .. " + c.delays[at]);
    };
    test::PlayedSong song;
    song.Patterns = {{16,
                      {FixtureTrack{{{0, {"C-4"}},
                                     {4, {cell("E-4", 0)}},
                                     {8, {cell("G-4", 1)}},
                                     {12, {cell("A-4", 2)}}}}}}};
    if (c.tripletLines) song.Effects = {{{0, 0, "ZL", "03"}}};
    song.DocumentVersion = c.version;
    song.Sequence = {0};
    ReadableRequest request;
    request.Enabled = true;
    request.BeatRhythm = true;
    request.FileTitle = "delays";
    std::ostringstream out;
    const ConversionResult result = ConvertDocument(
        test::MakePlayedSong(song), OpenRun({}, {}, request).Choices,
        {2026, "x"}, {"memory", [&out]() -> std::ostream& { return out; }});
    EXPECT_NE(std::string::npos, out.str().find(c.bar)) << c.name << "\n"
                                                        << out.str();
    EXPECT_EQ(result.Statistics.NotesRounded, c.rounded) << c.name;
    if (c.rounded > 0) {
      EXPECT_EQ(result.Statistics.DelaySteps, c.steps) << c.name;
    }
    EXPECT_EQ(result.Message.find("Notes put on") == std::string::npos,
              c.message.empty())
        << c.name << ": " << result.Message;
    if (!c.message.empty()) {
      EXPECT_NE(std::string::npos, result.Message.find(c.message))
          << c.name << ": " << result.Message;
    }
  }
}

// Sixteenths whose second of each pair sounds a third of a line late, as
// a shuffle plays them, are written as the swing is read: a triplet eighth
// and a triplet sixteenth.
TEST(ReadablePlan, ShuffledSixteenthsAreTripletsOfTheBeat) {
  test::PlayedSong song;
  song.Patterns = {{8,
                    {FixtureTrack{{{0, {"C-4"}},
                                   {1, {"C-4 .. 55"}},
                                   {2, {"D-4"}},
                                   {3, {"D-4 .. 55"}},
                                   {4, {"E-4"}},
                                   {5, {"E-4 .. 56"}},
                                   {6, {"F-4"}},
                                   {7, {"F-4 .. 55"}}}}}}};
  song.Sequence = {0};
  ReadableRequest request;
  request.BeatRhythm = true;
  const std::string score = Readable(test::MakePlayedSong(song), request);
  EXPECT_NE(std::string::npos,
            score.find("\\tuplet 3/2 { c'8 c'16 d'8 d'16 } \\tuplet 3/2 { "
                       "e'8 e'16 f'8 f'16 }"))
      << score;
}

// A drum hit is never tied: where its length takes more than one value (a
// hit a third of a line late on a grid of triplets, or a quarter late,
// whose beat leaves fifteen 64ths), it is written as the first, and a rest
// fills its beat.
TEST(ReadablePlan, AKitHitIsOneValue) {
  struct Case {
    const char* snare;  // the cell at line 4
    const char* bar;
  };
  const Case cases[] = {
      {"D-3 .. AB",
       "<< { r4 \\tuplet 3/2 { r16 sn4 r16 } r2 } \\\\ { bd4 r bd r } >> |"},
      {"D-3 .. 40", "<< { r4 r64 sn8.. r64 r2 } \\\\ { bd4 r bd r } >> |"},
  };
  for (const Case& c : cases) {
    test::PlayedSong song;
    song.Patterns = {
        {16, {FixtureTrack{{{0, {"C-3"}}, {4, {c.snare}}, {8, {"C-3"}}}}}}};
    song.Sequence = {0};
    ReadableRequest request;
    request.BeatRhythm = true;
    request.ForceDrums = {1};
    const std::string score = Readable(test::MakePlayedSong(song), request);
    EXPECT_NE(std::string::npos, score.find(c.bar)) << c.snare << "\n" << score;
  }
}

// A dynamic mark stands at the note of its line, also where the delay
// column holds that note back.
TEST(ReadablePlan, ADelayedNoteTakesItsLinesMark) {
  test::PlayedSong song;
  song.Patterns = {{16,
                    {FixtureTrack{{{0, {"C-4 20 80"}},
                                   {4, {"E-4 20"}},
                                   {8, {"G-4 20"}},
                                   {12, {"A-4 20"}}}}}}};
  song.Sequence = {0};
  ReadableRequest request;
  request.BeatRhythm = true;
  const std::string score = Readable(test::MakePlayedSong(song), request);
  EXPECT_NE(
      std::string::npos,
      score.find("r32 c'8..-\\tag #'layout \\pp\\velocity 32 e'4 g' a' |"))
      << score;
}

// One instrument at several pitches is a drum machine: each pitch strikes
// the piece of its General MIDI key.
TEST(ReadablePlan, ADrumMachineStrikesThePiecesOfItsKeys) {
  const FixtureTrack machine{
      {{0, {"C-3"}}, {4, {"F#3"}}, {8, {"D-3"}}, {12, {"F#3"}}}};
  SongHead head;
  head.Tracks = {"Beat"};
  head.Instruments = {"VST: IL Drumaxx"};
  const std::string score = Readable(SongWithHead(head, {machine}));
  EXPECT_NE(std::string::npos,
            score.find("   << { r4 hh sn hh } \\\\ { bd4 r4 r2 } >> |"))
      << score;
}

// Each line for a sound without a piece goes to one instrument; once they
// are all taken, the instruments left over must still find a line instead
// of searching for a free one for ever.
TEST(ReadablePlan, MoreUnnamedDrumsThanFreeLinesStillFinish) {
  constexpr int kInstruments = 20;
  FixtureTrack kit;
  SongHead head;
  head.Tracks = {"Drums"};
  for (int i = 0; i < kInstruments; ++i) {
    kit.Rows.push_back({i, {"C-4"}});
    head.Instruments.push_back("");
  }
  std::string document = SongWithHead(head, {kit}, 32);
  for (int i = kInstruments - 1; i > 0; --i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", i);
    SetInstrument(document, i, hex);
  }
  const std::string score = Readable(document);
  EXPECT_NE(std::string::npos, score.find("StimmeA = \\drummode {"));
  // The kick stands on its own line; every other one carries a sound.
  for (const char* line :
       {"perca", "percb", "percc", "percd", "perce", "percf", "percg", "perch"})
    EXPECT_NE(std::string::npos, score.find(std::string(" ") + line))
        << line << score;
}

TEST(ReadablePlan, EmptyBarsBecomeWholeBarRests) {
  const FixtureTrack late{{{40, {"C-4"}}}};
  const std::string score = Readable(SongWithHead({}, {late}, 48));
  EXPECT_NE(std::string::npos, score.find("   R1*2 |\n   r2 c' |\n")) << score;
  EXPECT_NE(std::string::npos, score.find("\\compressEmptyMeasures"));
}

// Track 2 holds only note-offs: the model keeps it as a voice, but it has
// nothing to play, so it gets no staff. A song without any note keeps one.
TEST(ReadablePlan, TracksWithoutNotesGetNoStaff) {
  const FixtureTrack melody{{{0, {"C-4"}}}};
  const FixtureTrack offs{{{4, {"OFF"}}}};
  const FixtureTrack third{{{8, {"E-4"}}}};
  const std::string score = Readable(SongWithHead({}, {melody, offs, third}));
  EXPECT_NE(std::string::npos, score.find("\\StimmeA")) << score;
  EXPECT_EQ(std::string::npos, score.find("\\StimmeB")) << score;
  EXPECT_NE(std::string::npos, score.find("\\StimmeC")) << score;
}

TEST(ReadablePlan, FarNotesGoUnderOttavaBrackets) {
  const FixtureTrack wide{{{0, {"C-4"}}, {16, {"B-6"}}, {32, {"C-4"}}}};
  const std::string score = Readable(SongWithHead({}, {wide}, 48));
  EXPECT_NE(std::string::npos,
            score.find("   \\ottava #1 b'''1 |\n   \\ottava #0 c'1 |\n"))
      << score;
}

// A voice of three octaves or more, or one whose bar spans more than a
// staff holds, is written as a piano's: notes from middle C up on the upper
// staff, the rest on the lower, each staff resting while the other plays. A
// clef the user chose keeps one staff.
TEST(ReadablePlan, AWideVoiceGoesOnTwoStaves) {
  const FixtureTrack wide{
      {{0, {"C-2"}}, {4, {"C-4", "E-5"}}, {8, {"OFF", "OFF"}}}};
  const std::string score = Readable(SongWithHead({}, {wide}));
  EXPECT_NE(std::string::npos,
            score.find("   << { r4 <c' e''> r2 } \\context Staff = "
                       "\"StimmeAlow\" \\context Voice = \"StimmeAlow\" { "
                       "c,4 r4 r2 } >> |\n"))
      << score;
  EXPECT_NE(std::string::npos,
            score.find("    \\new PianoStaff \\with { instrumentName = "
                       "\"Piano\""))
      << score;
  EXPECT_NE(std::string::npos,
            score.find("      \\new Staff = \"StimmeAlow\" \\new Voice = "
                       "\"StimmeAlow\" { \\clef \"bass\" \\key c \\major "
                       "s1*1/1 }"))
      << score;
  ReadableRequest chosen;
  chosen.UserClefs = {1};
  EXPECT_EQ(std::string::npos,
            Readable(SongWithHead({}, {wide}), chosen).find("PianoStaff"));
  // Two staves where both hands play; a lone note far off, or a melody
  // that keeps to one staff, keeps one staff.
  const auto staves = [](const FixtureTrack& track) {
    return Readable(SongWithHead({}, {track}, 32)).find("PianoStaff") !=
                   std::string::npos
               ? 2
               : 1;
  };
  EXPECT_EQ(1, staves({{{0, {"C-4"}}, {8, {"G-6"}}}}));
  FixtureTrack melody;
  for (int line = 0; line < 30; ++line)
    melody.Rows.push_back({line, {line % 2 == 0 ? "C-5" : "G-5"}});
  melody.Rows.push_back({30, {"C-1"}});
  EXPECT_EQ(1, staves(melody));
  EXPECT_EQ(2, staves({{{0, {"C-2", "E-5"}}, {16, {"G-2", "D-5"}}}}));
  // A chord wider than a twelfth is parted between the hands.
  EXPECT_EQ(2, staves({{{0, {"C-3", "G-3", "E-4", "C-5"}}}}));
}

TEST(DrumNames, TellDrumsByWordsAndParts) {
  using music::KitPiece;
  const std::pair<const char*, std::optional<KitPiece>> cases[] = {
      {"Kick", KitPiece::BassDrum},
      {"TranceBD055", KitPiece::BassDrum},
      {"6-Bassdrum", KitPiece::BassDrum},
      {"5-Snare", KitPiece::Snare},
      {"4-Hihat", KitPiece::ClosedHiHat},
      {"Open Hat", KitPiece::OpenHiHat},
      {"Hats & Cymbal", KitPiece::ClosedHiHat},
      {"Clap", KitPiece::HandClap},
      {"Crash", KitPiece::CrashCymbal},
      {"Low Tom", KitPiece::LowTom},
      {"drums (k s t)", std::nullopt},
      {"Perc Loop", std::nullopt},
  };
  for (const auto& [name, drum] : cases) {
    EXPECT_TRUE(SaysDrums(name)) << name;
    const music::DrumPiece* piece = music::KitPieceOfName(name).Piece;
    EXPECT_EQ(drum,
              piece != nullptr ? std::optional(piece->Piece) : std::nullopt)
        << name;
  }
  for (const char* name :
       {"Bass", "Bright pad", "Override", "Custom", "Primary"})
    EXPECT_FALSE(SaysDrums(name)) << name;
}

}  // namespace
}  // namespace morvel
