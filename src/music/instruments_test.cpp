/*
 * Checks the instrument table and its lookups, partly against hand-written expectations and partly
 * by walking each row. The walks cover new rows without any change here, while the table of cases
 * pins chosen rows to exact values. One test also needs the MusicXML sounds list on disk and may
 * be skipped without it.
 */
#include "music/instruments.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/text.h"
#include "music/clef.h"
#include "support/lilypond.h"
#include "support/musicxml_schema.h"

namespace morvel::music {
namespace {

TEST(Instruments, WriteTransposingInstrumentsAsTheirPlayersRead) {
  struct Case {
    const char* id;
    int transposition;
    int program;
    const char* clef;
    int staves;
  };
  const Case cases[] = {
      {"piano", 0, 1, "treble", 2},
      {"electric-piano", 0, 5, "treble", 2},
      {"organ", 0, 17, "treble", 2},
      {"trumpet", 2, 57, "treble", 1},
      {"clarinet", 2, 72, "treble", 1},
      {"alto-sax", 9, 66, "treble", 1},
      {"tenor-sax", 14, 67, "treble", 1},
      {"baritone-sax", 21, 68, "treble", 1},
      {"horn", 7, 61, "treble", 1},
      {"electric-guitar", 12, 28, "treble", 1},
      {"bass-guitar", 12, 34, "bass", 1},
      {"double-bass", 12, 44, "bass", 1},
      {"synth-bass", 0, 39, "bass", 1},
      {"piccolo", -12, 73, "treble", 1},
      {"glockenspiel", -24, 10, "treble", 1},
      {"viola", 0, 42, "alto", 1},
      {"synth-pad", 0, 90, "treble", 2},
      {"drum-kit", 0, 1, "percussion", 1},
  };
  // The expectations do not stop the loop, so one run reports each wrong field, and the streamed
  // id tells which row it belongs to.
  for (const Case& c : cases) {
    const Instrument& instrument = InstrumentWithId(c.id);
    EXPECT_EQ(c.transposition, instrument.Transposition) << c.id;
    EXPECT_EQ(c.program, instrument.Program) << c.id;
    EXPECT_EQ(c.clef, NameOfClef(instrument.UpperClef)) << c.id;
    EXPECT_EQ(c.staves, instrument.Staves) << c.id;
  }
}

// Ids and names are how files and options choose an instrument, short
// names how later systems tell parts apart: none may stand for two.
TEST(Instruments, AreDistinctAndWithinMidi) {
  // insert().second is false when the value is already in the set, which is how a duplicate shows
  // up. Lower-casing comes first because FindInstrument ignores case, so two ids differing only in
  // case would clash.
  std::set<std::string> ids, names, shortNames;
  for (const Instrument& instrument : Instruments()) {
    const std::string id(instrument.Id);
    EXPECT_TRUE(ids.insert(LowerCase(instrument.Id)).second) << id;
    EXPECT_TRUE(names.insert(LowerCase(instrument.Name)).second) << id;
    EXPECT_TRUE(shortNames.insert(LowerCase(instrument.ShortName)).second)
        << id;
    EXPECT_GE(instrument.Program, 1) << id;
    EXPECT_LE(instrument.Program, 128) << id;
    EXPECT_LE(0, instrument.LowestKey) << id;
    EXPECT_LT(instrument.LowestKey, instrument.HighestKey) << id;
    EXPECT_LE(instrument.HighestKey, 127) << id;
    EXPECT_TRUE(instrument.Staves == 1 || instrument.Staves == 2) << id;
    // Family and clef are set separately in a row; this fails if a Drums row lacks the percussion
    // clef or another family has it.
    EXPECT_EQ(IsKit(instrument),
              instrument.UpperClef.Sign == ClefSign::Percussion)
        << id;
    EXPECT_FALSE(FamilyName(instrument.Family).empty()) << id;
  }
}

// A sound id outside the standard's list leaves a MusicXML reader to guess.
TEST(Instruments, SoundAsMusicXmlStandardSounds) {
  std::ifstream file(test::MusicXmlSchemaDir() / "sounds.xml");
  if (!file) {
    // FAIL returns from the test, so the skip below is reached only where the corpus is optional.
    if (test::CorpusRequired()) FAIL() << "no sounds.xml (CI=true)";
    GTEST_SKIP() << "no sounds.xml in " << test::MusicXmlSchemaDir();
  }
  std::stringstream sounds;
  sounds << file.rdbuf();
  for (const Instrument& instrument : Instruments()) {
    // The closing quote makes the match exact: without it, "keyboard.piano" would also be found
    // inside "keyboard.piano.electric".
    const std::string id = "id=\"" + std::string(instrument.Sound) + "\"";
    EXPECT_NE(std::string::npos, sounds.str().find(id)) << instrument.Id;
  }
}

TEST(Instruments, AreFoundByIdOrNameInAnyCase) {
  EXPECT_EQ("bass-guitar", InstrumentWithId("Bass Guitar").Id);
  EXPECT_EQ("trumpet", InstrumentWithId("TRUMPET").Id);
  EXPECT_EQ(nullptr, FindInstrument("kazoo"));
  EXPECT_EQ(nullptr, FindInstrument(""));
  // Catching the exception by hand lets the message be checked as well as the type; FAIL is
  // reached only if nothing was thrown.
  try {
    InstrumentWithId("kazoo");
    FAIL() << "no error for an unknown instrument";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ("\"kazoo\" is no instrument this program knows", error.what());
  }
  EXPECT_EQ("piano", DefaultInstrument().Id);
}

}  // namespace
}  // namespace morvel::music
