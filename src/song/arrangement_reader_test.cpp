/*
 * Runs ReadArrangement on text held in memory and checks both the values it returns and the exact
 * wording of its refusals. The first tests read valid files: one that sets every field, some that
 * are all but empty, and one with inline tables. The rest is driven by kBrokenFiles, a table of
 * faulty texts with the message each must give, followed by a separate test of the size limit.
 */
#include "song/arrangement_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

using namespace std::string_literals;

// Only shown in messages; no file of this name is opened.
constexpr std::string_view kFile = "song.arrangement.toml";

TEST(ArrangementReader, ReadsEveryField) {
  const Arrangement read = ReadArrangement(R"(version = 1
[song]
title = "Twisting"
composer = "raizor"

[[parts]]
tracks = [3, 1]
name = "Bass"
short_name = "B."
instrument = "bass guitar"
octave = -1
staves = 1
clef = "bass"
transposed = true
lead = false

[[parts]]
tracks = 2
staves = 2

[drums.instruments]
"0a" = "open hi-hat"
[drums.samples]
"ho066" = "open hi-hat"
)",
                                           kFile);
  EXPECT_EQ("Twisting", read.Title);
  EXPECT_EQ("raizor", read.Composer);
  // An ASSERT, since the lines below index both parts and must not run on a shorter list.
  ASSERT_EQ(2u, read.Parts.size());
  const ArrangementPart& bass = read.Parts[0];
  // The tracks come back in the order written, not sorted.
  EXPECT_EQ((std::vector<int32_t>{3, 1}), bass.Tracks);
  EXPECT_EQ("Bass", bass.Name);
  EXPECT_EQ("B.", bass.ShortName);
  EXPECT_EQ("bass guitar", bass.Instrument);
  EXPECT_EQ(-1, bass.Octave);
  EXPECT_EQ(1, bass.Staves);
  EXPECT_EQ("bass", bass.Clef);
  EXPECT_EQ(true, bass.Transposed);
  // A false that was written is kept as false, which differs from the unset lead of the second
  // part below.
  EXPECT_EQ(false, bass.Lead);
  // The line of the [[parts]] header, not of the first key below it.
  EXPECT_EQ(6, bass.Where.Line);
  EXPECT_EQ(10, bass.InstrumentWhere.Line);
  // A field left out stays unset, so the guess keeps it.
  const ArrangementPart& keys = read.Parts[1];
  // The file has tracks = 2 without brackets, which must read as a list of one.
  EXPECT_EQ((std::vector<int32_t>{2}), keys.Tracks);
  // These are optionals, so the test is whether a value is present: a field set to false would
  // fail it too. Staves is left out because this part sets it.
  EXPECT_FALSE(keys.Name || keys.ShortName || keys.Instrument || keys.Octave ||
               keys.Clef || keys.Transposed || keys.Lead);
  EXPECT_EQ(2, keys.Staves);
  // The key "0a" is stored under its value as a hexadecimal number, 10. The count is asserted
  // first because at() throws on a missing key.
  ASSERT_EQ(1u, read.DrumsByInstrument.count(0x0A));
  EXPECT_EQ("open hi-hat", read.DrumsByInstrument.at(0x0A).Piece);
  EXPECT_EQ(22, read.DrumsByInstrument.at(0x0A).Where.Line);
  ASSERT_EQ(1u, read.DrumsBySample.count("ho066"));
  EXPECT_EQ(24, read.DrumsBySample.at("ho066").Where.Line);
}

TEST(ArrangementReader, AnEmptyFileChangesNothing) {
  // Compares whole arrangements, so a field that took a value from an empty file would be noticed.
  EXPECT_EQ(Arrangement{}, ReadArrangement("", kFile));
  // A [song] table without keys is valid and sets neither title nor composer.
  EXPECT_EQ(Arrangement{}, ReadArrangement("# nothing yet\n[song]\n", kFile));
}

TEST(ArrangementReader, TakesInlineTablesAsParts) {
  // To TOML this is the same array of tables that [[parts]] headers build, so both spellings take
  // the same path through the reader.
  const Arrangement read = ReadArrangement(
      "parts = [{tracks = [1], name = \"A\"}, {tracks = [2]}]\n", kFile);
  ASSERT_EQ(2u, read.Parts.size());
  EXPECT_EQ("A", read.Parts[0].Name);
  EXPECT_EQ((std::vector<int32_t>{2}), read.Parts[1].Tracks);
}

// One faulty text and the full message it must give. Name is only a label for the test's output.
struct BrokenFile {
  const char* Name;
  // A std::string because the "NUL" case has a zero byte in the middle. Its literal has the s
  // suffix, which keeps the full length; a const char* would end at that byte and the rest of the
  // text would be lost.
  std::string Text;
  const char* Message;
};

const BrokenFile kBrokenFiles[] = {
    {"syntax", "[song]\ntitle = \n",
     "song.arrangement.toml:2: Error while parsing key-value pair: expected "
     "value, saw '\\n' (column 9)"},
    {"NUL", "[song]\ntitle = \"a\0b\"\n"s,
     "song.arrangement.toml:2: Error while parsing string: unescaped control "
     "characters other than TAB (U+0009) are explicitly prohibited (column "
     "11)"},
    {"nested too deep", "a = " + std::string(300, '[') + std::string(300, ']'),
     "song.arrangement.toml:1: Error while parsing value: exceeded maximum "
     "nested value depth of 256 (TOML_MAX_NESTED_VALUES) (column 261)"},
    {"key twice", "[song]\ntitle = \"a\"\ntitle = \"b\"\n",
     "song.arrangement.toml:3: Error while parsing key-value pair: cannot "
     "redefine existing string 'title' (column 9)"},
    {"no UTF-8", "[song]\ntitle = \"\xFF\"\n",
     "song.arrangement.toml:2: Encountered invalid utf-8 sequence (column "
     "9)"},
    {"unknown key at the top", "version = 1\ncolour = \"red\"\n",
     "song.arrangement.toml:2: colour: unknown key (expected version, song, "
     "parts or drums)"},
    {"unknown key in the song", "[song]\ntitel = \"a\"\n",
     "song.arrangement.toml:2: song.titel: unknown key (expected title or "
     "composer)"},
    {"unknown key in a part",
     "[[parts]]\ntracks = [1]\n\n[[parts]]\ntracks = [2]\noctava = 1\n",
     "song.arrangement.toml:6: parts[2].octava: unknown key (expected tracks, "
     "name, short_name, instrument, octave, staves, clef, transposed or "
     "lead)"},
    {"two unknown keys", "[song]\nzzz = 1\naaa = 2\n",
     "song.arrangement.toml:2: song.zzz: unknown key (expected title or "
     "composer)"},
    {"unknown key quoted", "[song]\n\"ti tle\" = 1\n",
     "song.arrangement.toml:2: song.\"ti tle\": unknown key (expected title "
     "or composer)"},
    {"unknown key in the drums", "[drums.kit]\n",
     "song.arrangement.toml:1: drums.kit: unknown key (expected instruments "
     "or samples)"},
    {"version too new", "version = 2\nnew_key = 1\n",
     "song.arrangement.toml:1: version: expected 1, the version this program "
     "reads, got 2"},
    {"version as text", "version = \"1\"\n",
     "song.arrangement.toml:1: version: expected 1, the version this program "
     "reads, got \"1\""},
    {"song not a table", "song = \"Twisting\"\n",
     "song.arrangement.toml:1: song: expected a table, got \"Twisting\""},
    {"title not text", "[song]\ntitle = 7\n",
     "song.arrangement.toml:2: song.title: expected a string, got 7"},
    {"parts a table", "[parts]\ntracks = [1]\n",
     "song.arrangement.toml:1: parts: expected [[parts]] tables, got a "
     "table"},
    {"part not a table", "parts = [1]\n",
     "song.arrangement.toml:1: parts[1]: expected a table, got 1"},
    {"part without tracks",
     "[[parts]]\ntracks = [1]\n[[parts]]\nname = \"A\"\n",
     "song.arrangement.toml:3: parts[2]: no tracks (expected tracks = [N, "
     "...])"},
    {"no tracks", "[[parts]]\ntracks = []\n",
     "song.arrangement.toml:2: parts[1].tracks: expected one or more track "
     "numbers, got []"},
    {"tracks as text", "[[parts]]\ntracks = \"1, 2\"\n",
     "song.arrangement.toml:2: parts[1].tracks: expected an array of track "
     "numbers, got \"1, 2\""},
    {"track 0", "[[parts]]\ntracks = [0]\n",
     "song.arrangement.toml:2: parts[1].tracks: expected track numbers from "
     "1 to 999, got 0"},
    {"track 1000 on its own line", "[[parts]]\ntracks = [1,\n  1000]\n",
     "song.arrangement.toml:3: parts[1].tracks: expected track numbers from "
     "1 to 999, got 1000"},
    {"track beyond 64 bits' half", "[[parts]]\ntracks = [4294967297]\n",
     "song.arrangement.toml:2: parts[1].tracks: expected track numbers from "
     "1 to 999, got 4294967297"},
    {"track as a fraction", "[[parts]]\ntracks = [1.5]\n",
     "song.arrangement.toml:2: parts[1].tracks: expected track numbers from "
     "1 to 999, got 1.5"},
    {"track in two parts",
     "[[parts]]\ntracks = [1, 2]\n[[parts]]\ntracks = [3]\n[[parts]]\n"
     "tracks = [4, 2]\n",
     "song.arrangement.toml:6: parts[3].tracks: track 2 is in parts[1] "
     "already"},
    {"track twice in a part", "[[parts]]\ntracks = [5, 5]\n",
     "song.arrangement.toml:2: parts[1].tracks: track 5 twice"},
    {"octave as a word",
     "[[parts]]\ntracks = [1]\n[[parts]]\ntracks = [2]\n\n\noctave = "
     "\"high\"\n",
     "song.arrangement.toml:7: parts[2].octave: expected an integer from -3 "
     "to 3, got \"high\""},
    {"octave too far", "[[parts]]\ntracks = [1]\noctave = -4\n",
     "song.arrangement.toml:3: parts[1].octave: expected an integer from -3 "
     "to 3, got -4"},
    {"three staves", "[[parts]]\ntracks = [1]\nstaves = 3\n",
     "song.arrangement.toml:3: parts[1].staves: expected 1 or 2, got 3"},
    {"staves as a list", "[[parts]]\ntracks = [1]\nstaves = [1, 2]\n",
     "song.arrangement.toml:3: parts[1].staves: expected 1 or 2, got an "
     "array"},
    {"unknown clef", "[[parts]]\ntracks = [1]\nclef = \"violin\"\n",
     "song.arrangement.toml:3: parts[1].clef: expected a clef (treble, bass, "
     "alto or tenor, with ^8, _8, ^15 or _15 for an octave clef, or "
     "percussion), got \"violin\""},
    {"octave clef of 22", "[[parts]]\ntracks = [1]\nclef = \"bass_22\"\n",
     "song.arrangement.toml:3: parts[1].clef: expected a clef (treble, bass, "
     "alto or tenor, with ^8, _8, ^15 or _15 for an octave clef, or "
     "percussion), got \"bass_22\""},
    {"clef of two staves",
     "[[parts]]\ntracks = [1]\nstaves = 2\nclef = \"bass\"\n",
     "song.arrangement.toml:4: parts[1].clef: a clef goes with one staff; "
     "this part has staves = 2"},
    {"transposed as a word", "[[parts]]\ntracks = [1]\ntransposed = \"yes\"\n",
     "song.arrangement.toml:3: parts[1].transposed: expected true or false, "
     "got \"yes\""},
    {"two leads",
     "[[parts]]\ntracks = [1]\nlead = true\n[[parts]]\ntracks = [2]\n"
     "lead = false\n[[parts]]\ntracks = [3]\nlead = true\n",
     "song.arrangement.toml:9: parts[3].lead: parts[1] leads already"},
    {"lead as a word", "[[parts]]\ntracks = [1]\nlead = \"yes\"\n",
     "song.arrangement.toml:3: parts[1].lead: expected true or false, got "
     "\"yes\""},
    {"no instrument", "[[parts]]\ntracks = [1]\ninstrument = \"\"\n",
     "song.arrangement.toml:3: parts[1].instrument: expected an instrument's "
     "name, got \"\""},
    {"name as a number", "[[parts]]\ntracks = [1]\nname = 2\n",
     "song.arrangement.toml:3: parts[1].name: expected a string, got 2"},
    {"name as a date", "[[parts]]\ntracks = [1]\nname = 2024-01-02\n",
     "song.arrangement.toml:3: parts[1].name: expected a string, got a date"},
    {"instrument FF", "[drums.instruments]\n\"FF\" = \"kick\"\n",
     "song.arrangement.toml:2: drums.instruments.FF: expected an instrument "
     "number from 00 to FE"},
    {"instrument of three digits", "[drums.instruments]\n\"00A\" = \"kick\"\n",
     "song.arrangement.toml:2: drums.instruments.00A: expected an instrument "
     "number from 00 to FE"},
    {"instrument named", "[drums.instruments]\nkick = \"kick\"\n",
     "song.arrangement.toml:2: drums.instruments.kick: expected an "
     "instrument number from 00 to FE"},
    {"instrument in two cases",
     "[drums.instruments]\n\"0a\" = \"kick\"\n\"0A\" = \"snare\"\n",
     "song.arrangement.toml:3: drums.instruments.0A: instrument mapped "
     "twice"},
    {"piece as a number", "[drums.samples]\n\"ho 066\" = 42\n",
     "song.arrangement.toml:2: drums.samples.\"ho 066\": expected a kit "
     "piece's name, got 42"},
    {"no piece", "[drums.samples]\nkick = \"\"\n",
     "song.arrangement.toml:2: drums.samples.kick: expected a kit piece's "
     "name, got \"\""},
    {"drums not a table", "drums = [\"kick\"]\n",
     "song.arrangement.toml:1: drums: expected a table, got an array"},
    {"hostile value in a message", "[song]\ntitle = [\"a\"]\n",
     "song.arrangement.toml:2: song.title: expected a string, got an array"},
    {"hostile key in a message", "[song]\n\"\\u001B[2J\" = 1\n",
     "song.arrangement.toml:2: song.\"\\x1B[2J\": unknown key (expected "
     "title or composer)"},
    {"control character in a value",
     "[[parts]]\ntracks = [1]\nclef = "
     "\"\\r\\u0007\"\n",
     "song.arrangement.toml:3: parts[1].clef: expected a clef (treble, bass, "
     "alto or tenor, with ^8, _8, ^15 or _15 for an octave clef, or "
     "percussion), got \"\\r\\x07\""},
};

TEST(ArrangementReader, RefusesABrokenFileNamingItsLineAndKey) {
  for (const BrokenFile& file : kBrokenFiles) {
    // Adds the case's name to any failure in this turn of the loop, which would otherwise show
    // only the line of the shared check.
    SCOPED_TRACE(file.Name);
    try {
      ReadArrangement(file.Text, kFile);
      // Reached only when nothing was thrown. It records the failure without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "read without an error";
    } catch (const ArrangementError& error) {
      // With a std::string on one side the texts are compared; two char pointers would be compared
      // by address.
      EXPECT_EQ(file.Message, std::string(error.what()));
    }
  }
}

TEST(ArrangementReader, RefusesTextBeyondTheLimit) {
  // Newlines alone are valid TOML, so nothing but the size, 1048576 + 1 bytes, can be refused.
  const std::string text(kMaxArrangementBytes + 1, '\n');
  try {
    ReadArrangement(text, kFile);
    ADD_FAILURE() << "read without an error";
  } catch (const ArrangementError& error) {
    // The file name is followed directly by the problem, with no line or key, because the size is
    // a fault of the whole text.
    EXPECT_EQ(
        "song.arrangement.toml: 1048577 bytes, more than the 1048576 "
        "an arrangement file may hold",
        std::string(error.what()));
  }
}

}  // namespace
}  // namespace morvel
