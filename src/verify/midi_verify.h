// Compares the notes LilyPond put into MIDI with the notes of the song.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/midi_notes.h"
#include "verify/song_notes.h"

namespace morvel {

struct TimeGrid {
  int32_t LinesPerBar = 16;
  int32_t LineNoteValue = 16;  ///< one pattern line is 1/LineNoteValue whole
  bool CompareLengths = true;
  /// Quarter notes by which a MIDI time may miss a pattern line and still
  /// count as on it (MuseScore ends every note a tick early).
  double Slack = 0;
};

/// One text per difference, naming `voiceName`, the bar and the place in the
/// bar: onsets and pitch sets must match (pitches up to the octave the voice
/// starts in), and lengths when the grid says so. At most `limit` texts, the
/// last one counting those left out.
std::vector<std::string> CompareVoice(const VoiceNotes& song,
                                      const std::vector<MidiNote>& midi,
                                      const TimeGrid& grid,
                                      const std::string& voiceName,
                                      size_t limit = 12);

/// "C-4", "F#5": a pitch in the song's own note cell spelling.
std::string PitchName(int pitch);

/// "3/16", "1/4", "5/4": `lines` pattern lines as a fraction of a whole note.
std::string WholeNoteFraction(int64_t lines, int32_t lineNoteValue);

}  // namespace morvel
