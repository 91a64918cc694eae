// The grammar of a pattern's note cells: three characters each, a letter C
// to B in either case, "-" or "#", and an octave digit ("C-4", "f#5"); "---"
// is an empty cell and "OFF" a note-off. A row's event text is its non-empty
// cells joined ("C-4E-4G-4"). Every reader of cells parses them here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace morvel {

/// Semitones above C of the letters C to B: the scale of C major.
inline constexpr std::array<int32_t, 7> kLetterSemitones = {0, 2, 4, 5,
                                                            7, 9, 11};

inline constexpr std::string_view kEmptyCell = "---";
inline constexpr std::string_view kNoteOffCell = "OFF";

struct NoteCell {
  int Letter = 0;  ///< 0 to 6 for C, D, E, F, G, A, B
  bool Sharp = false;
  int Octave = 0;  ///< 0 to 9

  bool operator==(const NoteCell&) const = default;
};

/// The note of `cell`, or nothing when it is no note cell.
std::optional<NoteCell> ParseNoteCell(std::string_view cell);

/// 12 × octave + semitones above C: "C-4" is 48, "C#4" 49.
int CellPitch(const NoteCell& cell);

/// The written step of `note`: 7 × octave + letter, one more for a black
/// key written as a flat (the letter above).
int StepNumber(const NoteCell& note, bool sharpAccidentals);

/// The written step of `cell`: 7 × octave + letter, one more for a black
/// key written as a flat (the letter above). std::invalid_argument for a
/// text that is not a note cell.
int StepNumber(std::string_view cell, bool sharpAccidentals);

/// The cells of an event text that are neither empty nor a note-off. A text
/// of up to three characters counts as one cell.
std::vector<std::string_view> SoundingCells(std::string_view eventText);

}  // namespace morvel
