/*
 * Checks the writer in two ways: against ReadArrangement, which must give back the arrangement
 * that was written, and against the exact text expected. FullArrangement supplies the shared
 * sample for the first two tests, and the second cuts its own copy down. The last two tests turn
 * to the texts themselves, first as TomlString writes them and then after a full trip through the
 * file in each place a name can stand.
 */
#include "song/arrangement_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "song/arrangement_reader.h"

namespace morvel {
namespace {

using namespace std::string_literals;

// Between them the three parts set every part field the writer knows, with values at the ends of
// their ranges: octaves -3 and 3, tracks 1 and 999, instruments 00 and FE. Each part also leaves
// some field unset.
Arrangement FullArrangement() {
  Arrangement arrangement;
  arrangement.Title = "Twisting";
  arrangement.Composer = "raizor";
  ArrangementPart bass;
  // Out of numeric order on purpose of the check: the list must come back as [4, 2], unsorted.
  bass.Tracks = {4, 2};
  bass.Name = "Bass";
  bass.ShortName = "B.";
  bass.Instrument = "bass guitar";
  bass.Octave = -3;
  bass.Staves = 1;
  bass.Clef = "bass_8";
  bass.Transposed = false;
  ArrangementPart keys;
  keys.Tracks = {1};
  // Set but empty, which must be written as name = "" and not be taken for an unset name.
  keys.Name = "";
  keys.Octave = 3;
  keys.Staves = 2;
  keys.Transposed = true;
  keys.Lead = true;
  ArrangementPart drums;
  drums.Tracks = {999, 3};
  drums.Instrument = "drum kit";
  drums.Clef = "percussion";
  arrangement.Parts = {bass, keys, drums};
  arrangement.DrumsByInstrument = {{0x00, {"bass drum", {}, {}}},
                                   {0x0A, {"open hi-hat", {}, {}}},
                                   {0xFE, {"crash cymbal", {}, {}}}};
  arrangement.DrumsBySample = {{"ho066", {"open hi-hat", {}, {}}},
                               {"TranceBD055", {"bass drum", {}, {}}}};
  return arrangement;
}

TEST(ArrangementWriter, ReadsBackWhatItWrote) {
  const Arrangement arrangement = FullArrangement();
  const std::string text = WriteArrangement(arrangement);
  EXPECT_EQ(arrangement, ReadArrangement(text, "written"));
  // Writing what was read must give the same text again, which also holds the order and layout
  // steady.
  EXPECT_EQ(text, WriteArrangement(ReadArrangement(text, "written")));
  // With nothing set, the file holds just the help block, the version and empty tables, and must
  // read back with its optional fields still unset.
  EXPECT_EQ(Arrangement{},
            ReadArrangement(WriteArrangement(Arrangement{}), "written"));
}

TEST(ArrangementWriter, WritesEachPartWithItsFieldsInAFixedOrder) {
  Arrangement arrangement = FullArrangement();
  arrangement.Parts.resize(2);
  arrangement.DrumsBySample.erase("TranceBD055");
  arrangement.DrumsByInstrument.erase(0xFE);
  const std::string text = WriteArrangement(arrangement);
  // The help block cannot match, as its lines start with "#". The match begins at the blank line
  // after the block, so the loop below, which steps from line start to line start, ends exactly
  // there.
  const size_t body = text.find("\nversion");
  // Has to stop the test on failure, because substr would throw for npos.
  ASSERT_NE(std::string::npos, body);
  EXPECT_EQ(R"(
version = 1

[song]
title = "Twisting"
composer = "raizor"

[[parts]]
tracks = [4, 2]
name = "Bass"
short_name = "B."
instrument = "bass guitar"
octave = -3
staves = 1
clef = "bass_8"
transposed = false

[[parts]]
tracks = [1]
name = ""
octave = 3
staves = 2
transposed = true
lead = true

[drums.instruments]
"00" = "bass drum"
"0A" = "open hi-hat"

[drums.samples]
"ho066" = "open hi-hat"
)",
            text.substr(body));
  // Above the data, comments only: what the file is and what it may hold.
  for (size_t line = 0; line < body; line = text.find('\n', line) + 1)
    EXPECT_EQ('#', text[line]) << text.substr(line, text.find('\n', line));
  EXPECT_NE(std::string::npos, text.find("Every field is optional"));
}

TEST(ArrangementWriter, EscapesWhatTomlStringsCannotHoldBare) {
  const struct {
    // Held as std::string, not as a char pointer, so that the text with a NUL keeps all its seven
    // characters.
    std::string Text, Written;
  } kCases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\kits\\", R"("C:\\kits\\")"},
      {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
      {"nul\0end"s, R"("nul\u0000end")"},
      {"\x1B[2J\x7F", R"("\u001B[2J\u007F")"},
      {"next\xC2\x85line", R"("next\u0085line")"},
      {"\xC2\xA0nbsp \xE2\x80\xA8", "\"\xC2\xA0nbsp \xE2\x80\xA8\""},
      {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
  };
  for (const auto& item : kCases)
    EXPECT_EQ(item.Written, TomlString(item.Text)) << item.Written;
}

// Names come from songs and users: any bytes at all. Each must come back
// as it went, but for bytes that are no UTF-8, which come back as U+FFFD.
TEST(ArrangementWriter, HostileNamesReadBack) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  // ReadBack differs from Name where bytes are replaced, one U+FFFD for each byte: C0 AF gives
  // two, ED A0 80 three. The noncharacter U+FFFE is expected to be replaced in the same way.
  const struct {
    const char* Case;
    std::string Name, ReadBack;
  } kCases[] = {
      {"quotes", "\"'\"\"\"'''", "\"'\"\"\"'''"},
      {"backslashes", "\\\\u0041\\", "\\\\u0041\\"},
      {"lines", "one\ntwo\r\nthree", "one\ntwo\r\nthree"},
      {"TOML in a name", "x\"\n[[parts]]\ntracks = [1]\n#",
       "x\"\n[[parts]]\ntracks = [1]\n#"},
      {"NUL", "a\0b"s, "a\0b"s},
      {"every control", "\x01\x02\x08\x0B\x0C\x1F\x7F\xC2\x80\xC2\x9F",
       "\x01\x02\x08\x0B\x0C\x1F\x7F\xC2\x80\xC2\x9F"},
      {"beyond the BMP", "\xF0\x9F\xA5\x81 drum", "\xF0\x9F\xA5\x81 drum"},
      {"stray byte", "hh\xFF", "hh" + kReplacement},
      {"cut sequence", "\xC3", kReplacement},
      {"overlong slash", "\xC0\xAF", kReplacement + kReplacement},
      {"surrogate", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
      {"noncharacter", "\xEF\xBF\xBE",
       kReplacement + kReplacement + kReplacement},
      {"empty", "", ""},
  };
  for (const auto& item : kCases) {
    SCOPED_TRACE(item.Case);
    Arrangement arrangement;
    arrangement.Title = item.Name;
    arrangement.Composer = item.Name;
    ArrangementPart part;
    part.Tracks = {1};
    part.Name = item.Name;
    part.ShortName = item.Name;
    // The "x" keeps the instrument, and the kit piece below, from being empty in the case whose
    // name is empty.
    part.Instrument = "x" + item.Name;
    arrangement.Parts = {part};
    // Here the name is a key, so the quoting must hold on the left of the equals sign too.
    arrangement.DrumsBySample = {{item.Name, {"x" + item.Name, {}, {}}}};
    const Arrangement read =
        ReadArrangement(WriteArrangement(arrangement), "written");
    EXPECT_EQ(item.ReadBack, read.Title);
    EXPECT_EQ(item.ReadBack, read.Composer);
    // A name that broke out of its quotes could add a part of its own, as the "TOML in a name"
    // case tries; stopping here also guards Parts[0].
    ASSERT_EQ(1u, read.Parts.size());
    EXPECT_EQ(item.ReadBack, read.Parts[0].Name);
    EXPECT_EQ(item.ReadBack, read.Parts[0].ShortName);
    EXPECT_EQ("x" + item.ReadBack, read.Parts[0].Instrument);
    ASSERT_EQ(1u, read.DrumsBySample.size());
    EXPECT_EQ(item.ReadBack, read.DrumsBySample.begin()->first);
    EXPECT_EQ("x" + item.ReadBack, read.DrumsBySample.begin()->second.Piece);
    EXPECT_EQ(item.ReadBack, ArrangementName(item.Name));
  }
}

}  // namespace
}  // namespace morvel
