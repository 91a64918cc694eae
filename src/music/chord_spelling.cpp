/*
 * Picks letters for a chord symbol's notes and turns the result into lead-sheet or LilyPond text.
 * SpellChord tries each root letter at most one alteration from the root, builds the chord's notes
 * on it, weighs them against the key signature and keeps the cheapest; the bass is settled last,
 * against those notes. Both text functions answer for kind None themselves, then join the spelled
 * names with the template's suffix or modifier.
 */
#include "music/chord_spelling.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "music/key_signature.h"
#include "song/note_cell.h"

namespace morvel::music {
namespace {

using Signature = std::array<int32_t, 7>;

// The alteration `key`'s signature gives each letter.
Signature SignatureOf(const Key& key) {
  static constexpr int32_t kSharpOrder[] = {3, 0, 4, 1, 5, 2, 6};
  const int32_t fifths = KeyFifths(key);
  Signature signature{};
  // Sharps read the order F, C, G, D, A, E, B from the front, flats from the back: -2 fifths takes
  // indices 6 and 5 and flats B and E.
  for (int32_t i = 0; i < std::min(7, std::abs(fifths)); ++i)
    signature[static_cast<size_t>(kSharpOrder[fifths > 0 ? i : 6 - i])] =
        fifths > 0 ? 1 : -1;
  return signature;
}

int32_t PitchClass(int32_t value) { return ((value % 12) + 12) % 12; }

// The alteration that makes letter `step` sound pitch class `pitchClass`,
// from -6 to 5.
int32_t AlterFor(int32_t step, int32_t pitchClass) {
  // B for pitch class 10: 10 - 11 is -1, which wraps to 11 and comes back as -1, a flat.
  const int32_t alter =
      PitchClass(pitchClass - kLetterSemitones[static_cast<size_t>(step)]);
  return alter > 6 ? alter - 12 : alter;
}

// The chord's notes on root letter `rootStep`, one per interval.
std::vector<NoteName> ChordNotes(const ChordTemplate& row, int32_t root,
                                 int32_t rootStep) {
  std::vector<NoteName> notes;
  for (size_t i = 0; i < row.Intervals.size(); ++i) {
    // D7 has root 2 on letter 1: its third falls on letter 3 (F) at pitch class 6, hence F sharp,
    // and its seventh's letter, 1 + 6, wraps to 0 (C).
    const int32_t step = (rootStep + row.Letters[i]) % 7;
    notes.push_back({step, AlterFor(step, root + row.Intervals[i])});
  }
  return notes;
}

int32_t Cost(const std::vector<NoteName>& notes, const Signature& signature) {
  int32_t cost = 0;
  for (const NoteName& note : notes) {
    if (std::abs(note.Alter) > 1) cost += 10;
    if (note.Alter != signature[static_cast<size_t>(note.Step)]) ++cost;
  }
  return cost;
}

NoteName InKey(int32_t pitchClass, const Key& key) {
  const Pitch pitch = SpellInKey(48 + pitchClass, key);
  return {pitch.Step, pitch.Alter};
}

std::string Accidentals(int32_t alter, const char* sharp, const char* flat) {
  std::string text;
  for (int32_t i = 0; i < std::abs(alter); ++i)
    text += alter > 0 ? sharp : flat;
  return text;
}

std::string LeadSheetName(const NoteName& name) {
  return std::string(1, "CDEFGAB"[name.Step]) +
         Accidentals(name.Alter, "#", "b");
}

std::string ChordModeName(const NoteName& name) {
  std::string text(1, "cdefgab"[name.Step]);
  // "as", not "aes", as the key names write it; its double flat "ases".
  if (name.Alter < 0 && name.Step == 5)
    return "as" + Accidentals(name.Alter + 1, "is", "es");
  return text + Accidentals(name.Alter, "is", "es");
}

}  // namespace

SpelledChord SpellChord(const ChordSymbol& chord, const Key& key) {
  if (chord.Kind == ChordKind::None) return {};
  const ChordTemplate& row = TemplateOf(chord.Kind);
  const Signature signature = SignatureOf(key);
  const NoteName keyRoot = InKey(chord.Root, key);
  std::vector<NoteName> best;
  int32_t bestCost = std::numeric_limits<int32_t>::max();
  for (int32_t step = 0; step < 7; ++step) {
    const int32_t alter = AlterFor(step, chord.Root);
    if (std::abs(alter) > 1) continue;
    const std::vector<NoteName> notes = ChordNotes(row, chord.Root, step);
    const NoteName& root = notes.front();
    const bool rootOffKey =
        root.Alter != signature[static_cast<size_t>(root.Step)];
    // The weights cannot overlap: five notes cost at most 55, doubled 110, well under 1000, and
    // doubling leaves the last unit to break ties for the key's own root. In C major, B flat major
    // costs 1002 or 1003, A sharp major (A#, C##, E#) at least 1026.
    const int32_t cost = (rootOffKey ? 1000 : 0) + Cost(notes, signature) * 2 +
                         (root == keyRoot ? 0 : 1);
    if (cost >= bestCost) continue;
    bestCost = cost;
    best = notes;
  }
  // Each pitch class is a letter or one semitone from one, so some step has filled best.
  SpelledChord spelled{chord.Kind, best.front(), best.front(), false};
  if (PitchClass(chord.Bass) == PitchClass(chord.Root)) return spelled;
  spelled.Slash = true;
  spelled.Bass = InKey(chord.Bass, key);
  // best runs parallel to the intervals: for E major over pitch class 8, interval 4 matches and
  // the bass is the chord's G sharp, whatever the key alone would write.
  for (size_t i = 0; i < row.Intervals.size(); ++i)
    if (PitchClass(chord.Root + row.Intervals[i]) == PitchClass(chord.Bass))
      spelled.Bass = best[i];
  return spelled;
}

std::string ChordText(const ChordSymbol& chord, const Key& key) {
  if (chord.Kind == ChordKind::None) return "N.C.";
  const SpelledChord spelled = SpellChord(chord, key);
  std::string text =
      LeadSheetName(spelled.Root) + std::string(TemplateOf(chord.Kind).Suffix);
  if (spelled.Slash) text += "/" + LeadSheetName(spelled.Bass);
  return text;
}

std::string ChordModeText(const ChordSymbol& chord, const Key& key,
                          std::string_view duration) {
  if (chord.Kind == ChordKind::None) return "r" + std::string(duration);
  const SpelledChord spelled = SpellChord(chord, key);
  std::string text = ChordModeName(spelled.Root) + std::string(duration);
  const std::string_view modifier = TemplateOf(chord.Kind).Modifier;
  // A major triad's modifier is empty, and the colon goes with it: G over B in C major, lasting
  // "1", gives "g1/b".
  if (!modifier.empty()) text += ":" + std::string(modifier);
  if (spelled.Slash) text += "/" + ChordModeName(spelled.Bass);
  return text;
}

}  // namespace morvel::music
