#include "notation/pitch_spelling.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "core/text.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

char LowerLetter(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::invalid_argument NotACell(std::string_view cell) {
  return std::invalid_argument("\"" + std::string(cell) +
                               "\" is not a note cell (a letter C to B, "
                               "\"-\" or \"#\", an octave digit 0 to 9)");
}

}  // namespace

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

int StepNumber(std::string_view cell, bool sharpAccidentals) {
  const std::optional<NoteCell> note = ParseNoteCell(cell);
  if (!note) throw NotACell(cell);
  int step = 7 * note->Octave + note->Letter;
  if (!sharpAccidentals && note->Sharp) ++step;
  return step;
}

std::string SpellOctaveMarks(ConversionState& state, std::string_view previous,
                             std::string_view current) {
  const bool sharps = state.Settings.SharpAccidentals;
  std::string marks;
  if (!previous.empty()) {
    const int d = StepNumber(current, sharps) - StepNumber(previous, sharps);
    if (d >= 4) marks = RepeatText((d + 3) / 7, "'");
    if (d <= -4) marks = RepeatText((-d + 3) / 7, ",");
  } else {
    StepNumber(current, sharps);  // the first pitch must be a note too
  }
  state.Cursor.PreviousPitch.assign(current);
  return marks;
}

namespace {

// "c'" for C-4: octave marks counted from the octave below middle C. A
// sharp written as a flat belongs to the step above, and so may its octave.
std::string AbsolutePitch(std::string_view cell, bool sharpAccidentals,
                          int octaveOffset) {
  const int octave = StepNumber(cell, sharpAccidentals) / 7 + octaveOffset;
  const char letter = LowerLetter(cell[0]);
  const std::string name = cell[1] == '#'
                               ? BlackKeyName(letter, sharpAccidentals)
                               : std::string(1, letter);
  return name + (octave >= 3 ? RepeatText(octave - 3, "'")
                             : RepeatText(3 - octave, ","));
}

std::string Chord(std::vector<std::string> parts) {
  if (parts.size() == 1) return parts.front();
  std::string result = "<";
  for (size_t i = 0; i < parts.size(); ++i)
    result += (i > 0 ? " " : "") + parts[i];
  return result + ">";
}

}  // namespace

std::string SpellPitches(ConversionState& state, std::string_view cells) {
  if (state.Pitches == PitchMode::Absolute) {
    std::vector<std::string> parts;
    for (size_t position = 0; position < cells.size(); position += 3)
      parts.push_back(AbsolutePitch(cells.substr(position, 3),
                                    state.Settings.SharpAccidentals,
                                    state.OctaveOffset));
    return Chord(std::move(parts));
  }
  if (state.Pitches == PitchMode::Drums) {
    std::vector<std::string> parts;
    for (size_t position = 0; position < cells.size(); position += 3) {
      StepNumber(cells.substr(position, 3), true);  // must be a note
      const size_t cell = position / 3;
      parts.push_back(cell < state.EventDrums.size() ? state.EventDrums[cell]
                                                     : std::string("bd"));
    }
    return Chord(std::move(parts));
  }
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
    state.Cursor.PreviousPitch.assign(cells.substr(0, 3));
  }
  return result;
}

}  // namespace morvel
