// Chord templates: each kind of chord a symbol names, the intervals it
// stacks on its root, how a lead sheet, LilyPond's chord mode and MusicXML
// write it. Chord naming and harmony finding read the one table here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace morvel::music {

/// The kinds of chord a symbol names. Most are MusicXML's kind values; the
/// rest (added ninths, seventh with suspended fourth) are one of those with
/// a degree added.
enum class ChordKind {
  None,  ///< no chord: "N.C."
  Major,
  Minor,
  Augmented,
  Diminished,
  SuspendedSecond,
  SuspendedFourth,
  Power,
  Dominant,
  MajorSeventh,
  MinorSeventh,
  HalfDiminished,
  DiminishedSeventh,
  MajorMinor,
  AugmentedSeventh,
  DominantSuspendedFourth,
  MajorSixth,
  MinorSixth,
  AddNinth,
  MinorAddNinth,
  DominantNinth,
  MajorNinth,
  MinorNinth,
};

/// A degree MusicXML adds to a kind: `Value` 9 with `Alter` 0 is the major
/// ninth; alterations count from a dominant chord, so 7 is the minor seventh.
struct ChordDegree {
  int32_t Value = 0;
  int32_t Alter = 0;
};

struct ChordTemplate {
  ChordKind Kind = ChordKind::None;
  /// Semitones above the root, the root (0) first, ascending.
  std::vector<int32_t> Intervals;
  /// Steps above the root's letter each interval is written on: 2 for a
  /// third, 6 for a seventh, 1 for a ninth.
  std::vector<int32_t> Letters;
  std::string_view Suffix;    ///< after the root on a lead sheet: "m7"
  std::string_view Modifier;  ///< LilyPond chord mode, after ':'; "" none
  std::string_view MusicXml;  ///< the MusicXML kind value
  std::vector<ChordDegree> Degrees;  ///< MusicXML degrees added to it
  /// Played without its perfect fifth, it is still read as this chord:
  /// sevenths and ninths, whose fifth players leave out first.
  bool FifthMayBeOmitted = false;
  /// Matched against the notes of a span (the rarer kinds only name chords
  /// struck note for note).
  bool InSpans = false;
};

/// Every kind but None, simplest first: a set of pitch classes two kinds
/// name alike is named by the earlier one.
std::span<const ChordTemplate> ChordTemplates();

/// The template of `kind`; std::invalid_argument for None.
const ChordTemplate& TemplateOf(ChordKind kind);

/// The pitch classes (0 to 11 bits) of `kind` on `root`.
uint32_t ChordPitchClasses(ChordKind kind, int32_t root);

}  // namespace morvel::music
