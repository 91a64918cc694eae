// Readings of small song documents, for the writers' unit tests: the
// song read as the pipeline reads it, without the pipeline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "notation/conversion_state.h"
#include "song/song_reading.h"

namespace morvel::test {

/// `document` indexed, with a voice for every track up to the last one
/// that holds a note.
SongReading ModelOf(const std::string& document);

/// A writer's state for `settings`, the key text built as a run builds it.
ConversionState StateFor(const ConversionSettings& settings);

/// `document` with the instrument of its `cell`-th note cell (counted from
/// 0 over the whole document) set to `instrument`, e.g. "01".
std::string WithInstrument(std::string document, int cell,
                           const std::string& instrument);

/// The cells of a row written as its notes ("C-4E-4", "OFF"), each at the
/// level `levels` gives it (none past their end).
std::vector<NoteColumnCell> CellsOf(std::string_view notes,
                                    const std::vector<int16_t>& levels = {});

/// Hands `to` an event of the cells of `notes` (as CellsOf) lasting
/// `lines` lines.
void HandEvent(const CellEventSink& to, std::string_view notes, int64_t lines,
               const std::vector<int16_t>& levels = {});

}  // namespace morvel::test
