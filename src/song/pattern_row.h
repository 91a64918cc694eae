// A pattern row as the tracker plays it, read once from the song document
// into plain values: per note column its note, instrument, volume, panning,
// delay and effect, and the line's effect columns. Renoise writes each as
// two characters of hex or a command ("<Volume>G4</Volume>": a glide), ".."
// where the column is blank; the reader in track_walker.cpp fills these,
// and everything past it reads the fields, never the document's text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "song/note_cell.h"

namespace morvel {

/// A number the song leaves blank.
inline constexpr int16_t kNone = -1;
/// The key of a note-off cell.
inline constexpr int16_t kNoteOffKey = -2;

/// A column's two characters as written ("40", "G4"; ".." blank).
using ColumnText = std::array<char, 2>;
inline constexpr ColumnText kBlankText = {'.', '.'};

/// A volume or panning column: a level, or a command kept as written.
struct LevelColumn {
  ColumnText Text = kBlankText;
  /// 0 to 0x80 when Text is a level (volume: 0x80 full; panning: 0x40
  /// centre); kNone when blank or a command.
  int16_t Level = kNone;

  bool IsCommand() const { return Level == kNone && Text != kBlankText; }
  bool operator==(const LevelColumn&) const = default;
};

/// An effect command: its number and amount as written ("0R", "24") and
/// the amount's value, 0 to 255 (kNone when it is no hex).
struct EffectCommand {
  ColumnText Number = kBlankText;
  ColumnText Amount = kBlankText;
  int16_t Value = kNone;

  /// Blank, or "00" with nothing: Renoise's empty command.
  bool IsEmpty() const;
  bool operator==(const EffectCommand&) const = default;
};

/// One note column's cell of a row that holds a note or a note-off.
struct NoteColumnCell {
  NoteCell Note;               ///< as written; meaningless for a note-off
  int16_t Key = kNoteOffKey;   ///< 12 × octave + semitone ("C-4" 48)
  uint8_t Column = 0;          ///< the track's note column, 0 the first
  int16_t Instrument = kNone;  ///< 0 to 254
  LevelColumn Volume;
  LevelColumn Panning;
  uint8_t Delay = 0;  ///< 256ths of a line the note waits
  EffectCommand Effect;

  bool Sounds() const { return Key >= 0; }
  bool operator==(const NoteColumnCell&) const = default;
};

/// A row of a track (or of a drum kit's tracks) as a walk hands it on.
struct PatternRow {
  int64_t Line = 0;  ///< from the song's start
  int32_t Step = 0;  ///< the step of Line it sounds from (see OnsetOfDelay)
  std::span<const NoteColumnCell> Cells;
  std::span<const EffectCommand> Effects;  ///< the line's effect columns
  /// Ends every note sounding at Line, as a muted slot does; no cells.
  bool Silences = false;
};

/// Whether any cell of `cells` sounds (is no note-off).
bool AnySounds(std::span<const NoteColumnCell> cells);

/// Two hex digits of either case as a number ("0A" is 10); kNone for
/// anything else. Every field of every cell is read so.
int16_t HexPair(std::string_view text);

/// The note-off cell a muted slot plays.
NoteColumnCell NoteOffCell();

/// The cell `text` ("C-4", "OFF") stands for, its other fields blank;
/// nothing when it is neither a note nor a note-off.
std::optional<NoteColumnCell> CellOfText(std::string_view text);

/// A cell's note as Renoise writes it: "C-4", "C#4", or "OFF".
std::string NoteText(const NoteColumnCell& cell);

/// An instrument as Renoise writes it: "0A", or ".." for none.
std::string InstrumentText(int16_t instrument);

/// The column's value: a level of 0 to `highest`, or a command.
LevelColumn LevelColumnOf(std::string_view text, int16_t highest);

/// The effect of a number and an amount as written (empty: blank).
EffectCommand EffectOf(std::string_view number, std::string_view amount);

}  // namespace morvel
