/*
 * Turns three-character pitch cells into note names with relative octave marks, bracketing several
 * cells as a chord. Each cell is measured against the pitch held in the cursor, which then moves
 * to that cell, so cells must be spelled in sequence.
 */
#include "notation/pitch_spelling.h"

#include <stdexcept>
#include <vector>

#include "core/text.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

char LowerLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

// Expects a lowercase letter for the white key below; the flat spelling borrows the next letter,
// so 'c' becomes "des".
std::string BlackKeyName(char letter, bool sharpAccidentals) {
  if (sharpAccidentals) return std::string(1, letter) + "is";
  switch (letter) {
    case 'c':
      return "des";
    case 'd':
      return "ees";
    case 'f':
      return "ges";
    case 'g':
      return "as";
    case 'a':
      return "bes";
    // E# and B# sound as the white key above.
    case 'e':
      return "f";
    case 'b':
      return "c";
    default:
      return std::string(1, letter) + "is";
  }
}

std::string SpellOctaveMarks(ConversionState& state, std::string_view previous,
                             std::string_view current) {
  const bool sharps = state.Settings.SharpAccidentals;
  std::string marks;
  if (!previous.empty()) {
    const int d = StepNumber(current, sharps) - StepNumber(previous, sharps);
    // Up to three steps either way need no mark; 4 to 10 give one, 11 to 17 give two.
    if (d >= 4) marks = RepeatText((d + 3) / 7, "'");
    if (d <= -4) marks = RepeatText((-d + 3) / 7, ",");
  } else {
    StepNumber(current, sharps);  // the first pitch must be a note too
  }
  state.Cursor.PreviousPitch.assign(current);
  return marks;
}

std::string SpellPitches(ConversionState& state, std::string_view cells) {
  std::string result;
  for (size_t position = 0; position < cells.size(); position += 3) {
    const std::string_view cell = cells.substr(position, 3);
    if (!result.empty()) result += ' ';
    const char letter = LowerLetter(cell[0]);
    const bool sharp = cell.size() > 1 && cell[1] == '#';
    // Copy: SpellOctaveMarks replaces the reference it is given.
    const std::string previous = state.Cursor.PreviousPitch;
    const std::string marks = SpellOctaveMarks(state, previous, cell);
    result += sharp ? BlackKeyName(letter, state.Settings.SharpAccidentals)
                    : std::string(1, letter);
    result += marks;
  }
  if (cells.size() > 3) {
    result = "<" + result + ">";
    // Inside the chord each note was measured from the one before; the next call measures from the
    // chord's first note, so the cursor goes back to it.
    state.Cursor.PreviousPitch.assign(cells.substr(0, 3));
  }
  return result;
}

}  // namespace morvel
