// What the user asks of a readable score: whether it is one, and which of
// its values the user chose, so that the song's own never replace them.
#pragma once

#include <set>
#include <string>

namespace morvel {

struct ReadableRequest {
  bool Enabled = false;
  /// Durations spelled against the beat; always so in a readable score,
  /// and asked for alone in the default one.
  bool BeatRhythm = false;
  bool UserMeter = false;        ///< the user chose numerator or denominator
  bool UserLineValue = false;    ///< the user chose the line value
  std::set<int> UserClefs;       ///< tracks whose clef the user chose
  std::set<int> UserOctaves;     ///< tracks whose octave the user chose
  bool UserKey = false;          ///< the user chose key or mode
  bool UserAccidentals = false;  ///< the user chose sharps or flats
  std::set<int> ForceDrums;      ///< tracks always on a drum staff
  std::set<int> NoDrums;         ///< tracks never on a drum staff
  /// Tracks the song turns off (not active) sound too.
  bool InactiveTracks = false;
  /// Note columns the song switches off sound too.
  bool OffColumns = false;
  /// Chord symbols above the full score's top staff.
  bool Chords = false;
  /// A tempo that slows for a beat or less and comes back is written as a
  /// fermata, not as two marks; the MIDI plays it exactly.
  bool Fermatas = false;
  /// A lead sheet beside the score: the melody, chord symbols and form.
  bool LeadSheet = false;
  std::string FileTitle;  ///< the title when the song has none
  /// The arrangement file to read; empty: the one beside the song, if
  /// there is one.
  std::string ArrangementFile;
  /// The full score written as the players read it, each transposing
  /// instrument at its written pitch, rather than in concert pitch.
  bool TransposedScore = false;
  /// Read no arrangement file: the converter's own first guess.
  bool FirstGuess = false;

  bool operator==(const ReadableRequest&) const = default;
};

}  // namespace morvel
