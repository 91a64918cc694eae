/*
 * Builds the table of chord kinds once, on first use, and answers every lookup from it. TemplateOf
 * searches the rows that ChordTemplates hands out, and ChordPitchClasses turns the row it finds
 * into a bit set. Row order carries meaning, so a new kind needs a considered place as well as an
 * entry.
 */
#include "music/chord_templates.h"

#include <stdexcept>
#include <string>

namespace morvel::music {
namespace {

// The arguments are positional and several share a type, so swapping intervals with letters, or
// suffix with modifier, still compiles. The three texts are kept as views: pass string literals,
// since a temporary string would be gone before the table is read.
ChordTemplate Row(ChordKind kind, std::vector<int32_t> intervals,
                  std::vector<int32_t> letters, std::string_view suffix,
                  std::string_view modifier, std::string_view musicXml,
                  std::vector<ChordDegree> degrees, bool fifthMayBeOmitted,
                  bool inSpans) {
  return ChordTemplate{
      kind,     std::move(intervals), std::move(letters), suffix, modifier,
      musicXml, std::move(degrees),   fifthMayBeOmitted,  inSpans};
}

// Simplest first, in the order lead sheets reach for them: triads, then
// sevenths, then sixths and the added and stacked ninths. LilyPond's chord
// mode writes an added ninth as a ninth chord without its seventh ("9^7");
// "5" alone is its power chord.
std::vector<ChordTemplate> BuildTemplates() {
  using K = ChordKind;
  // Intervals and letters pair up by index, and a ninth is stored as 2 on letter 1 to keep the
  // intervals ascending. Order settles shared note sets: C6 and Am7 are both C, E, G, A, and the
  // minor seventh's row comes first.
  return {
      Row(K::Major, {0, 4, 7}, {0, 2, 4}, "", "", "major", {}, false, true),
      Row(K::Minor, {0, 3, 7}, {0, 2, 4}, "m", "m", "minor", {}, false, true),
      Row(K::Diminished, {0, 3, 6}, {0, 2, 4}, "dim", "dim", "diminished", {},
          false, true),
      Row(K::Augmented, {0, 4, 8}, {0, 2, 4}, "+", "aug", "augmented", {},
          false, true),
      Row(K::SuspendedFourth, {0, 5, 7}, {0, 3, 4}, "sus4", "sus4",
          "suspended-fourth", {}, false, true),
      Row(K::SuspendedSecond, {0, 2, 7}, {0, 1, 4}, "sus2", "sus2",
          "suspended-second", {}, false, true),
      Row(K::Power, {0, 7}, {0, 4}, "5", "5", "power", {}, false, true),
      Row(K::Dominant, {0, 4, 7, 10}, {0, 2, 4, 6}, "7", "7", "dominant", {},
          true, true),
      Row(K::MinorSeventh, {0, 3, 7, 10}, {0, 2, 4, 6}, "m7", "m7",
          "minor-seventh", {}, true, true),
      Row(K::MajorSeventh, {0, 4, 7, 11}, {0, 2, 4, 6}, "maj7", "maj7",
          "major-seventh", {}, true, true),
      Row(K::HalfDiminished, {0, 3, 6, 10}, {0, 2, 4, 6}, "m7b5", "m7.5-",
          "half-diminished", {}, false, true),
      Row(K::DiminishedSeventh, {0, 3, 6, 9}, {0, 2, 4, 6}, "dim7", "dim7",
          "diminished-seventh", {}, false, true),
      Row(K::DominantSuspendedFourth, {0, 5, 7, 10}, {0, 3, 4, 6}, "7sus4",
          "7sus4", "suspended-fourth", {{7, 0}}, false, false),
      Row(K::MajorSixth, {0, 4, 7, 9}, {0, 2, 4, 5}, "6", "6", "major-sixth",
          {}, false, false),
      Row(K::MinorSixth, {0, 3, 7, 9}, {0, 2, 4, 5}, "m6", "m6", "minor-sixth",
          {}, false, false),
      Row(K::MajorMinor, {0, 3, 7, 11}, {0, 2, 4, 6}, "m(maj7)", "m7+",
          "major-minor", {}, true, false),
      Row(K::AugmentedSeventh, {0, 4, 8, 10}, {0, 2, 4, 6}, "+7", "aug7",
          "augmented-seventh", {}, false, false),
      Row(K::AddNinth, {0, 2, 4, 7}, {0, 1, 2, 4}, "add9", "9^7", "major",
          {{9, 0}}, false, true),
      Row(K::MinorAddNinth, {0, 2, 3, 7}, {0, 1, 2, 4}, "m(add9)", "m9^7",
          "minor", {{9, 0}}, false, false),
      Row(K::DominantNinth, {0, 2, 4, 7, 10}, {0, 1, 2, 4, 6}, "9", "9",
          "dominant-ninth", {}, true, false),
      Row(K::MinorNinth, {0, 2, 3, 7, 10}, {0, 1, 2, 4, 6}, "m9", "m9",
          "minor-ninth", {}, true, false),
      Row(K::MajorNinth, {0, 2, 4, 7, 11}, {0, 1, 2, 4, 6}, "maj9", "maj9",
          "major-ninth", {}, true, false),
  };
}

}  // namespace

std::span<const ChordTemplate> ChordTemplates() {
  // The vector lives until the program ends and never changes, so spans and row references taken
  // from it stay valid.
  static const std::vector<ChordTemplate> templates = BuildTemplates();
  return templates;
}

const ChordTemplate& TemplateOf(ChordKind kind) {
  // None has no row, so the search runs out and the throw below reports kind 0.
  for (const ChordTemplate& row : ChordTemplates())
    if (row.Kind == kind) return row;
  throw std::invalid_argument("no chord template of kind " +
                              std::to_string(static_cast<int>(kind)));
}

uint32_t ChordPitchClasses(ChordKind kind, int32_t root) {
  uint32_t classes = 0;
  // The root must not be negative, as % would then give a negative shift. A dominant on 7 reaches
  // 7, 11, 14 and 17, which sets bits 7, 11, 2 and 5.
  for (const int32_t interval : TemplateOf(kind).Intervals)
    classes |= 1u << static_cast<uint32_t>((root + interval) % 12);
  return classes;
}

}  // namespace morvel::music
