/*
 * Runs struck chords through NameChord and then through both spellings, the printed symbol and the
 * chord mode text, so a row fails if either the naming or the spelling in its key changes. Further
 * tests cover note sets that have no name, power chords on request, the raw fields of the symbol,
 * and the spellings without NameChord. The tables share the key constants below, and a pitch class
 * is a constant's remainder by 12.
 */
#include "music/chord_naming.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/chord_spelling.h"
#include "music/key_signature.h"

namespace morvel::music {
namespace {

// MIDI keys: C4 is 60.
constexpr int32_t C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59;
// A key number carries no spelling: 66 is Gb4 here, yet it serves as F# in D major and as Gb in Eb
// minor. Rows add or subtract 12 to reach a neighbouring octave, so Bb4 - 12 is 58, the Bb below
// C4.
constexpr int32_t C4 = 60, Db4 = 61, D4 = 62, Eb4 = 63, E4 = 64, F4 = 65,
                  Gb4 = 66, G4 = 67, Ab4 = 68, A4 = 69, Bb4 = 70, B4 = 71;
constexpr int32_t C5 = 72, D5 = 74;

// A chord with the key it is written in and both expected spellings. The key changes only the
// letters: B3, Eb4 and Gb4 are B in F# major and Cb in Gb major.
struct Case {
  const char* what;
  std::vector<int32_t> keys;
  const char* key;  ///< tonic as the key list names it
  bool major;
  const char* text;
  const char* chordMode;
};

TEST(NameChord, NamesStruckChordsAndSpellsThemInTheKey) {
  // Where several chords fit, the bass decides first. E3, Ab4 and C5 are the classes 4, 8 and 0,
  // an augmented triad on any of the three, and the lowest key makes it E+. The keys of a row need
  // not ascend: the C9 row lists G4 after D5, as only the set of classes and the lowest key count.
  // G9 without its fifth holds 7, 11, 5 and 9, with D (2) missing.
  const Case cases[] = {
      // Triads in every inversion.
      {"C major, root position", {C4, E4, G4}, "C", true, "C", "c"},
      {"C major, first inversion", {E3, G3, C4}, "C", true, "C/E", "c/e"},
      {"C major, second inversion", {G3, C4, E4}, "C", true, "C/G", "c/g"},
      {"doubled root and open voicing", {C3, G3, E4, C5}, "C", true, "C", "c"},
      {"A minor", {A3, C4, E4}, "C", true, "Am", "a:m"},
      {"A minor over its fifth", {E3, A3, C4}, "C", true, "Am/E", "a:m/e"},
      {"B diminished", {B3, D4, F4}, "C", true, "Bdim", "b:dim"},
      {"augmented: the bass is the root",
       {E3, Ab4, C5},
       "C",
       true,
       "E+",
       "e:aug"},
      {"suspended fourth", {C4, F4, G4}, "C", true, "Csus4", "c:sus4"},
      {"suspended second", {C4, D4, G4}, "C", true, "Csus2", "c:sus2"},
      {"sus2 and sus4 share notes: the bass decides",
       {G3, C4, D4},
       "C",
       true,
       "Gsus4",
       "g:sus4"},
      {"neither root in the bass: sus4 before sus2",
       {D3, G3, C4},
       "C",
       true,
       "Gsus4/D",
       "g:sus4/d"},
      // Sevenths in every inversion.
      {"G7", {G3, B3, D4, F4}, "C", true, "G7", "g:7"},
      {"G7, first inversion", {B3, D4, F4, G4}, "C", true, "G7/B", "g:7/b"},
      {"G7, second inversion", {D3, F3, G3, B3}, "C", true, "G7/D", "g:7/d"},
      {"G7, third inversion", {F3, G3, B3, D4}, "C", true, "G7/F", "g:7/f"},
      {"G7 without its fifth", {G3, B3, F4}, "C", true, "G7", "g:7"},
      {"Cmaj7", {C4, E4, G4, B4}, "C", true, "Cmaj7", "c:maj7"},
      {"Am7", {A3, C4, E4, G4}, "C", true, "Am7", "a:m7"},
      {"C6 is Am7 over C", {C4, E4, G4, A4}, "C", true, "C6", "c:6"},
      {"Am7 over G", {G3, A3, C4, E4}, "C", true, "Am7/G", "a:m7/g"},
      {"Am7 over E: neither root in the bass, the seventh is simpler",
       {E3, G3, A3, C4},
       "C",
       true,
       "Am7/E",
       "a:m7/e"},
      {"Bm7b5", {B3, D4, F4, A4}, "A", false, "Bm7b5", "b:m7.5-"},
      {"Dm6 is Bm7b5 over D", {D4, F4, A4, B4}, "A", false, "Dm6", "d:m6"},
      {"diminished seventh, named by its bass",
       {B3, D4, F4, Ab4},
       "C",
       false,
       "Bdim7",
       "b:dim7"},
      {"the same notes over D",
       {D3, F3, Ab4, B4},
       "C",
       false,
       "Ddim7",
       "d:dim7"},
      {"minor with major seventh",
       {C4, Eb4, G4, B4},
       "C",
       false,
       "Cm(maj7)",
       "c:m7+"},
      {"augmented seventh", {C4, E4, Ab4, Bb4}, "F", true, "C+7", "c:aug7"},
      {"seventh with suspended fourth",
       {G3, C4, D4, F4},
       "C",
       true,
       "G7sus4",
       "g:7sus4"},
      // Added and stacked ninths.
      {"added ninth", {C4, E4, G4, D5}, "C", true, "Cadd9", "c:9^7"},
      {"minor added ninth", {A3, C4, E4, B4}, "C", true, "Am(add9)", "a:m9^7"},
      {"dominant ninth", {C3, E3, Bb4, D5, G4}, "F", true, "C9", "c:9"},
      {"dominant ninth without its fifth",
       {G3, B3, F4, A4},
       "C",
       true,
       "G9",
       "g:9"},
      {"major ninth", {F3, A3, C4, E4, G4}, "C", true, "Fmaj9", "f:maj9"},
      {"minor ninth", {D3, F3, A3, C4, E4}, "C", true, "Dm9", "d:m9"},
      // Spelled by the key.
      {"F#m in D major", {Gb4, A4, Db4 + 12}, "D", true, "F#m", "fis:m"},
      {"Gb in Eb minor", {Gb4, Bb4, Db4 + 12}, "Ees", false, "Gb", "ges"},
      {"Bbmaj7 in F major",
       {Bb4 - 12, D4, F4, A4},
       "F",
       true,
       "Bbmaj7",
       "bes:maj7"},
      {"a borrowed Bb in C major, not A#",
       {Bb4 - 12, D4, F4},
       "C",
       true,
       "Bb",
       "bes"},
      {"a borrowed Ab in C major, not G#",
       {Ab4, C5, Eb4 + 12},
       "C",
       true,
       "Ab",
       "as"},
      {"E major in A minor: the raised leading note",
       {E3, Ab4, B4},
       "A",
       false,
       "E",
       "e"},
      {"F#dim7 in C major, not Gbdim7",
       {Gb4, A4, C5, Eb4 + 12},
       "C",
       true,
       "F#dim7",
       "fis:dim7"},
      {"Db major in Bb minor", {Db4, F4, Ab4}, "Bes", false, "Db", "des"},
      {"C#m in E major, over its fifth",
       {Ab4 - 12, Db4, E4},
       "E",
       true,
       "C#m/G#",
       "cis:m/gis"},
      {"Ebm7 over Db in Gb major",
       {Db4, Eb4, Gb4, Bb4},
       "Ges",
       true,
       "Ebm7/Db",
       "ees:m7/des"},
      {"Abm in Eb minor", {Ab4, B4, Eb4 + 12}, "Ees", false, "Abm", "as:m"},
      {"G#m in E major", {Ab4, B4, Eb4 + 12}, "E", true, "G#m", "gis:m"},
      {"B major in F# major", {B3, Eb4, Gb4}, "Fis", true, "B", "b"},
      {"Cb major in Gb major", {B3, Eb4, Gb4}, "Ges", true, "Cb", "ces"},
      {"Ebdim7 in Db major, its root in the key, not D#dim7",
       {Eb4, Gb4, A4, C5},
       "Des",
       true,
       "Ebdim7",
       "ees:dim7"},
      {"Cdim7 in Bb minor",
       {C4, Eb4, Gb4, A4},
       "Bes",
       false,
       "Cdim7",
       "c:dim7"},
      {"Bbm over Db in Db major",
       {Db4, F4, Bb4},
       "Des",
       true,
       "Bbm/Db",
       "bes:m/des"},
  };
  for (const Case& c : cases) {
    // Uses the default naming, with power chords off.
    const std::optional<ChordSymbol> chord = NameChord(c.keys);
    // The lines below dereference the chord, so a missing one has to end the test here; the rows
    // after it are then not checked.
    ASSERT_TRUE(chord.has_value()) << c.what;
    const Key key = KeyNamed(c.key, c.major);
    EXPECT_EQ(c.text, ChordText(*chord, key)) << c.what;
    EXPECT_EQ(c.chordMode, ChordModeText(*chord, key)) << c.what;
  }
}

TEST(NameChord, NamesNoChordWhereNoTemplateHoldsTheNotes) {
  // C3, C4 and C5 are all class 0, so one class is left and the search does not start. A third and
  // a fifth have two classes, which only a power chord could name. The last three rows have enough
  // classes but match no template, even with a fifth left out.
  const struct {
    const char* what;
    std::vector<int32_t> keys;
  } cases[] = {
      {"nothing", {}},
      {"one note in octaves", {C3, C4, C5}},
      {"a third", {C4, E4}},
      {"a fifth, power chords not asked for", {C4, G4}},
      {"a cluster", {C4, Db4, D4}},
      {"a major third and a tritone", {C4, E4, Gb4}},
      {"whole tones", {C4, D4, E4, Gb4, Ab4, Bb4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::nullopt, NameChord(c.keys)) << c.what;
}

TEST(NameChord, NamesPowerChordsWhenAsked) {
  // The only switch that lets two pitch classes name a chord.
  const ChordNaming power{.PowerChords = true};
  const Key cMajor = KeyNamed("C", true);
  // G3 and C4 are the classes 7 and 0. Only C has its fifth in the set, so a fourth is read as C5
  // over G. In the second row E4 merely doubles the root and adds no class.
  const struct {
    std::vector<int32_t> keys;
    const char* text;
    const char* chordMode;
  } cases[] = {
      {{E3, B3}, "E5", "e:5"},
      {{E3, B3, E4}, "E5", "e:5"},
      {{Bb4 - 12, F4}, "Bb5", "bes:5"},
      {{G3, C4}, "C5/G", "c:5/g"},
  };
  for (const auto& c : cases) {
    const std::optional<ChordSymbol> chord = NameChord(c.keys, power);
    ASSERT_TRUE(chord.has_value()) << c.text;
    EXPECT_EQ(c.text, ChordText(*chord, cMajor));
    EXPECT_EQ(c.chordMode, ChordModeText(*chord, cMajor));
  }
  // A power chord's notes under a third are a triad still.
  EXPECT_EQ(ChordKind::Major, NameChord(std::vector{C4, E4, G4}, power)->Kind);
}

// Compares the whole symbol, because the printed text does not show whether the fifth was left
// out.
TEST(NameChord, KeepsRootBassAndTheOmittedFifth) {
  // Root 7 is G and bass 11 is B. G7 holds 7, 11, 2 and 5; without its fifth, 2, it equals the
  // struck 11, 5 and 7, so the last field is true.
  EXPECT_EQ((ChordSymbol{ChordKind::Dominant, 7, 11, true}),
            NameChord(std::vector{B3, F4, G4}));
  // The same four classes are also C6, and neither root is in the bass, so the earlier template,
  // the minor seventh, wins. All its notes sound, so no fifth is omitted.
  EXPECT_EQ((ChordSymbol{ChordKind::MinorSeventh, 9, 7, false}),
            NameChord(std::vector{G3, A3, C4, E4}));
}

// Builds the symbols by hand, so a failure here lies in the spelling and not in the naming.
TEST(ChordText, WritesNoChordAndDurationsInChordMode) {
  const Key cMajor = KeyNamed("C", true);
  EXPECT_EQ("N.C.", ChordText(kNoChord, cMajor));
  EXPECT_EQ("r", ChordModeText(kNoChord, cMajor));
  // A duration follows the root directly, or the r of a silent chord, and comes before the colon
  // that opens the chord's kind.
  EXPECT_EQ("r2.", ChordModeText(kNoChord, cMajor, "2."));
  const ChordSymbol am7OverG{ChordKind::MinorSeventh, 9, 7, false};
  EXPECT_EQ("a2.:m7/g", ChordModeText(am7OverG, cMajor, "2."));
  // Root and bass are both 10, so no slash part is written, and a major chord adds nothing after
  // the duration.
  EXPECT_EQ("bes4",
            ChordModeText({ChordKind::Major, 10, 10, false}, cMajor, "4"));
}

}  // namespace
}  // namespace morvel::music
