// MusicXML scores as their real readers take them: every score validates
// against the MusicXML 4.0 schema with xmllint, and over the song corpus
// musicxml2ly reads it, LilyPond engraves the result and MuseScore's MIDI
// of it sounds the song's notes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "run/pipeline.h"
#include "support/lilypond.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::FixtureTrack;
using test::SchemaProblems;
using test::SongWithHead;

// Converts songs to MusicXML and checks the scores from two sides. Small songs built in memory go
// through OpenRun and ConvertDocument into a string stream, where the tests look for exact
// notation or compare the counts with those of the LilyPond form. The other tests run the
// converter program on files in a temporary directory and hand its score to external tools,
// judging by exit codes, logs and the files these write. A corpus song that leaves no score passes
// only if the converter said that it has no notes.
TEST(MusicXmlScore, ValidatesAndHoldsTheNotation) {
  REQUIRE_TOOLS("xmllint");
  struct Case {
    // Labels failures, and also picks out the drum case in the loop below, so renaming "readable
    // drums" means changing both places.
    const char* name;
    std::string document;
    ConversionSettings settings;
    bool readable = false;
    std::vector<std::string> expected;  // in the flattened document
  };
  ConversionSettings flats;
  // Turns the same sharp input into flats: C#4 is expected as D with alter -1. E#4 and B#4 come
  // out as plain F4 and C5, the octave moving up with the B sharp.
  flats.SharpAccidentals = false;
  ConversionSettings waltz;
  waltz.TimeSignatureNumerator = 3;
  ConversionSettings minor;
  // F sharp minor shares its signature with A major, hence the three fifths the case expects along
  // with the mode "minor".
  minor.KeyName = "Fis";
  minor.MajorMode = false;
  ConversionSettings halves;
  // Each pattern line lasts a half note, so two lines fill a 2/2 bar and the case's four lines
  // make two bars. Nothing is shorter than a quarter, so one division per quarter is enough and a
  // line's note has duration 2.
  halves.LineNoteValue = 2;
  halves.TimeSignatureNumerator = 2;
  halves.TimeSignatureDenominator = 2;
  test::SongHead rock;
  // The markup characters are given already escaped and are expected in the score with that same
  // single level of escaping. The two hex escapes are the UTF-8 bytes of one accented letter; they
  // end the literal, since a hex escape would swallow any hex digit after it.
  rock.Name = "Rock &amp; &lt;Roll&gt; Caf\xC3\xA9";
  // The leading "By" is not part of the name: the composer credit is expected without it.
  rock.Artist = "By Zenon";
  rock.Tempo = 120;
  rock.Tracks = {"Bass &amp; &lt;Low&gt;"};
  test::SongHead up;
  up.Name = "Up";
  up.Tracks = {"Lead"};
  test::SongHead beat;
  beat.Name = "Beat";
  beat.Tracks = {"Drums"};
  // Cells refer to these by position, 00 for the kick and 01 for the snare.
  beat.Instruments = {"Kick", "Snare"};
  // The schema wants this element between the duration and the voice, so the expected strings
  // splice it in there.
  const std::string tie = "<tie type=\"start\"/>";
  // By default a line is a sixteenth and a quarter has four divisions, so row numbers and
  // durations share one unit and a 4/4 bar is 16. The tied D runs from row 12 to the OFF at 20: 8
  // divisions, cut by the bar line at 16 into 4 and 4. In "dotted" the E lasts from row 3 to 16,
  // 13 divisions, written as a dotted half of 12 tied to the remaining 1.
  const Case cases[] = {
      {"chord",
       SongWithHead({}, {FixtureTrack{{{0, {"C-4", "E-4", "G-4"}}}}}),
       {},
       false,
       {"<pitch><step>C</step><octave>4</octave></pitch><duration>16</duration>"
        "<voice>1</voice><type>whole</type>",
        "<chord/><pitch><step>E</step><octave>4</octave></pitch>",
        "<chord/><pitch><step>G</step><octave>4</octave></pitch>",
        "<divisions>4</divisions><key><fifths>0</fifths><mode>major</mode>"
        "</key><time><beats>4</beats><beat-type>4</beat-type></time><clef>"
        "<sign>G</sign><line>2</line></clef>",
        "<sound tempo=\"160\"/>",
        "<part-name print-object=\"no\">StimmeA</part-name>"}},
      {"tie over the bar line",
       SongWithHead({}, {FixtureTrack{{{12, {"D-4"}}, {20, {"OFF"}}}}}, 32),
       {},
       false,
       {"<step>D</step><octave>4</octave></pitch><duration>4</duration>" + tie +
            "<voice>1</voice><type>quarter</type><notations><tied "
            "type=\"start\"/></notations></note></measure><measure "
            "number=\"2\"><note><pitch><step>D</step><octave>4</octave>"
            "</pitch><duration>4</duration><tie type=\"stop\"/>",
        "<tied type=\"stop\"/>"}},
      {"rest",
       SongWithHead({}, {FixtureTrack{{{4, {"A-4"}}}}}),
       {},
       false,
       {"<note><rest/><duration>4</duration><voice>1</voice><type>quarter"
        "</type></note>",
        // The relative start places an a below its c.
        "<step>A</step><octave>3</octave>"}},
      {"flats",
       SongWithHead(
           {}, {FixtureTrack{
                   {{0, {"C#4"}}, {4, {"E#4"}}, {8, {"B#4"}}, {12, {"F-4"}}}}}),
       flats,
       false,
       {"<step>D</step><alter>-1</alter><octave>4</octave>",
        "<step>F</step><octave>4</octave>",
        "<step>C</step><octave>5</octave>"}},
      {"sharps",
       SongWithHead({}, {FixtureTrack{{{0, {"C#4"}}, {4, {"B#4"}}}}}),
       {},
       false,
       {"<step>C</step><alter>1</alter><octave>4</octave>",
        "<step>B</step><alter>1</alter><octave>4</octave>"}},
      {"dotted",
       SongWithHead({}, {FixtureTrack{{{0, {"C-4"}}, {3, {"E-4"}}}}}),
       {},
       false,
       {"<duration>3</duration><voice>1</voice><type>eighth</type><dot/>",
        "<duration>12</duration>" + tie +
            "<voice>1</voice><type>half</type><dot/>"}},
      {"a 3/4 meter",
       SongWithHead({}, {FixtureTrack{{{0, {"G-4"}}, {12, {"OFF"}}}}}),
       waltz,
       false,
       {"<beats>3</beats><beat-type>4</beat-type>",
        "<measure number=\"2\"><note><rest/>"}},
      {"a minor key",
       SongWithHead({}, {FixtureTrack{{{0, {"F#4"}}}}}),
       minor,
       false,
       {"<key><fifths>3</fifths><mode>minor</mode></key>"}},
      {"half-note lines",
       SongWithHead({}, {FixtureTrack{{{0, {"C-4"}}, {1, {"E-4"}}}}}, 4),
       halves,
       false,
       {"<divisions>1</divisions>", "<duration>2</duration>",
        "<beats>2</beats><beat-type>2</beat-type>"}},
      {"readable names with markup and UTF-8",
       SongWithHead(rock,
                    {FixtureTrack{{{0, {"C-2"}}, {8, {"G-1"}}, {16, {"OFF"}}}}},
                    32),
       {},
       true,
       {"<work><work-title>Rock &amp; &lt;Roll&gt; Caf\xC3\xA9</work-title>"
        "</work>",
        "<creator type=\"composer\">Zenon</creator>",
        "<part-name>Bass &amp; &lt;Low&gt;</part-name>",
        // A bass guitar: C-2 is written an octave above its sound, in a
        // plain bass clef, and the part says so.
        "<sign>F</sign><line>4</line></clef><transpose><diatonic>0</"
        "diatonic><chromatic>0</chromatic><octave-change>-1</octave-change>"
        "</transpose>",
        "<step>C</step><octave>3</octave>",
        "<per-minute>120</per-minute></metronome></direction-type><sound "
        "tempo=\"120\"/>",
        "<rest measure=\"yes\"/>", "<bar-style>light-heavy</bar-style>"}},
      {"readable: rhythm by the beat, a bar with a far note under 8va",
       SongWithHead(up,
                    {FixtureTrack{{{0, {"C-4"}},
                                   {1, {"OFF"}},
                                   {6, {"E-4"}},
                                   {8, {"G-4"}},
                                   {16, {"B-6"}}}}},
                    32),
       {},
       true,
       // The short note is written as it sounds, a sixteenth and its
       // rest; the rest from its eighth fills to the beat, then a beat's
       // half, instead of a quarter.
       {"<note><rest/><duration>1</duration><voice>1</voice><type>16th"
        "</type></note><note><rest/><duration>2</duration><voice>1</voice>"
        "<type>eighth</type></note><note><rest/><duration>2</duration>",
        "<direction placement=\"above\"><direction-type><octave-shift "
        "type=\"down\" size=\"8\"/></direction-type></direction><note>"
        "<pitch><step>B</step><octave>6</octave>",
        "<octave-shift type=\"stop\" size=\"8\"/></direction-type>"
        "</direction><barline"}},
      {"readable: a voice of more than three octaves on two staves",
       SongWithHead(
           {}, {FixtureTrack{
                   {{0, {"C-2"}}, {4, {"C-4", "E-5"}}, {8, {"OFF", "OFF"}}}}}),
       {},
       true,
       {"<staves>2</staves><clef number=\"1\"><sign>G</sign><line>2</line>"
        "</clef><clef number=\"2\"><sign>F</sign><line>4</line></clef>",
        "<step>E</step><octave>5</octave></pitch><duration>4</duration>"
        "<voice>1</voice><type>quarter</type><staff>1</staff>",
        // The lower staff's voices count on from the upper's four.
        "<backup><duration>16</duration></backup><note><pitch><step>C</step>"
        "<octave>2</octave></pitch><duration>4</duration><voice>5</voice>"
        "<type>quarter</type><staff>2</staff>"}},
      {"readable drums",
       SongWithHead(beat, {FixtureTrack{{{0, {"C-4"}}, {4, {"C-4", "D-4"}}}}}),
       {},
       true,
       {"<score-instrument id=\"P1-bd\"><instrument-name>Bass Drum 1"
        "</instrument-name>",
        "<midi-instrument id=\"P1-bd\"><midi-channel>10</midi-channel>"
        "<midi-unpitched>37</midi-unpitched>",
        "<midi-unpitched>39</midi-unpitched>",
        "<clef><sign>percussion</sign></clef>",
        "<unpitched><display-step>F</display-step><display-octave>4"
        "</display-octave></unpitched><duration>4</duration><instrument "
        "id=\"P1-bd\"/>",
        // The kick stems down in a voice of its own, the hands' snare up.
        "<backup><duration>",
        "<instrument id=\"P1-bd\"/><voice>2</voice><type>quarter</type>"
        "<stem>down</stem>",
        "<instrument id=\"P1-sn\"/><voice>1</voice><type>quarter</type>"
        "<stem>up</stem>"}},
  };
  // Shared by the cases: each one overwrites the score file of the case before.
  test::TempDir dir;
  for (const Case& c : cases) {
    std::string document = c.document;
    if (std::string(c.name) == "readable drums") {
      // The third note cell, the chord's second, plays the snare.
      const std::string kick = "<Instrument>00</Instrument>";
      size_t at = document.find(kick);
      // Starting one past the last match keeps find from returning the same cell again. The
      // matches run through row 0's C-4 and row 4's C-4 to row 4's D-4, which becomes the snare.
      // The fixture must keep three such cells: with two, the last search gives npos and replace
      // throws.
      for (int cell = 1; cell < 3; ++cell) at = document.find(kick, at + 1);
      document.replace(at, kick.size(), "<Instrument>01</Instrument>");
    }
    ReadableRequest readable;
    readable.Enabled = c.readable;
    readable.FileTitle = "file-name";
    // A refused setting comes back as text in Problem, so that is checked before Choices is used.
    OpenedRun opened = OpenRun(c.settings, {}, readable);
    ASSERT_EQ("", opened.Problem) << c.name;
    // OpenRun is not told the format, so it is set on the choices it returns, before the
    // conversion.
    opened.Choices.Format = ScoreFormat::MusicXml;
    std::ostringstream out;
    // The sink is a name and a function that hands over the stream. The lambda holds `out` by
    // reference, which outlives the call.
    const ConversionResult result =
        ConvertDocument(document, opened.Choices, {2026, "x"},
                        {"memory", [&out]() -> std::ostream& { return out; }});
    ASSERT_TRUE(result.HasScore) << c.name;
    const fs::path score = dir.Path() / "score.musicxml";
    // xmllint reads files, so the score in memory has to be written out for the schema check.
    test::WriteFile(score, out.str());
    EXPECT_EQ("", SchemaProblems(score)) << c.name << "\n" << out.str();
    // Validation takes the score as written, while the search takes its flattened form, so that an
    // expected string can span several elements whatever the line breaks and indentation between
    // them.
    const std::string flat = test::FlatXml(out.str());
    // Each string is sought from the start on its own, so their order in the list proves nothing
    // about their order in the score. Where order matters, as with a rest after its note, one
    // string has to hold both elements.
    for (const std::string& expected : c.expected)
      EXPECT_NE(std::string::npos, flat.find(expected))
          << c.name << ": no " << expected << " in\n"
          << out.str();
  }
}

// The MusicXML form counts as the LilyPond one does.
TEST(MusicXmlScore, CountsAsTheLilyPondScoreDoes) {
  // Gives the counts something to disagree on: a chord, a note held over the bar line at row 16,
  // and a second part that enters late, at row 2.
  const std::string document = SongWithHead(
      {},
      {FixtureTrack{{{0, {"C-4", "E-4"}}, {12, {"D-4"}}, {20, {"OFF"}}}},
       FixtureTrack{{{2, {"G-3"}}}}},
      32);
  for (const bool readable : {false, true}) {
    ReadableRequest request;
    request.Enabled = readable;
    request.FileTitle = "x";
    // Both conversions use this one object and only Format changes between them, so a difference
    // in the results can come from the format alone.
    RunChoices choices = OpenRun({}, {}, request).Choices;
    std::ostringstream lilypond, musicxml;
    const ConversionResult ly = ConvertDocument(
        document, choices, {2026, "x"},
        {"memory", [&]() -> std::ostream& { return lilypond; }});
    choices.Format = ScoreFormat::MusicXml;
    const ConversionResult xml = ConvertDocument(
        document, choices, {2026, "x"},
        {"memory", [&]() -> std::ostream& { return musicxml; }});
    // Compares what the two runs report, not the two texts, which differ by nature.
    EXPECT_EQ(ly.Statistics, xml.Statistics) << "readable " << readable;
    EXPECT_EQ(ly.Message, xml.Message) << "readable " << readable;
  }
}

// A readable score of sixteen staves as MuseScore lays it out: at its own
// staff size the system fit below no title, so the first page stayed blank
// and the system ran off the second. Bars 4 and 5, where every staff
// rests, make its one multi-bar rest; bar 2 rests alone, and a staff
// resting from bar 2 to 5 makes no longer one.
TEST(MusicXmlScore, MuseScoreFitsSixteenStavesAndGathersTheirRests) {
  REQUIRE_TOOLS("mscore3");
  test::SongHead head;
  head.Name = "Sixteen";
  std::vector<FixtureTrack> tracks;
  for (int track = 1; track <= 16; ++track) {
    head.Tracks.push_back("Staff " + std::to_string(track));
    FixtureTrack notes{{{0, {"C-4"}}, {16, {"OFF"}}}};
    // With 16 rows to a bar, row 80 opens bar 6, and rows 32 to 48 are bar 3. The 96 rows make six
    // bars: all staves play in bar 1, track 2 alone in bar 3 and track 1 alone in bar 6. That
    // leaves bar 2 empty by itself and bars 4 and 5 empty together.
    if (track == 1) notes.Rows.push_back({80, {"E-4"}});
    if (track == 2) notes.Rows.push_back({32, {"G-4"}});
    if (track == 2) notes.Rows.push_back({48, {"OFF"}});
    tracks.push_back(notes);
  }
  test::TempDir dir;
  const fs::path song = dir.Path() / "song.xrns";
  test::WriteSong(song, SongWithHead(head, tracks, 96));
  const fs::path score = dir.Path() / "score.musicxml";
  const test::CommandResult converted =
      test::RunCommand(std::string(MORVEL_CONVERT_PATH) + " --readable -o " +
                       test::ShellQuote(score.string()) + " " +
                       test::ShellQuote(song.string()) + " 2>&1");
  ASSERT_EQ(0, converted.ExitCode) << converted.Output;
  // Gathers the bytes of both outputs. The page count is then found in the PDF part and the rests
  // in the MuseScore part.
  std::string laidOut;
  for (const char* format : {"pdf", "mscx"}) {
    // MuseScore chooses what to write from the ending of the output file.
    const fs::path out = dir.Path() / (std::string("score.") + format);
    // The offscreen platform lets Qt start without a display, as on a build server.
    const test::CommandResult made =
        test::RunCommand("env QT_QPA_PLATFORM=offscreen mscore3 -o " +
                         test::ShellQuote(out.string()) + " " +
                         test::ShellQuote(score.string()) + " 2>&1");
    ASSERT_EQ(0, made.ExitCode) << made.Output;
    laidOut += test::ReadFile(out);
  }
  // A PDF's page tree gives its number of pages as /Count. The line break in the pattern keeps a
  // count such as 12 from matching.
  EXPECT_NE(std::string::npos, laidOut.find("/Count 1\n")) << "more pages";
  // MuseScore's file names a multi-bar rest's bars in every staff.
  std::set<std::string> rests;
  const std::string tag = "<multiMeasureRest>";
  // Cuts out the text between the tag and the next '<'. In
  // "<multiMeasureRest>2</multiMeasureRest>" the tag is 18 characters long and the next '<' stands
  // 19 after its start, which leaves the one character "2".
  for (size_t at = laidOut.find(tag); at != std::string::npos;
       at = laidOut.find(tag, at + 1))
    rests.insert(laidOut.substr(at + tag.size(),
                                laidOut.find('<', at + 1) - at - tag.size()));
  // The set folds the repeats in the staves into one entry. A rest of another length would add a
  // second entry, and no multi-bar rest at all would leave the set empty; both fail.
  EXPECT_EQ(std::set<std::string>{"2"}, rests);
}

// The parameter is a song's path and whether to write the readable score. An empty path means that
// no corpus song was found.
class CorpusMusicXml
    : public ::testing::TestWithParam<std::tuple<fs::path, bool>> {};

TEST_P(CorpusMusicXml, ValidatesEngravesAndSoundsTheSong) {
  const auto& [song, readable] = GetParam();
  if (song.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR " (CI=true)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  REQUIRE_TOOLS("xmllint", "musicxml2ly", "lilypond", "mscore3");
  test::TempDir dir;
  const fs::path score = dir.Path() / "score.musicxml";
  // Merging stderr into the output puts the converter's messages into the failure text, and lets
  // the search for "No notes to convert" find it on either stream. --verify makes the converter
  // itself check the sound, so its exit code below covers that too.
  const std::string command = std::string(MORVEL_CONVERT_PATH) +
                              " --verify --format musicxml" +
                              (readable ? " --readable" : "") + " -o " +
                              test::ShellQuote(score.string()) + " " +
                              test::ShellQuote(song.string()) + " 2>&1";
  const test::CommandResult converted = test::RunCommand(command);
  // A missing score is accepted for a song without notes, and there is then nothing for the other
  // tools to read.
  if (!fs::exists(score)) {
    EXPECT_NE(std::string::npos, converted.Output.find("No notes to convert"))
        << converted.Output;
    return;
  }
  EXPECT_EQ(0, converted.ExitCode) << converted.Output;
  EXPECT_EQ("", SchemaProblems(score));
  const fs::path ly = dir.Path() / "score.ly";
  const test::CommandResult read =
      test::RunCommand("musicxml2ly --output=" + test::ShellQuote(ly.string()) +
                       " " + test::ShellQuote(score.string()) + " 2>&1");
  // Stops here on failure, since LilyPond would have no usable input.
  ASSERT_EQ(0, read.ExitCode) << read.Output;
  const test::EngraveResult engraved = test::Engrave(ly, dir.Path());
  EXPECT_EQ(0, engraved.ExitCode) << engraved.Log;
  // Looks at the log as well as the exit code, so errors that LilyPond prints but survives still
  // count.
  EXPECT_TRUE(test::EngraveErrors(engraved.Log).empty()) << engraved.Log;
}

// The number of tracks of the MIDI file `midi`, from its header; 0 when it
// is none.
int MidiTracks(const std::string& midi) {
  // The header chunk is 14 bytes: the tag, a four-byte length, then format, track count and time
  // division of two bytes each. The count is big-endian at bytes 10 and 11, so 0x01 0x02 gives
  // 258. Without the casts, a byte from 0x80 up could be sign-extended and spoil the sum.
  if (midi.size() < 14 || midi.compare(0, 4, "MThd") != 0) return 0;
  return static_cast<unsigned char>(midi[10]) << 8 |
         static_cast<unsigned char>(midi[11]);
}

// The compressed container of corpus songs as MuseScore takes it: the file
// written plays into MIDI, and --verify, which plays such a container
// itself, hears the song's notes in it. Every eighth song, default and
// readable scores in turn: MuseScore takes seconds for each.
TEST(CorpusMxl, MuseScoreOpensAndVerifiesTheContainer) {
  const std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR " (CI=true)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  REQUIRE_TOOLS("mscore3");
  // Counts the songs that gave a score, so that the test cannot pass by skipping each one for want
  // of notes.
  int opened = 0;
  for (size_t i = 0; i < songs.size(); i += 8) {
    // Songs 0, 16 and 32 take the default score, songs 8, 24 and 40 the readable one.
    const bool readable = i / 8 % 2 == 1;
    SCOPED_TRACE(songs[i].filename().string() +
                 (readable ? " readable" : " default"));
    // A fresh directory for each song: in a shared one, the last song's score would still exist
    // and hide that this song wrote none.
    test::TempDir dir;
    const fs::path score = dir.Path() / "score.mxl";
    const test::CommandResult converted =
        test::RunCommand(std::string(MORVEL_CONVERT_PATH) + " --verify" +
                         (readable ? " --readable" : "") + " -o " +
                         test::ShellQuote(score.string()) + " " +
                         test::ShellQuote(songs[i].string()) + " 2>&1");
    if (!fs::exists(score)) {
      EXPECT_NE(std::string::npos, converted.Output.find("No notes to convert"))
          << converted.Output;
      continue;
    }
    EXPECT_EQ(0, converted.ExitCode) << converted.Output;
    const fs::path midi = dir.Path() / "score.mid";
    const test::CommandResult played =
        test::RunCommand("env QT_QPA_PLATFORM=offscreen mscore3 -o " +
                         test::ShellQuote(midi.string()) + " " +
                         test::ShellQuote(score.string()) + " 2>&1");
    EXPECT_EQ(0, played.ExitCode) << played.Output;
    // MuseScore reports success with an empty MIDI for a container it
    // cannot open: a track of tempo only.
    EXPECT_GT(MidiTracks(fs::exists(midi) ? test::ReadFile(midi) : ""), 1)
        << played.Output;
    ++opened;
  }
  EXPECT_GT(opened, 0) << "no corpus song gave a score";
}

// With an empty list GoogleTest would generate no test, and a missing corpus would go unnoticed.
// The one empty path makes the test run and report it.
std::vector<fs::path> Songs() {
  std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) songs.push_back({});  // reported as skipped
  return songs;
}

// Combine pairs each song with false and true, so ten songs make twenty tests.
INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusMusicXml,
    ::testing::Combine(::testing::ValuesIn(Songs()), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<fs::path, bool>>& info) {
      // GoogleTest wants unique test names without spaces or punctuation: "My Song-1.xrns" becomes
      // "My_Song_1_default". Stems must therefore still differ once their punctuation is replaced.
      // An empty path has an empty stem and is called "none".
      std::string name = std::get<0>(info.param).stem().string();
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      if (name.empty()) name = "none";
      return name + (std::get<1>(info.param) ? "_readable" : "_default");
    });

}  // namespace
}  // namespace morvel
