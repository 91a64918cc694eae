/*
 * Checks the exact MusicXML text written for small songs that are built in memory. A test
 * describes a song as fixture rows, and the helpers turn it into a model, a score head and then a
 * stream of measures that the writer renders to a string. Default scores take their look from
 * conversion and track settings, readable ones from a plan. Two tests compare a whole indented
 * document; the others flatten the text first, then compare a part or search it for fragments, so
 * they don't depend on indentation. The expected durations count divisions, of which a quarter has
 * four unless a case changes the line's value.
 */
#include "notation/musicxml_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "music/clef.h"
#include "music/drum_kit.h"
#include "music/score_builder.h"
#include "notation/lilypond_drums.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

// The page of a score of one staff: A4 at MuseScore's largest staff size.
constexpr const char* kOneStaffDefaults =
    "  <defaults>\n"
    "    <scaling>\n"
    "      <millimeters>7.056</millimeters>\n"
    "      <tenths>40</tenths>\n"
    "    </scaling>\n"
    "    <page-layout>\n"
    "      <page-height>1683</page-height>\n"
    "      <page-width>1190</page-width>\n"
    "      <page-margins type=\"both\">\n"
    "        <left-margin>56</left-margin>\n"
    "        <right-margin>56</right-margin>\n"
    "        <top-margin>56</top-margin>\n"
    "        <bottom-margin>56</bottom-margin>\n"
    "      </page-margins>\n"
    "    </page-layout>\n"
    "    <system-layout>\n"
    "      <system-distance>85</system-distance>\n"
    "    </system-layout>\n"
    "    <staff-layout>\n"
    "      <staff-distance>65</staff-distance>\n"
    "    </staff-layout>\n"
    "  </defaults>\n";

using test::FixtureRow;
using test::FixtureTrack;

// One track of one pattern.
std::string Song(const std::vector<FixtureRow>& rows, int lines = 16) {
  // The pattern's length, not its last row, decides where the music ends: a note with no OFF after
  // it sounds to the last line. With the default settings a line is a sixteenth, so 16 lines fill
  // one 4/4 bar and 32 fill two.
  return test::MakeSongDocument({{lines, {FixtureTrack{rows}}}}, {0});
}

// From the part list to the end of the flattened document.
std::string PartsOf(const std::string& xml) {
  // Dropping what stands before the part list keeps page layout and credits out of failure
  // messages. If there is no part list the whole text comes back, so that a failed search still
  // shows what was written.
  const std::string flat = test::FlatXml(xml);
  const size_t start = flat.find("<part-list>");
  return start == std::string::npos ? flat : flat.substr(start);
}

// The first part of the flattened document.
std::string FirstPart(const std::string& xml) {
  // Searching for "<part id=" passes over <part-list> and <part-name>, which come earlier. A
  // missing start makes the second search fail too, as it begins at npos, and both cases return
  // the whole flattened text.
  const std::string flat = test::FlatXml(xml);
  const size_t start = flat.find("<part id=");
  const size_t end = flat.find("</part>", start);
  if (start == std::string::npos || end == std::string::npos) return flat;
  // The 7 is the length of "</part>", so the closing tag belongs to the result and expected
  // strings can end with it.
  return flat.substr(start, end + 7 - start);
}

// What one run gives back: the document as text, and the messages that were collected while the
// score head was built, before any of the text was written.
struct Written {
  std::string Text;
  std::vector<std::string> Notes;  ///< voices moved into MusicXML's octaves
};

// The one path by which these tests reach the writer. The score head has to be built first,
// because both MeasuresOf and WriteMusicXml take it; the measures are then drawn while the writer
// runs. Model, score and statistics are locals that live until the writer has returned. Exceptions
// from any step pass through to the caller, which the test of too many octaves relies on.
Written WriteScore(const std::string& document,
                   const ConversionSettings& settings,
                   const TrackSettings& tracks, const ReadablePlan* plan) {
  const SongReading model = test::ModelOf(document);
  music::ScoreRequest request;
  // A null plan asks for the default score, a plan for the readable one. The pointer is borrowed,
  // so the plan must outlive this call.
  request.Plan = plan;
  // The writer throws for a pitch outside octaves 0 to 9, so the builder is asked to move such
  // voices by whole octaves beforehand and to report each move in `written.Notes`.
  request.MusicXmlOctaves = true;
  Written written;
  const music::Score score =
      music::BuildScoreHead(model, settings, tracks, request, written.Notes);
  // MeasuresOf needs somewhere to count; the tests here don't read the counts.
  ConversionStatistics statistics;
  std::ostringstream out;
  // "memory" stands in the place of an output file's name, which the writer uses in error texts
  // alone.
  WriteMusicXml(score, music::MeasuresOf(model, score, statistics), out,
                "memory");
  written.Text = out.str();
  return written;
}

// Renders without a plan, so meter, key, clef and octaves come from the two settings arguments.
// Left empty, they give the 4/4, C major, treble clef and tempo 160 that the first test spells
// out.
Written WriteDefault(const std::string& document,
                     const ConversionSettings& settings = {},
                     const TrackSettings& tracks = {}) {
  return WriteScore(document, settings, tracks, nullptr);
}

// Renders by a plan with empty track settings, so clef, octave offset and drums of a voice come
// from the plan; meter still comes from `settings`.
Written WriteReadable(const std::string& document, const ReadablePlan& plan,
                      const ConversionSettings& settings = {}) {
  return WriteScore(document, settings, {}, &plan);
}

// A readable voice for track 1, the track that Song fills. Its names differ from the track's own
// "StimmeA", which shows in the output whether the plan's name was used. Tests change further
// fields on the returned copy.
ReadableVoice Voice(std::string clef) {
  ReadableVoice voice;
  voice.Track = 1;
  voice.Name = "Lead";
  voice.ShortName = "Ld.";
  voice.Clef = music::ClefNamed(clef);
  return voice;
}

// A plan of one voice with no composer and no tempo. Without a tempo the part has neither a
// metronome mark nor a <sound> element, which is why several expected fragments go straight from
// </attributes> to <note>.
ReadablePlan PlanOf(const ReadableVoice& voice) {
  ReadablePlan plan;
  plan.Title = "Tune";
  plan.Voices = {voice};
  return plan;
}

TEST(WriteDefaultMusicXml, WritesTheWholeDocument) {
  // The page sizes in the shared defaults are tenths, 40 of them to 7.056 mm: A4's height of 297
  // mm gives 297 / 7.056 * 40 = 1683.7 and its width of 210 mm gives 1190.5, both written without
  // the fraction.
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
      "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
      "<score-partwise version=\"4.0\">\n"
      "  <identification>\n"
      "    <encoding>\n"
      "      <software>MORvel-Converter</software>\n"
      "    </encoding>\n"
      "  </identification>\n" +
          std::string(kOneStaffDefaults) +
          "  <part-list>\n"
          "    <score-part id=\"P1\">\n"
          "      <part-name print-object=\"no\">StimmeA</part-name>\n"
          "      <score-instrument id=\"P1-I1\">\n"
          "        <instrument-name>Piano</instrument-name>\n"
          "      </score-instrument>\n"
          "      <midi-instrument id=\"P1-I1\">\n"
          "        <midi-program>1</midi-program>\n"
          "      </midi-instrument>\n"
          "    </score-part>\n"
          "  </part-list>\n"
          "  <part id=\"P1\">\n"
          "    <measure number=\"1\">\n"
          "      <attributes>\n"
          "        <divisions>4</divisions>\n"
          "        <key>\n"
          "          <fifths>0</fifths>\n"
          "          <mode>major</mode>\n"
          "        </key>\n"
          "        <time>\n"
          "          <beats>4</beats>\n"
          "          <beat-type>4</beat-type>\n"
          "        </time>\n"
          "        <clef>\n"
          "          <sign>G</sign>\n"
          "          <line>2</line>\n"
          "        </clef>\n"
          "      </attributes>\n"
          "      <sound tempo=\"160\"/>\n"
          "      <note>\n"
          "        <pitch>\n"
          "          <step>C</step>\n"
          "          <octave>4</octave>\n"
          "        </pitch>\n"
          "        <duration>8</duration>\n"
          "        <voice>1</voice>\n"
          "        <type>half</type>\n"
          "      </note>\n"
          "      <note>\n"
          "        <pitch>\n"
          "          <step>E</step>\n"
          "          <octave>4</octave>\n"
          "        </pitch>\n"
          "        <duration>8</duration>\n"
          "        <voice>1</voice>\n"
          "        <type>half</type>\n"
          "      </note>\n"
          "    </measure>\n"
          "  </part>\n"
          "</score-partwise>\n",
      WriteDefault(Song({{0, {"C-4"}}, {8, {"E-4"}}})).Text);
}

// Runs the default score through one setting or one musical situation per case and compares the
// complete first part, so an extra element fails as surely as a missing one.
TEST(WriteDefaultMusicXml, SoundsEachVoiceAsTheDefaultScoreDoes) {
  // Each settings object departs from the defaults in one respect, so that a failing case points
  // at one cause. For `waltz` that is F sharp minor in 3/4, expected as three fifths with mode
  // minor; for `halves` a line worth a half note in 2/2.
  ConversionSettings flats, noTies, noDots, waltz, halves;
  flats.SharpAccidentals = false;
  noTies.TieNotes = false;
  noDots.DottedNotes = false;
  waltz.TimeSignatureNumerator = 3;
  waltz.KeyName = "Fis";
  waltz.MajorMode = false;
  halves.LineNoteValue = 2;
  halves.TimeSignatureNumerator = 2;
  halves.TimeSignatureDenominator = 2;
  // Track settings are keyed by track number, counted from 1. The shift sets the octave of the c
  // that the relative music starts from: 0 means C3, where the bass case expects its note, and 2
  // means C5, whose nearest a is A4, an octave above the A3 of the default start.
  TrackSettings bass, twoUp;
  bass[1].Clef = 4;
  bass[1].OctaveShift = 0;
  twoUp[1].OctaveShift = 2;
  // The opening shared by the cases that keep the default meter, key, clef and line value, up to
  // the first note. Cases that change one of these write out their own opening.
  const std::string treble =
      "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4"
      "</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
      "<beats>4</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
      "<line>2</line></clef></attributes><sound tempo=\"160\"/>";
  // A default score closes its last measure with no bar line element, unlike the readable score,
  // which ends with a light-heavy one.
  const std::string end = "</measure></part>";
  // Builds a note without its closing tag, so that the caller can add a dot or notations, or just
  // "</note>". `more` goes between duration and voice, the place MusicXML's element order gives to
  // <tie>. For instance pitch("D", 4, 4, "quarter", tieStart) + tiedStart is a complete quarter
  // that begins a tie.
  const auto pitch = [](const char* step, int octave, int duration,
                        const char* type, const std::string& more = "") {
    return std::string("<note><pitch><step>") + step + "</step><octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" +
           std::to_string(duration) + "</duration>" + more +
           "<voice>1</voice><type>" + type + "</type>";
  };
  // MusicXML states a tie twice: <tie> for the sound, here, and <tied> for the drawn curve, inside
  // the notations below. The cases expect both.
  const std::string tieStart = "<tie type=\"start\"/>";
  const std::string tieStop = "<tie type=\"stop\"/>";
  // Closes the note that `pitch` leaves open; adding another "</note>" after it would unbalance
  // the expected text.
  const std::string tiedStart =
      "<notations><tied type=\"start\"/></notations></note>";
  const std::string tiedStop =
      "<notations><tied type=\"stop\"/></notations></note>";
  // One row of the table: a song, the settings it is written with, and the whole first part it
  // must give. `name` shows up in the failure message alone.
  struct Case {
    const char* name;
    std::string document;
    ConversionSettings settings;
    TrackSettings tracks;
    std::string expected;
  };
  const Case cases[] = {
      {"tied over the bar line",
       Song({{12, {"D-4"}}, {20, {"OFF"}}}, 32),
       {},
       {},
       treble +
           "<note><rest/><duration>12</duration><voice>1</voice><type>half"
           "</type><dot/></note>" +
           pitch("D", 4, 4, "quarter", tieStart) + tiedStart +
           "</measure><measure number=\"2\">" +
           pitch("D", 4, 4, "quarter", tieStop) + tiedStop +
           "<note><rest/><duration>12</duration><voice>1</voice><type>half"
           "</type><dot/></note>" +
           end},
      {"without ties the note goes on as a rest",
       Song({{12, {"D-4"}}, {20, {"OFF"}}}, 32),
       noTies,
       {},
       treble +
           "<note><rest/><duration>12</duration><voice>1</voice><type>half"
           "</type><dot/></note>" +
           pitch("D", 4, 4, "quarter") +
           "</note></measure><measure number=\"2\"><note><rest/><duration>4"
           "</duration><voice>1</voice><type>quarter</type></note><note>"
           "<rest/><duration>12</duration><voice>1</voice><type>half</type>"
           "<dot/></note>" +
           end},
      // "\relative c'" puts an a below its c and the next c above it.
      {"the relative start's octaves",
       Song({{0, {"A-4"}}, {4, {"C-5"}}}, 8),
       {},
       {},
       treble + pitch("A", 3, 4, "quarter") + "</note>" +
           pitch("C", 4, 4, "quarter") + "</note>" + end},
      {"the track's octave shift",
       Song({{0, {"A-4"}}}, 4),
       {},
       twoUp,
       treble + pitch("A", 4, 4, "quarter") + "</note>" + end},
      {"the track's clef",
       Song({{0, {"C-3"}}}, 4),
       {},
       bass,
       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4"
       "</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
       "<beats>4</beats><beat-type>4</beat-type></time><clef><sign>F</sign>"
       "<line>4</line></clef></attributes><sound tempo=\"160\"/>" +
           pitch("C", 3, 4, "quarter") + "</note>" + end},
      {"a chord",
       Song({{0, {"C-4", "E-4", "G-4"}}}, 4),
       {},
       {},
       treble + pitch("C", 4, 4, "quarter") +
           "</note><note><chord/><pitch><step>E</step><octave>4</octave>"
           "</pitch><duration>4</duration><voice>1</voice><type>quarter"
           "</type></note><note><chord/><pitch><step>G</step><octave>4"
           "</octave></pitch><duration>4</duration><voice>1</voice><type>"
           "quarter</type></note>" +
           end},
      {"sharps",
       Song({{0, {"C#4"}}, {1, {"E#4"}}, {2, {"B#4"}}}, 3),
       {},
       {},
       treble +
           "<note><pitch><step>C</step><alter>1</alter><octave>4</octave>"
           "</pitch><duration>1</duration><voice>1</voice><type>16th</type>"
           "</note><note><pitch><step>E</step><alter>1</alter><octave>4"
           "</octave></pitch><duration>1</duration><voice>1</voice><type>"
           "16th</type></note><note><pitch><step>B</step><alter>1</alter>"
           "<octave>4</octave></pitch><duration>1</duration><voice>1</voice>"
           "<type>16th</type></note>" +
           end},
      // Flats name a sharp by the letter above: E# is F, B# the next C.
      {"flats",
       Song({{0, {"C#4"}}, {1, {"E#4"}}, {2, {"B#4"}}}, 3),
       flats,
       {},
       treble +
           "<note><pitch><step>D</step><alter>-1</alter><octave>4</octave>"
           "</pitch><duration>1</duration><voice>1</voice><type>16th</type>"
           "</note>" +
           pitch("F", 4, 1, "16th") + "</note>" + pitch("C", 5, 1, "16th") +
           "</note>" + end},
      {"dotted",
       Song({{0, {"C-4"}}, {3, {"E-4"}}}, 6),
       {},
       {},
       treble + pitch("C", 4, 3, "eighth") + "<dot/></note>" +
           pitch("E", 4, 3, "eighth") + "<dot/></note>" + end},
      {"without dots, tied",
       Song({{0, {"C-4"}}, {3, {"E-4"}}}, 6),
       noDots,
       {},
       treble + pitch("C", 4, 2, "eighth", tieStart) + tiedStart +
           pitch("C", 4, 1, "16th", tieStop) + tiedStop +
           pitch("E", 4, 2, "eighth", tieStart) + tiedStart +
           pitch("E", 4, 1, "16th", tieStop) + tiedStop + end},
      {"meter and minor key",
       Song({{0, {"F#4"}}}, 12),
       waltz,
       {},
       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>4"
       "</divisions><key><fifths>3</fifths><mode>minor</mode></key><time>"
       "<beats>3</beats><beat-type>4</beat-type></time><clef><sign>G</sign>"
       "<line>2</line></clef></attributes><sound tempo=\"160\"/><note><pitch>"
       "<step>F</step><alter>1</alter><octave>4</octave></pitch><duration>12"
       "</duration><voice>1</voice><type>half</type><dot/></note>" +
           end},
      // A line of 1/2 is two quarters: one division a quarter.
      {"half-note lines",
       Song({{0, {"C-4"}}, {1, {"E-4"}}}, 3),
       halves,
       {},
       "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1"
       "</divisions><key><fifths>0</fifths><mode>major</mode></key><time>"
       "<beats>2</beats><beat-type>2</beat-type></time><clef><sign>G</sign>"
       "<line>2</line></clef></attributes><sound tempo=\"160\"/>" +
           pitch("C", 4, 2, "half") + "</note>" +
           pitch("E", 4, 2, "half", tieStart) + tiedStart +
           "</measure><measure number=\"2\">" +
           pitch("E", 4, 2, "half", tieStop) + tiedStop + end},
  };
  // The comparison is for equality, not a search, so the order of elements within notes and
  // attributes is checked as well.
  for (const Case& c : cases)
    EXPECT_EQ(c.expected,
              FirstPart(WriteDefault(c.document, c.settings, c.tracks).Text))
        << c.name;
}

TEST(WriteReadableMusicXml, WritesTheWholeDocument) {
  // Composer and tempo are set here since PlanOf leaves them out. The composer adds both a
  // <creator> and a credit on the page; the tempo brings a metronome direction that carries the
  // <sound> element itself.
  ReadablePlan plan = PlanOf(Voice("treble"));
  plan.Composer = "Zenon";
  plan.BeatsPerMinute = 120;
  // Credit positions follow from the page of 1190 by 1683 tenths with margins of 56: the title is
  // centred at 1190 / 2 = 595 and its top lies at 1683 - 56 = 1627, the composer ends at 1190 - 56
  // = 1134. The octave line opens before the first note of bar 1, though C-7 comes second, and the
  // notes under it keep their sounding octave.
  EXPECT_EQ(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
      "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">\n"
      "<score-partwise version=\"4.0\">\n"
      "  <work>\n"
      "    <work-title>Tune</work-title>\n"
      "  </work>\n"
      "  <identification>\n"
      "    <creator type=\"composer\">Zenon</creator>\n"
      "    <encoding>\n"
      "      <software>MORvel-Converter</software>\n"
      "    </encoding>\n"
      "  </identification>\n" +
          std::string(kOneStaffDefaults) +
          "  <credit page=\"1\">\n"
          "    <credit-type>title</credit-type>\n"
          "    <credit-words default-x=\"595\" default-y=\"1627\" "
          "font-size=\"22\" justify=\"center\" valign=\"top\">Tune"
          "</credit-words>\n"
          "  </credit>\n"
          "  <credit page=\"1\">\n"
          "    <credit-type>composer</credit-type>\n"
          "    <credit-words default-x=\"1134\" default-y=\"1561\" "
          "font-size=\"12\" justify=\"right\" valign=\"top\">Zenon"
          "</credit-words>\n"
          "  </credit>\n"
          "  <part-list>\n"
          "    <score-part id=\"P1\">\n"
          "      <part-name>Lead</part-name>\n"
          "      <part-abbreviation>Ld.</part-abbreviation>\n"
          "      <score-instrument id=\"P1-I1\">\n"
          "        <instrument-name>Piano</instrument-name>\n"
          "      </score-instrument>\n"
          "      <midi-instrument id=\"P1-I1\">\n"
          "        <midi-program>1</midi-program>\n"
          "      </midi-instrument>\n"
          "    </score-part>\n"
          "  </part-list>\n"
          "  <part id=\"P1\">\n"
          "    <measure number=\"1\">\n"
          "      <attributes>\n"
          "        <divisions>4</divisions>\n"
          "        <key>\n"
          "          <fifths>0</fifths>\n"
          "          <mode>major</mode>\n"
          "        </key>\n"
          "        <time>\n"
          "          <beats>4</beats>\n"
          "          <beat-type>4</beat-type>\n"
          "        </time>\n"
          "        <clef>\n"
          "          <sign>G</sign>\n"
          "          <line>2</line>\n"
          "        </clef>\n"
          "      </attributes>\n"
          "      <direction placement=\"above\">\n"
          "        <direction-type>\n"
          "          <metronome>\n"
          "            <beat-unit>quarter</beat-unit>\n"
          "            <per-minute>120</per-minute>\n"
          "          </metronome>\n"
          "        </direction-type>\n"
          "        <sound tempo=\"120\"/>\n"
          "      </direction>\n"
          "      <direction placement=\"above\">\n"
          "        <direction-type>\n"
          "          <octave-shift type=\"down\" size=\"8\"/>\n"
          "        </direction-type>\n"
          "      </direction>\n"
          "      <note>\n"
          "        <pitch>\n"
          "          <step>C</step>\n"
          "          <octave>4</octave>\n"
          "        </pitch>\n"
          "        <duration>8</duration>\n"
          "        <voice>1</voice>\n"
          "        <type>half</type>\n"
          "      </note>\n"
          "      <note>\n"
          "        <pitch>\n"
          "          <step>C</step>\n"
          "          <octave>7</octave>\n"
          "        </pitch>\n"
          "        <duration>8</duration>\n"
          "        <tie type=\"start\"/>\n"
          "        <voice>1</voice>\n"
          "        <type>half</type>\n"
          "        <notations>\n"
          "          <tied type=\"start\"/>\n"
          "        </notations>\n"
          "      </note>\n"
          "    </measure>\n"
          "    <measure number=\"2\">\n"
          "      <note>\n"
          "        <pitch>\n"
          "          <step>C</step>\n"
          "          <octave>7</octave>\n"
          "        </pitch>\n"
          "        <duration>16</duration>\n"
          "        <tie type=\"stop\"/>\n"
          "        <voice>1</voice>\n"
          "        <type>whole</type>\n"
          "        <notations>\n"
          "          <tied type=\"stop\"/>\n"
          "        </notations>\n"
          "      </note>\n"
          "      <direction placement=\"above\">\n"
          "        <direction-type>\n"
          "          <octave-shift type=\"stop\" size=\"8\"/>\n"
          "        </direction-type>\n"
          "      </direction>\n"
          "      <barline location=\"right\">\n"
          "        <bar-style>light-heavy</bar-style>\n"
          "      </barline>\n"
          "    </measure>\n"
          "  </part>\n"
          "</score-partwise>\n",
      WriteReadable(Song({{0, {"C-4"}}, {8, {"C-7"}}}, 32), plan).Text);
}

// Checks one decision of the plan per case by searching for a fragment. The fragments are long
// where order matters, as in the changes from one octave line to the next, and short where one
// value tells enough.
TEST(WriteReadableMusicXml, WritesWhatThePlanSays) {
  // On a clef with an octave change the pitches stay at their sounding octave: C-2 is expected as
  // octave 2 beside a clef-octave-change of -1.
  ReadableVoice bassOctaveDown = Voice("bass_8");
  ReadableVoice movedUp = Voice("treble");
  // An offset of 1 raises the written pitch itself, so C-4 is expected in octave 5.
  movedUp.OctaveOffset = 1;
  ReadableVoice drums = Voice("treble");
  // For a drum voice the instrument of a cell decides the piece, not its pitch. The map knows "00"
  // and "01"; the last cell of the drum song gets "02", which it lacks, and must come out as the
  // bass drum. WithInstrument counts note cells from 0, so 2 is the chord's D-4 and 3 is the E-4.
  drums.Drums = true;
  drums.DrumOfInstrument = {{"00", music::KitPiece::ClosedHiHat},
                            {"01", music::KitPiece::Snare}};
  // Two meters whose beat is not a quarter, needed to tell the metronome's number from the tempo
  // of <sound>: 90 half notes a minute are 180 quarters, and 125 eighths are 62.5.
  ConversionSettings cut, sixEight;
  cut.TimeSignatureNumerator = 2;
  cut.TimeSignatureDenominator = 2;
  sixEight.TimeSignatureNumerator = 6;
  sixEight.TimeSignatureDenominator = 8;
  // The chord's second cell plays instrument 01, the last note one the plan
  // gives no drum.
  const std::string drumSong = test::WithInstrument(
      test::WithInstrument(
          Song({{0, {"C-4"}}, {4, {"C-4", "D-4"}}, {8, {"E-4"}}}), 2, "01"),
      3, "02");
  // `beatsPerMinute` stays empty in the cases that aren't about tempo, which keeps the metronome
  // out of their fragments.
  struct Case {
    const char* name;
    std::string document;
    ReadableVoice voice;
    ConversionSettings settings;
    std::optional<int32_t> beatsPerMinute;
    std::string expected;  // in the flattened document from the part list
  };
  const Case cases[] = {
      {"true octaves on an octave clef",
       Song({{0, {"C-2"}}}, 4),
       bassOctaveDown,
       {},
       {},
       "<clef><sign>F</sign><line>4</line><clef-octave-change>-1"
       "</clef-octave-change></clef></attributes><note><pitch><step>C</step>"
       "<octave>2</octave></pitch>"},
      {"the user's octave",
       Song({{0, {"C-4"}}}, 4),
       movedUp,
       {},
       {},
       "<step>C</step><octave>5</octave>"},
      {"a bar of rest as a measure rest",
       Song({{0, {"C-4"}}, {16, {"OFF"}}}, 32),
       Voice("treble"),
       {},
       {},
       "<measure number=\"2\"><note><rest measure=\"yes\"/><duration>16"
       "</duration><voice>1</voice></note><barline location=\"right\">"
       "<bar-style>light-heavy</bar-style></barline></measure>"},
      {"rests and notes spelled against the beat",
       Song({{0, {"C-4"}}, {1, {"OFF"}}, {6, {"E-4"}}}),
       Voice("treble"),
       {},
       {},
       // The short note is written as it sounds: MuseScore plays a
       // staccato at its written length.
       "<type>16th</type></note><note><rest/><duration>1</duration><voice>1"
       "</voice><type>16th</type></note><note><rest/><duration>2</duration>"
       "<voice>1</voice><type>eighth</type></note><note><rest/><duration>2"
       "</duration><voice>1</voice><type>eighth</type></note><note><pitch>"
       "<step>E</step><octave>4</octave></pitch><duration>2</duration>"},
      {"8va, then 15ma, then none, by the bar",
       Song({{0, {"C-4"}}, {16, {"C-7"}}, {32, {"C-8"}}, {48, {"C-4"}}}, 64),
       Voice("treble"),
       {},
       {},
       "<measure number=\"2\"><direction placement=\"above\"><direction-type>"
       "<octave-shift type=\"down\" size=\"8\"/></direction-type></direction>"
       "<note><pitch><step>C</step><octave>7</octave></pitch><duration>16"
       "</duration><voice>1</voice><type>whole</type></note></measure>"
       "<measure number=\"3\"><direction placement=\"above\"><direction-type>"
       "<octave-shift type=\"stop\" size=\"8\"/></direction-type></direction>"
       "<direction placement=\"above\"><direction-type><octave-shift type="
       "\"down\" size=\"15\"/></direction-type></direction><note><pitch><step>"
       "C</step><octave>8</octave></pitch><duration>16</duration><voice>1"
       "</voice><type>whole</type></note></measure><measure number=\"4\">"
       "<direction placement=\"above\"><direction-type><octave-shift type="
       "\"stop\" size=\"15\"/></direction-type></direction><note><pitch><step>"
       "C</step><octave>4</octave>"},
      // General MIDI keys count from 1 in MusicXML: bd 36 is 37.
      {"drums: instruments by name and key",
       drumSong,
       drums,
       {},
       {},
       "<score-instrument id=\"P1-bd\"><instrument-name>Bass Drum 1"
       "</instrument-name></score-instrument><score-instrument id=\"P1-sn\">"
       "<instrument-name>Acoustic Snare</instrument-name></score-instrument>"
       "<score-instrument id=\"P1-hhc\"><instrument-name>Closed Hi-Hat"
       "</instrument-name></score-instrument>"
       "<midi-instrument id=\"P1-bd\"><midi-channel>10</midi-channel>"
       "<midi-unpitched>37</midi-unpitched></midi-instrument>"
       "<midi-instrument id=\"P1-sn\"><midi-channel>10</midi-channel>"
       "<midi-unpitched>39</midi-unpitched></midi-instrument>"
       "<midi-instrument id=\"P1-hhc\"><midi-channel>10</midi-channel>"
       "<midi-unpitched>43</midi-unpitched></midi-instrument>"},
      {"drums on the percussion staff, bd where the plan names none, a beat "
       "each",
       drumSong,
       drums,
       {},
       {},
       "<attributes><divisions>4</divisions><time><beats>4</beats><beat-type>"
       "4</beat-type></time><clef><sign>percussion</sign></clef></attributes>"
       "<direction placement=\"above\"><direction-type><words font-size=\"7\">"
       "Closed Hi-Hat: x, space above; Acoustic Snare: 3rd space; Bass Drum 1: "
       "bottom space</words></direction-type></direction>"
       "<note><unpitched><display-step>G</display-step><display-octave>5"
       "</display-octave></unpitched><duration>4</duration><instrument "
       "id=\"P1-hhc\"/><voice>1</voice><type>quarter</type><stem>up</stem>"
       "<notehead>x</notehead></note><note><unpitched><display-step>G"
       "</display-step><display-octave>5</display-octave></unpitched>"
       "<duration>4</duration><instrument id=\"P1-hhc\"/><voice>1</voice>"
       "<type>quarter</type><stem>up</stem><notehead>x</notehead></note>"
       "<note><chord/><unpitched><display-step>C</display-step>"
       "<display-octave>5</display-octave></unpitched><duration>4</duration>"
       "<instrument id=\"P1-sn\"/><voice>1</voice><type>quarter</type>"
       "<stem>up</stem></note><note><rest/><duration>8</duration><voice>1"
       "</voice><type>half</type></note><backup><duration>16</duration>"
       "</backup><note><rest/><duration>8</duration><voice>2</voice><type>"
       "half</type></note><note><unpitched><display-step>F</display-step>"
       "<display-octave>4</display-octave></unpitched><duration>4</duration>"
       "<instrument id=\"P1-bd\"/><voice>2</voice><type>quarter</type>"
       "<stem>down</stem></note><note><rest/><duration>4</duration>"},
      // MusicXML's tempo counts quarter notes, the metronome the beat.
      {"a tempo in half notes", Song({{0, {"C-4"}}}), Voice("treble"), cut, 90,
       "<direction placement=\"above\"><direction-type><metronome><beat-unit>"
       "half</beat-unit><per-minute>90</per-minute></metronome>"
       "</direction-type><sound tempo=\"180\"/></direction>"},
      {"a tempo in eighth notes", Song({{0, {"C-4"}}}, 12), Voice("treble"),
       sixEight, 125,
       "<metronome><beat-unit>eighth</beat-unit><per-minute>125</per-minute>"
       "</metronome></direction-type><sound tempo=\"62.5\"/></direction>"},
  };
  // The tempo goes into a fresh plan for each case, so nothing carries over from one to the next.
  for (const Case& c : cases) {
    ReadablePlan plan = PlanOf(c.voice);
    plan.BeatsPerMinute = c.beatsPerMinute;
    // Takes the text from the part list on, not the first part alone, because the drum case looks
    // for instruments that are declared in the part list.
    const std::string parts =
        PartsOf(WriteReadable(c.document, plan, c.settings).Text);
    EXPECT_NE(std::string::npos, parts.find(c.expected))
        << c.name << ": no\n"
        << c.expected << "\nin\n"
        << parts;
  }
}

// A multi-bar rest stands in the first measure of a run of whole-bar
// rests and names its length; the measures stay, for playback.
// A part names and sounds its instrument, and a transposing one is written
// above its sound with what the player adds to sound it: a bass guitar an
// octave, a B-flat trumpet's part a major second in D major's signature.
TEST(WriteReadableMusicXml, NamesSoundsAndTransposesTheInstrument) {
  // `transposition` is in semitones from sounding to written pitch, and the <transpose> element
  // holds the way back with the opposite sign. `expected` lists separate fragments whose order
  // isn't checked.
  struct Case {
    const char* instrument;
    int transposition;
    std::vector<std::string> expected;  // in the flattened document
  };
  // C-4 sounds the same in the three cases. For the bass guitar it is written 12 semitones higher,
  // as C5, and the whole octave goes into octave-change with chromatic 0. For the trumpet it is
  // written 2 higher, as D4, and C major becomes the two sharps of D major. MusicXML counts MIDI
  // programs from 1, so piano is 1 and trumpet 57.
  const Case cases[] = {
      {"",
       0,
       {"<instrument-name>Piano</instrument-name></score-instrument>",
        "<midi-program>1</midi-program>", "<octave>4</octave>"}},
      {"bass-guitar",
       12,
       {"<instrument-name>Bass Guitar</instrument-name><instrument-sound>"
        "pluck.bass.electric</instrument-sound>",
        "<midi-program>34</midi-program>",
        "</clef><transpose><diatonic>0</diatonic><chromatic>0</chromatic>"
        "<octave-change>-1</octave-change></transpose>",
        "<step>C</step><octave>5</octave>"}},
      {"trumpet",
       2,
       {"<instrument-sound>brass.trumpet.bflat</instrument-sound>",
        "<midi-program>57</midi-program>", "<fifths>2</fifths>",
        "<transpose><diatonic>-1</diatonic><chromatic>-2</chromatic>"
        "</transpose>",
        "<step>D</step><octave>4</octave>"}},
  };
  // Builds a new voice for each instrument; the trace names it in failures, where the empty name
  // stands for the case without one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instrument);
    ReadableVoice voice = Voice("treble");
    voice.Instrument = c.instrument;
    voice.Transposition = c.transposition;
    // Flattens the whole document, since the instrument's name and program stand in the part list
    // but its key, transposition and pitches in the part.
    const std::string flat =
        test::FlatXml(WriteReadable(Song({{0, {"C-4"}}}), PlanOf(voice)).Text);
    for (const std::string& text : c.expected)
      EXPECT_NE(std::string::npos, flat.find(text)) << text << "\n" << flat;
    // An untransposed part must leave the element out altogether, not write it with zeros. A
    // search for expected fragments can't show that, hence the separate check.
    if (c.transposition == 0) {
      EXPECT_EQ(std::string::npos, flat.find("<transpose>"));
    }
  }
}

// Checks where a run of resting bars starts, how long it says it is and that its bars are still
// written one by one. A run can lie between notes, open the piece or close it.
TEST(WriteReadableMusicXml, GathersRunsOfWholeBarRestsIntoMultiBarRests) {
  // A rest marked as a full measure carries no <type>, as its length is that of the bar in
  // whatever meter.
  const std::string rest =
      "<note><rest measure=\"yes\"/><duration>16</duration><voice>1</voice>"
      "</note>";
  // Closes </attributes> without opening it. In the first measure the element is already open for
  // divisions, key, time and clef, and the run must join it there; in later measures the cases put
  // "<attributes>" in front themselves.
  const auto run = [](int measures) {
    return "<measure-style><multiple-rest>" + std::to_string(measures) +
           "</multiple-rest></measure-style></attributes>";
  };
  // A complete whole note in octave 4, closing tag included.
  const auto whole = [](const char* step) {
    return std::string("<note><pitch><step>") + step +
           "</step><octave>4</octave></pitch><duration>16</duration><voice>1"
           "</voice><type>whole</type></note>";
  };
  // The last bar of a readable score, with its final bar line, which pins down that nothing
  // follows the expected measures.
  const std::string end =
      "<barline location=\"right\"><bar-style>light-heavy</bar-style>"
      "</barline></measure></part>";
  struct Case {
    const char* name;
    std::string document;
    std::string expected;  // in the flattened first part
  };
  const Case cases[] = {
      {"between notes", Song({{0, {"C-4"}}, {16, {"OFF"}}, {64, {"D-4"}}}, 80),
       "<measure number=\"2\"><attributes>" + run(3) + rest +
           "</measure><measure number=\"3\">" + rest +
           "</measure><measure number=\"4\">" + rest +
           "</measure><measure number=\"5\">" + whole("D") + end},
      {"from the first measure, with its attributes", Song({{48, {"C-4"}}}, 64),
       "<line>2</line></clef>" + run(3) + rest +
           "</measure><measure number=\"2\">" + rest +
           "</measure><measure number=\"3\">" + rest +
           "</measure><measure number=\"4\">" + whole("C") + end},
      {"to the last measure", Song({{0, {"C-4"}}, {16, {"OFF"}}}, 48),
       "<measure number=\"2\"><attributes>" + run(2) + rest +
           "</measure><measure number=\"3\">" + rest + end},
      {"a single bar stays a measure rest",
       Song({{0, {"C-4"}}, {16, {"OFF"}}, {32, {"D-4"}}}, 48),
       "<measure number=\"2\">" + rest + "</measure><measure number=\"3\">" +
           whole("D") + end},
  };
  // Searches the first part alone, where measure rests and their styles stand.
  for (const Case& c : cases) {
    const std::string part =
        FirstPart(WriteReadable(c.document, PlanOf(Voice("treble"))).Text);
    EXPECT_NE(std::string::npos, part.find(c.expected))
        << c.name << ": no\n"
        << c.expected << "\nin\n"
        << part;
  }
}

// A bar cut to five sixteenths that only rests shows one rest of the bar,
// not a quarter and a sixteenth.
TEST(WriteReadableMusicXml, RestsACutBarWithOneRestOfTheBar) {
  ReadablePlan plan = PlanOf(Voice("treble"));
  // A cut puts a bar line at that line of the song. Bar 2 thus runs from 16 to 21, five
  // sixteenths, and is written in 5/16; the 16 lines from 21 to 37 then make a full bar again.
  plan.BarCuts = {21};
  const std::string part = FirstPart(
      WriteReadable(Song({{0, {"C-4"}}, {16, {"OFF"}}, {21, {"E-4"}}}, 37),
                    plan)
          .Text);
  // The changed meter stands in attributes of its own with no key or clef, as these stay the same.
  // The rest lasts 5 divisions and has no <type>, which no single undotted or dotted value could
  // name.
  const std::string expected =
      "<measure number=\"2\"><attributes><time><beats>5</beats>"
      "<beat-type>16</beat-type></time></attributes><note><rest "
      "measure=\"yes\"/><duration>5</duration><voice>1</voice></note>"
      "</measure>";
  EXPECT_NE(std::string::npos, part.find(expected)) << part;
}

// Combines a cut bar, two tempo changes and a section name in one short song, so that the order of
// these elements at a bar line is checked too: attributes, rehearsal mark, tempo, then the note.
TEST(WriteReadableMusicXml, ChangesMeterTempoAndSectionWhereTheSongDoes) {
  ReadablePlan plan = PlanOf(Voice("treble"));
  plan.BeatsPerMinute = 120;
  plan.BarCuts = {4};  // the first bar is cut to a quarter
  plan.TempoChanges = {{2, music::Tempo{4, 90, true}},
                       {4, music::Tempo{4, 120, true}}};
  plan.Rehearsals = {{1, "Verse & Chorus"}};  // at the next bar line
  const Written written =
      WriteReadable(Song({{0, {"C-4"}}, {4, {"E-4"}}}, 20), plan);
  const std::string part = FirstPart(written.Text);
  // The metronome mark with its sound for a beat of a quarter, where both numbers are the same.
  const auto tempo = [](int perMinute) {
    const std::string n = std::to_string(perMinute);
    return "<direction placement=\"above\"><direction-type><metronome>"
           "<beat-unit>quarter</beat-unit><per-minute>" +
           n + "</per-minute></metronome></direction-type><sound tempo=\"" + n +
           "\"/></direction>";
  };
  // The first measure starts in the cut bar's meter; a tempo later in a
  // bar stands where a forward step reaches.
  for (const std::string& expected :
       {std::string("<time><beats>1</beats><beat-type>4</beat-type></time>"),
        tempo(120) + "<forward><duration>2</duration></forward>" + tempo(90) +
            "<backup><duration>2</duration></backup><note>",
        std::string("<measure number=\"2\"><attributes><time><beats>4</beats>"
                    "<beat-type>4</beat-type></time></attributes>"
                    "<direction placement=\"above\"><direction-type>"
                    "<rehearsal enclosure=\"square\">Verse &amp; Chorus"
                    "</rehearsal></direction-type></direction>") +
            tempo(120) + "<note>"})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

// Bars 2 and 3 repeat bar 1 and bar 4 doesn't, so the marking starts in 2 and stops in 4. The
// notes must still be written in the marked bars, as a player would otherwise have nothing to
// sound there.
TEST(WriteReadableMusicXml, MarksSimileBarsAndKeepsTheirNotesForPlayback) {
  const std::string part = FirstPart(
      WriteReadable(
          Song({{0, {"C-4"}}, {16, {"C-4"}}, {32, {"C-4"}}, {48, {"E-4"}}}, 64),
          PlanOf(Voice("treble")))
          .Text);
  // Left open after the pitch, because the fragments need to show no more than that a note is
  // present.
  const std::string note =
      "<note><pitch><step>C</step><octave>4</octave></pitch>";
  // Bar 3 must go from its measure tag straight to the note: the style begun in bar 2 still holds
  // and isn't started a second time.
  for (const std::string& expected :
       {"<measure number=\"2\"><attributes><measure-style><measure-repeat "
        "type=\"start\">1</measure-repeat></measure-style></attributes>" +
            note,
        "<measure number=\"3\">" + note,
        std::string("<measure number=\"4\"><attributes><measure-style>"
                    "<measure-repeat type=\"stop\"/></measure-style>"
                    "</attributes><note><pitch><step>E</step>")})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

// A group of two or four bars played again is marked over as many bars.
TEST(WriteReadableMusicXml, MarksSimilesOfGroupsByTheirBars) {
  // The mark belongs in the first bar of the second play and the stop in the bar after it:
  // measures 3 and 5 for a group of two, 5 and 9 for a group of four.
  for (const int bars : {2, 4}) {
    SCOPED_TRACE(bars);
    // Four different notes, so that neither group contains a shorter repetition which could be
    // marked instead.
    const std::vector<std::string> notes = {"C-4", "E-4", "G-4", "A-4"};
    std::vector<FixtureRow> rows;
    // Writes the group twice, one note a bar. With two bars `i % bars` gives C, E, C, E; with four
    // C, E, G, A and the same again.
    for (int i = 0; i < 2 * bars; ++i)
      rows.push_back({16 * i, {notes[static_cast<size_t>(i % bars)]}});
    // A different note in bar 2 * bars + 1 ends the repetition and gives the stop a measure to
    // stand in. The pattern's length of 32 * bars + 16 lines leaves that note one full bar.
    rows.push_back({32 * bars, {"B-4"}});
    const std::string part = FirstPart(
        WriteReadable(Song(rows, 32 * bars + 16), PlanOf(Voice("treble")))
            .Text);
    for (const std::string& expected :
         {"<measure number=\"" + std::to_string(bars + 1) +
              "\"><attributes><measure-style><measure-repeat type=\"start\">" +
              std::to_string(bars) + "</measure-repeat>",
          "<measure number=\"" + std::to_string(2 * bars + 1) +
              "\"><attributes><measure-style><measure-repeat type=\"stop\"/>"})
      EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                        << expected << "\nin\n"
                                                        << part;
  }
}

// Repeat signs stand as bar lines of the first play, which MuseScore plays
// as often as the backward sign says; the first staff says it over the end.
// A whole-bar rest within the signs joins no multi-bar rest.
TEST(WriteReadableMusicXml, WritesARepeatsFirstPlayBetweenRepeatBarLines) {
  ReadablePlan plan = PlanOf(Voice("treble"));
  plan.Repeats = {{16, 32, 3}};
  std::vector<FixtureRow> rows = {{0, {"C-4"}}};
  // Spells out all three plays as the song holds them, each a bar of rest and a bar of E-4. The
  // score is to write the first one alone, as measures 2 and 3.
  for (int play = 0; play < 3; ++play) {
    rows.push_back({32 * play + 16, {"OFF"}});
    rows.push_back({32 * play + 32, {"E-4"}});
  }
  rows.push_back({112, {"G-4"}});
  const std::string part = FirstPart(WriteReadable(Song(rows, 128), plan).Text);
  // The forward sign stands before the notes of its measure and the backward sign after them. The
  // count comes twice: as the attribute times="3" for playback, and as words for the reader, where
  // the two escaped bytes are the multiplication sign in UTF-8.
  for (const std::string& expected :
       {std::string("<measure number=\"2\"><barline location=\"left\">"
                    "<bar-style>heavy-light</bar-style>"
                    "<repeat direction=\"forward\"/></barline><note><rest "
                    "measure=\"yes\"/>"),
        std::string("<direction placement=\"above\"><direction-type>"
                    "<words font-style=\"italic\">3\xc3\x97</words>"
                    "</direction-type></direction><barline location=\"right\">"
                    "<bar-style>light-heavy</bar-style><repeat "
                    "direction=\"backward\" times=\"3\"/></barline></measure>"
                    "<measure number=\"4\"><note><pitch><step>G</step>")})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

// Checks a dynamic mark, an accent and the loudness of single notes together. The other tests set
// no dynamics on the voice and expect a plain <note> without the attribute.
TEST(WriteReadableMusicXml, WritesDynamicsAccentsAndEachNotesLoudness) {
  ReadablePlan plan = PlanOf(Voice("treble"));
  plan.Voices[0].Dynamics.Marks = {{0, music::Dynamic::P}};
  plan.Voices[0].Dynamics.Accents = {8};
  const std::string part = FirstPart(
      WriteReadable(Song({{0, {"C-4"}}, {8, {"E-4"}}}, 16), plan).Text);
  // The fixture's notes stand at full volume: velocity 127, 141% of 90.
  for (const std::string expected :
       {"<measure number=\"1\"><attributes>",
        "<direction placement=\"below\"><direction-type><dynamics><p/>"
        "</dynamics></direction-type></direction><note dynamics=\"141.11\">"
        "<pitch><step>C</step>",
        "<note dynamics=\"141.11\"><pitch><step>E</step><octave>4</octave>"
        "</pitch><duration>8</duration><voice>1</voice><type>half</type>"
        "<notations><articulations><accent/></articulations></notations>"})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

// A line of a triplet eighth: divisions that count it, and each triplet
// value marked as three in the time of two, bracketed by the beat.
TEST(WriteReadableMusicXml, WritesTripletsWhereALineIsATripletEighth) {
  ReadablePlan plan = PlanOf(Voice("treble"));
  plan.Grid = music::LineGrid{48, {{0, 0, 3}, {16, 48, 4}}};
  const std::string part = FirstPart(
      WriteReadable(Song({{0, {"C-4"}}, {16, {"D-4"}}, {17, {"E-4"}}}, 28),
                    plan)
          .Text);
  // Three notes in the time of two. With 12 divisions a quarter, a plain eighth would be 6 and is
  // 4 as a triplet, and a plain quarter becomes 8, while <type> keeps naming the plain value.
  const std::string triplet =
      "<time-modification><actual-notes>3</actual-notes>"
      "<normal-notes>2</normal-notes></time-modification>";
  // Twelve divisions are the 48 units of the grid over four quarters. The bracket opens on D-4,
  // one triplet eighth, and closes on the first piece of E-4, two of them, which together make up
  // the beat.
  for (const std::string& expected :
       {std::string("<divisions>12</divisions>"),
        "<step>D</step><octave>4</octave></pitch><duration>4</duration>"
        "<voice>1</voice><type>eighth</type>" +
            triplet +
            "<notations><tuplet type=\"start\" bracket=\"yes\"/>"
            "</notations></note>",
        // E lasts 11 lines: two triplet eighths to the beat, then three
        // quarters.
        "<step>E</step><octave>4</octave></pitch><duration>8</duration>"
        "<tie type=\"start\"/><voice>1</voice><type>quarter</type>" +
            triplet +
            "<notations><tied type=\"start\"/><tuplet type=\"stop\"/>"
            "</notations></note>"})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

TEST(WriteReadableMusicXml, WritesOverlappingNoteColumnsAsVoices) {
  const std::string part =
      FirstPart(WriteReadable(Song({{0, {"C-4", "G-4"}},
                                    {2, {"---", "OFF"}},
                                    {4, {"---", "---", "E-4"}},
                                    {8, {"OFF", "---", "OFF"}}},
                                   16),
                              PlanOf(Voice("treble")))
                    .Text);
  // G-4 ends where the chord's tie carries C-4 on; E-4 sounds in voice 2
  // after a step back, above the C-4 held, so stems up: its rest before it
  // in sight, the voice unseen after it.
  for (const std::string expected :
       {"<pitch><step>C</step><octave>4</octave></pitch><duration>2"
        "</duration><tie type=\"start\"/><voice>1</voice><type>eighth</type>"
        "<stem>down</stem>",
        "<chord/><pitch><step>G</step><octave>4</octave></pitch><duration>2"
        "</duration><voice>1</voice><type>eighth</type><stem>down</stem>"
        "</note>",
        "<backup><duration>16</duration></backup><note><rest/><duration>4"
        "</duration><voice>2</voice><type>quarter</type></note>",
        "<pitch><step>E</step><octave>4</octave></pitch><duration>4"
        "</duration><voice>2</voice><type>quarter</type><stem>up</stem>",
        "</note><forward><duration>8</duration><voice>2</voice></forward>"})
    EXPECT_NE(std::string::npos, part.find(expected)) << "no\n"
                                                      << expected << "\nin\n"
                                                      << part;
}

// Covers a voice that fits, one too low, one too high and one too wide to fit at all. The first
// three are judged by a pitch and the messages, the last by the exception.
TEST(MusicXmlWriters, MoveAVoiceIntoMusicXmlsOctavesAndSaySo) {
  // The lowest start used here: a shift of -3 begins from the C of octave 0, so C-0 just fits and
  // B-0, the nearest b below, falls out of range.
  TrackSettings lowest;
  lowest[1].OctaveShift = -3;
  ReadableVoice movedUp = Voice("treble");
  // The offset raises C-9 to octave 10, which forces the whole voice down by one again. The
  // message names the track's own "StimmeA", not the plan's "Lead".
  movedUp.OctaveOffset = 1;
  // `written` is filled while the table is built, so an exception from one of the conversions
  // would end the test before the loop starts.
  struct Case {
    const char* name;
    Written written;
    const char* pitch;  // in the flattened document
    std::vector<std::string> notes;
  };
  // "\relative c,," puts B-0 below its c: in octave -1.
  const Case cases[] = {
      {"fits",
       WriteDefault(Song({{0, {"C-0"}}}, 4), {}, lowest),
       "<step>C</step><octave>0</octave>",
       {}},
      {"below octave 0",
       WriteDefault(Song({{0, {"B-0"}}}, 4), {}, lowest),
       "<step>B</step><octave>0</octave>",
       {"StimmeA (track 1) is written 1 octave higher: MusicXML holds "
        "octaves 0 to 9 only"}},
      {"above octave 9",
       WriteReadable(Song({{0, {"C-9"}}, {1, {"C-8"}}}, 4), PlanOf(movedUp)),
       "<step>C</step><octave>9</octave>",
       {"StimmeA (track 1) is written 1 octave lower: MusicXML holds "
        "octaves 0 to 9 only"}},
  };
  // The messages are compared as a whole list, so the case that fits also proves that a voice left
  // in place is not reported.
  for (const Case& c : cases) {
    EXPECT_NE(std::string::npos, test::FlatXml(c.written.Text).find(c.pitch))
        << c.name << "\n"
        << c.written.Text;
    EXPECT_EQ(c.notes, c.written.Notes) << c.name;
  }
  // An expected exception whose text matters, hence try and catch. A std::logic_error, the type
  // the writer throws for a pitch out of range, isn't caught here and would fail the test: the
  // voice has to be refused as too wide instead.
  try {
    // With flats B#9 is spelled as the C above it, in octave 10.
    ConversionSettings flats;
    // With sharps B#9 would stay a B in octave 9, and C-0 to B#9 would just fit. As a C in octave
    // 10 it makes the voice span octaves 0 to 10, eleven in all, which no shift by octaves can
    // bring into ten.
    flats.SharpAccidentals = false;
    WriteDefault(Song({{0, {"C-0"}}, {1, {"B#9"}}}, 4), flats, lowest);
    // Reached when nothing was thrown; without it the test would pass in silence.
    ADD_FAILURE() << "eleven octaves were written";
  } catch (const std::runtime_error& error) {
    // The text is compared exactly, as it must name the track and the number of octaves for the
    // user.
    EXPECT_EQ(
        "StimmeA (track 1) spans 11 octaves, more than MusicXML's octaves 0 "
        "to 9 hold",
        std::string(error.what()));
  }
}

// Every piece of the kit has a place and a key on the percussion staff,
// the key LilyPond plays for it: a piece unknown here would stop the
// writer.
TEST(WriteReadableMusicXml, PlacesEveryPieceOfTheKit) {
  ReadableVoice voice = Voice("treble");
  voice.Drums = true;
  // Takes the pieces from the kit's own table, so a piece that is added there is tested without a
  // change here.
  const std::vector<const music::DrumPiece*>& kit = music::KitPieces();
  for (size_t i = 0; i < kit.size(); ++i) {
    // Gives each piece an instrument name of two uppercase hex digits, so index 10 becomes "0A"
    // and 16 becomes "10". The high digit is i / 16, which limits this to 256 pieces.
    const char instrument[3] = {"0123456789ABCDEF"[i / 16],
                                "0123456789ABCDEF"[i % 16], '\0'};
    // The song plays a single note, so the test requires the part to declare the pieces the plan
    // maps, whether or not they are played.
    voice.DrumOfInstrument[instrument] = kit[i]->Piece;
  }
  const std::string parts =
      PartsOf(WriteReadable(Song({{0, {"C-4"}}}, 4), PlanOf(voice)).Text);
  // The id joins the part's id and LilyPond's name of the piece, and the key is one higher than
  // the table's because MusicXML counts from 1. The title in the message tells which piece is
  // missing.
  for (const music::DrumPiece* drum : kit)
    EXPECT_NE(std::string::npos,
              parts.find("<midi-instrument id=\"P1-" +
                         std::string(LilyPondDrumName(drum->Piece)) +
                         "\"><midi-channel>10</midi-channel><midi-unpitched>" +
                         std::to_string(drum->Key + 1) + "</midi-unpitched>"))
        << drum->Title;
}

}  // namespace
}  // namespace morvel
