// The notes of a readable score's song that Renoise does not sound: those
// of note columns the song switches off, which the score leaves out, and
// those of instruments that have nothing to sound with, which it keeps (a
// song shared without its samples still holds the composer's notes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/song_data.h"
#include "song/song_reading.h"

namespace morvel {

/// An instrument with no sample, plugin or MIDI output, and the notes of
/// the score's voices that name it.
struct SilentInstrument {
  std::string Number;  ///< as the song writes it, "05"
  std::string Name;
  int64_t Notes = 0;

  bool operator==(const SilentInstrument&) const = default;
};

struct UnheardNotes {
  /// Notes of the voices in note columns switched off, left out.
  int64_t OffColumnNotes = 0;
  /// The instruments that cannot sound and that the voices play, in order.
  std::vector<SilentInstrument> SilentInstruments;

  bool operator==(const UnheardNotes&) const = default;
};

/// Counts them over the voices of `model` as it plays (its Plays).
UnheardNotes FindUnheardNotes(const SongReading& model, const SongData& song);

/// One line for the reader per kind of note found.
std::vector<std::string> UnheardLines(const UnheardNotes& unheard);

}  // namespace morvel
