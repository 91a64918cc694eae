// A readable score as it is written: the facts verification holds the
// song against, never the rules they were derived by.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "music/line_grid.h"
#include "song/track_shares.h"

namespace morvel {

/// One staff (or pair of staves) of a readable score, as the score writes
/// it: facts the written score carries, not rules to derive them by.
struct WrittenVoice {
  int Track = 0;               ///< the track it plays
  std::vector<int> KitTracks;  ///< further tracks on its staff
  /// Tracks it shares with another staff, by the instruments each takes.
  TrackShares Shares;
  bool Kit = false;  ///< a drum staff
  /// A kit: the MIDI key the score writes for the hits of each instrument
  /// ("0A"), or of one pitch of a drum machine ("0B:36").
  std::map<std::string, int> KeyOfInstrument;
  int OtherKey = 36;    ///< a kit: the key of an instrument named nowhere
  int OctaveShift = 0;  ///< octaves the voice is written above the song
  int Staves = 1;       ///< two for a voice split over two staves
  /// Semitones the notes are written above their sound; the score's MIDI
  /// sounds them at their sound all the same, which is what is compared.
  int Transposition = 0;
};

/// A readable score as written, beside the song and the user's choices.
struct WrittenScore {
  std::vector<WrittenVoice> Voices;  ///< in score order
  /// Where a line changes its note value, how the song's lines map onto
  /// the score's units; no sections: a unit is a line.
  music::LineGrid Grid;
  /// Lines (from the song's start) where the score begins its bars again,
  /// as a pattern break makes it.
  std::vector<int64_t> BarCuts;
  bool TempoMarked = false;  ///< the score marks the song's tempo
};

}  // namespace morvel
