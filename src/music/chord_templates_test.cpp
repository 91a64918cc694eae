/*
 * Holds the chord table to two outside readers, the MusicXML schema and LilyPond, and checks its
 * letters against the major scale. The LilyPond test writes each kind on all twelve roots into one
 * score, runs the program once and compares the notes it prints with ChordPitchClasses. Chords are
 * matched by position, so they must come back in the order written.
 */
#include "music/chord_templates.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "music/chord_naming.h"
#include "music/chord_spelling.h"
#include "music/key_signature.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"

namespace morvel::music {
namespace {

// The values of the schema's simple type `type`.
std::set<std::string> SchemaValues(const std::string& type) {
  const std::string schema =
      test::ReadFile(test::MusicXmlSchemaDir() / "musicxml.xsd");
  // The closing quote keeps a longer type name from matching. A type the schema lacks leaves start
  // at npos, and substr below throws.
  const size_t start = schema.find("<xs:simpleType name=\"" + type + "\"");
  const size_t end = schema.find("</xs:simpleType>", start);
  std::set<std::string> values;
  const std::regex value("<xs:enumeration value=\"([^\"]+)\"/>");
  // The regex iterators point into this string, so it has to be a named local that outlasts the
  // loop.
  const std::string block = schema.substr(start, end - start);
  for (auto it = std::sregex_iterator(block.begin(), block.end(), value);
       it != std::sregex_iterator(); ++it)
    values.insert((*it)[1]);
  return values;
}

TEST(ChordTemplates, WriteMusicXmlKindsOfTheSchema) {
  REQUIRE_TOOLS();
  const std::set<std::string> kinds = SchemaValues("kind-value");
  ASSERT_FALSE(kinds.empty());
  for (const ChordTemplate& row : ChordTemplates())
    EXPECT_TRUE(kinds.contains(std::string(row.MusicXml))) << row.Suffix;
}

TEST(ChordTemplates, SpellEachIntervalOnItsLetter) {
  // Semitones above the root's letter of the letters a chord's notes stand
  // on, counted from the major scale: a third on letter 2, a seventh on 6.
  constexpr int32_t kScale[] = {0, 2, 4, 5, 7, 9, 11};
  for (const ChordTemplate& row : ChordTemplates()) {
    // Stops the test on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(row.Intervals.size(), row.Letters.size()) << row.Suffix;
    EXPECT_EQ(0, row.Intervals.front()) << row.Suffix;
    // The widest gap is the diminished seventh's: 9 semitones on letter 6, where the scale has 11.
    // A minor seventh put on letter 4 by mistake would be 3 off and fail.
    for (size_t i = 0; i < row.Intervals.size(); ++i)
      EXPECT_LE(std::abs(row.Intervals[i] % 12 - kScale[row.Letters[i]]), 2)
          << row.Suffix << " interval " << row.Intervals[i];
  }
}

// The pitch class of a LilyPond note name ("fis", "ees", "ases", "b").
int32_t NamePitchClass(const std::string& name) {
  constexpr int32_t kScale[] = {9, 11, 0, 2, 4, 5, 7};  // a to g
  int32_t pitchClass = kScale[name[0] - 'a'];
  std::string rest = name.substr(1);
  // Restores the dropped "e" so that the loop can read pairs: "ases" leaves "ses", which becomes
  // "eses", two flats, and 9 - 2 gives 7.
  if (!rest.empty() && rest[0] == 's') rest = "es" + rest.substr(1);  // "as"
  for (size_t at = 0; at + 1 < rest.size(); at += 2)
    pitchClass += rest.substr(at, 2) == "is" ? 1 : -1;
  return ((pitchClass % 12) + 12) % 12;
}

// LilyPond reads each chord-mode text as the chord's notes, the bass below.
TEST(ChordTemplates, LilyPondReadsTheChordModeTextAsTheChordsNotes) {
  REQUIRE_TOOLS("lilypond");
  struct Written {
    std::string text;
    uint32_t classes = 0;
    int32_t bass = 0;
  };
  std::vector<Written> chords;
  const Key keys[] = {KeyNamed("C", true), KeyNamed("Ees", false),
                      KeyNamed("Fis", true), KeyNamed("As", true)};
  for (const ChordTemplate& row : ChordTemplates())
    for (int32_t root = 0; root < 12; ++root) {
      // The bass is the second chord note, which each row has. It differs from the root, so the
      // text gets a slash, yet it adds no pitch class to the expected set.
      const ChordSymbol chord{row.Kind, root, (root + row.Intervals[1]) % 12,
                              false};
      // Roots take the four keys in turn, so each kind is spelled under sharp and flat signatures.
      const Key& key = keys[static_cast<size_t>(root) % 4];
      chords.push_back({ChordModeText(chord, key, "1"),
                        ChordPitchClasses(row.Kind, root), chord.Bass});
    }
  // LilyPond prints the music back as note names in angle brackets, one group a chord, and \void
  // keeps it from being engraved.
  std::string score = "\\version \"2.24.0\"\n\\void \\displayLilyMusic ";
  score += "\\chordmode {";
  for (const Written& chord : chords) score += " " + chord.text;
  score += " }\n";
  const test::TempDir dir;
  test::WriteFile(dir.Path() / "chords.ly", score);
  const test::CommandResult result = test::RunCommand(
      "cd " + test::ShellQuote(dir.Path().string()) +
      " && lilypond -dno-print-pages --loglevel=ERROR chords.ly 2>&1");
  ASSERT_EQ(0, result.ExitCode) << result.Output.substr(0, 2000);
  const std::regex group("<([^>]*)>");
  std::vector<std::vector<std::string>> read;
  for (auto it = std::sregex_iterator(result.Output.begin(),
                                      result.Output.end(), group);
       it != std::sregex_iterator(); ++it) {
    std::istringstream names((*it)[1]);
    std::vector<std::string> notes;
    // Octave marks are cut off, "fis'" to "fis"; without one, find_first_of gives npos and the
    // whole name stays.
    for (std::string name; names >> name;)
      notes.push_back(name.substr(0, name.find_first_of("',")));
    read.push_back(notes);
  }
  ASSERT_EQ(chords.size(), read.size()) << result.Output;
  for (size_t i = 0; i < chords.size(); ++i) {
    uint32_t classes = 0;
    for (const std::string& name : read[i])
      classes |= 1u << static_cast<uint32_t>(NamePitchClass(name));
    EXPECT_EQ(chords[i].classes, classes) << chords[i].text;
    // The printed group's first note has to be the bass, which the set comparison above cannot
    // tell.
    EXPECT_EQ(chords[i].bass, NamePitchClass(read[i].front()))
        << chords[i].text;
  }
}

}  // namespace
}  // namespace morvel::music
