/*
 * Checks key names, signatures, pitch spelling and transposition against tables of worked cases.
 * The tests build their keys with KeyNamed, so a fault in reading names can show up as a failure
 * in any of them. Expected pitches are written as letter step, alteration and octave.
 */
#include "music/key_signature.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace morvel::music {
namespace {

TEST(KeyFifths, CountsTheSharpsAndFlatsOfEachKey) {
  struct Case {
    const char* key;
    bool major;
    int fifths;
  };
  const Case cases[] = {
      {"C", true, 0},    {"G", true, 1},    {"B", true, 5},
      {"Fis", true, 6},  {"Cis", true, 7},  {"F", true, -1},
      {"Bes", true, -2}, {"As", true, -4},  {"Ces", true, -7},
      {"A", false, 0},   {"E", false, 1},   {"Fis", false, 3},
      {"D", false, -1},  {"Es", false, -6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.fifths, KeyFifths(KeyNamed(c.key, c.major)))
        << c.key << (c.major ? " major" : " minor");
  // One name for each way to be refused: empty, a letter outside C to B, an unknown suffix, and a
  // lower-case letter.
  for (const char* bad : {"", "H", "Cx", "cis"})
    EXPECT_THROW(KeyNamed(bad, true), std::invalid_argument) << bad;
}

TEST(SpellInKey, SpellsByTheScaleThenByTheSignaturesSide) {
  struct Case {
    const char* what;
    int32_t pitch;
    const char* key;
    bool major;
    Pitch expected;
  };
  // The octave follows from pitch = 12 × octave + letter + alteration: 49 as C# is 48 + 0 + 1,
  // octave 4, while 48 as B# is 36 + 11 + 1, octave 3.
  const Case cases[] = {
      {"a black key in C major is a sharp", 49, "C", true, {0, 1, 4}},
      {"in a flat key a flat", 49, "F", true, {1, -1, 4}},
      {"a white key off the scale keeps its letter", 53, "G", true, {3, 0, 4}},
      {"the scale's own black key", 54, "G", true, {3, 1, 4}},
      {"minor's raised leading note", 44, "A", false, {4, 1, 3}},
      {"a sharp leading note in a flat minor key", 49, "D", false, {0, 1, 4}},
      {"E# in F# major", 53, "Fis", true, {2, 1, 4}},
      {"B# belongs to the octave below", 48, "Cis", true, {6, 1, 3}},
      {"Cb to the octave above", 47, "Ges", true, {0, -1, 4}},
      {"the lowest pitch", 0, "Cis", true, {6, 1, -1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, SpellInKey(c.pitch, KeyNamed(c.key, c.major)))
        << c.what;
}

// A transposing instrument's written key: moved up as its part is, spelled
// with the fewest sharps or flats.
TEST(TransposedKey, MovesTheKeyAndKeepsItsMode) {
  struct Case {
    const char* key;
    bool major;
    int32_t semitones;
    const char* expected;
  };
  // Includes moves of an octave and more, a move down, and a move by 0 that still respells Fis as
  // Ges. G major up 14 has 1 + 98 = 99 fifths, which wrap to 3, A major.
  const Case cases[] = {
      {"C", true, 2, "D"},     {"Bes", true, 2, "C"}, {"E", false, 2, "Fis"},
      {"Ees", true, 9, "C"},   {"F", true, 7, "C"},   {"A", false, 0, "A"},
      {"D", false, 2, "E"},    {"G", true, 14, "A"},  {"C", false, -2, "Bes"},
      {"Fis", true, 0, "Ges"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " +" + std::to_string(c.semitones));
    const Key moved = TransposedKey(KeyNamed(c.key, c.major), c.semitones);
    const Key expected = KeyNamed(c.expected, c.major);
    EXPECT_EQ(expected.TonicStep, moved.TonicStep);
    EXPECT_EQ(expected.TonicAlter, moved.TonicAlter);
    EXPECT_EQ(c.major, moved.Major);
  }
}

}  // namespace
}  // namespace morvel::music
