/*
 * Turns three-character note cells into letter, sharp and octave, and from these into pitches and
 * written steps; each note is parsed by ParseNoteCell.
 */
#include "song/note_cell.h"

#include <stdexcept>
#include <string>

namespace morvel {
namespace {

// A letter's index here becomes NoteCell::Letter and indexes kLetterSemitones, so both must keep
// the same order.
constexpr std::string_view kLetters = "CDEFGAB";

}  // namespace

// "f#5" gives letter 3, sharp, octave 5. "OFF" and "---" fail at the letter.
std::optional<NoteCell> ParseNoteCell(std::string_view cell) {
  if (cell.size() != 3) return std::nullopt;
  const char upper = cell[0] >= 'a' && cell[0] <= 'z'
                         ? static_cast<char>(cell[0] - 'a' + 'A')
                         : cell[0];
  const size_t letter = kLetters.find(upper);
  if (letter == std::string_view::npos || (cell[1] != '-' && cell[1] != '#') ||
      cell[2] < '0' || cell[2] > '9')
    return std::nullopt;
  return NoteCell{static_cast<int>(letter), cell[1] == '#', cell[2] - '0'};
}

int StepNumber(std::string_view cell, bool sharpAccidentals) {
  const std::optional<NoteCell> note = ParseNoteCell(cell);
  if (!note)
    throw std::invalid_argument("\"" + std::string(cell) +
                                "\" is not a note cell (a letter C to B, "
                                "\"-\" or \"#\", an octave digit 0 to 9)");
  return StepNumber(*note, sharpAccidentals);
}

// "C#4" is step 28 when written as a sharp, and 29, the step of D, when written as a flat.
int StepNumber(const NoteCell& note, bool sharpAccidentals) {
  return 7 * note.Octave + note.Letter +
         (note.Sharp && !sharpAccidentals ? 1 : 0);
}

int CellPitch(const NoteCell& cell) {
  return 12 * cell.Octave + kLetterSemitones[cell.Letter] +
         (cell.Sharp ? 1 : 0);
}

// The views returned point into the caller's text, which must outlive them.
std::vector<std::string_view> SoundingCells(std::string_view eventText) {
  std::vector<std::string_view> cells;
  const auto take = [&cells](std::string_view cell) {
    if (!cell.empty() && cell != kNoteOffCell && cell != kEmptyCell)
      cells.push_back(cell);
  };
  if (eventText.size() <= 3) {
    take(eventText);
    return cells;
  }
  for (size_t at = 0; at < eventText.size(); at += 3)
    take(eventText.substr(at, 3));
  return cells;
}

}  // namespace morvel
