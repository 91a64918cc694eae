// The reader of a pattern row's text: Renoise writes each note column as
// "<NoteColumn>" with its fields on lines of their own, only those that are
// set ("<Note>C-4</Note>", "<Instrument>0A</Instrument>", "<Volume>40",
// "<Panning>", "<Delay>", "<EffectNumber>", "<EffectValue>"), and after the
// note columns the line's "<EffectColumn>"s ("<Value>", "<Number>"). This
// is the one place that reads them.
#pragma once

#include <string>
#include <vector>

#include "song/pattern_row.h"
#include "song/song_lines.h"
#include "song/track_rows.h"

namespace morvel {

/// A row as read, its storage kept from row to row.
struct RowCells {
  std::vector<NoteColumnCell> Cells;  ///< note cells, empty ones left out
  std::vector<EffectCommand> Effects;

  bool Empty() const { return Cells.empty(); }
};

/// The note cells of `row` as the default score takes them: their text
/// joined ("C-4OFF"), empty cells and those of the columns `off` marks
/// left out. Throws SongDocumentError naming the line of a cell that is
/// neither a note nor a note-off.
void ReadRowText(const SongLines& lines, const TrackRow& row, std::string& text,
                 const std::vector<bool>* off);

/// Reads `row` into `into`, each cell with all its fields, leaving out
/// empty cells and those of the columns `off` marks; throws as
/// ReadRowText does.
void ReadRowCells(const SongLines& lines, const TrackRow& row, RowCells& into,
                  const std::vector<bool>* off);

}  // namespace morvel
