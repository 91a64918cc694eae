// The notes a score must sound, taken from the events the track walker
// handed on: per voice, each sounding event's start, length and pitches.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// One event as the track walker hands it on, with its voice's track.
struct RecordedEvent {
  int Track = 0;
  std::string Text;  ///< row text (note cells) or "OFF"
  int64_t Lines = 0;
};

/// One pitch of one sounding event; times in pattern lines from the song start.
struct SongNote {
  int64_t Start = 0;
  int64_t Length = 0;
  int Pitch = 0;  ///< 12 × octave digit + semitone above C ("C-4" is 48)
  /// Above 0: any length from this one up to Length passes, as a drum hit
  /// may be written.
  int64_t Shortest = 0;
};

struct VoiceNotes {
  int Track = 0;
  std::vector<SongNote> Notes;  ///< by start, pitches of one start ascending
  int64_t Lines = 0;            ///< the voice's whole length
  std::string FirstCell;        ///< the first note cell the voice spells
  int FirstPitch = 0;           ///< pitch of FirstCell
  bool Unchecked = false;       ///< left out of the comparison
  /// The staves the voice is written on, each a MIDI track of its own.
  int Staves = 1;
  /// MIDI key minus song pitch when the score fixes it (true octaves);
  /// else taken from the first note heard.
  std::optional<int> KeyShift;
};

/// Pitch of a note cell ("C#4" is 49); nothing for "OFF", "---" or a text
/// that is no note cell.
std::optional<int> CellPitch(std::string_view cell);

/// Notes of every voice. A length runs to the end of the bar when ties over
/// bar lines are off (the rest of the event is written as rests). Throws
/// std::invalid_argument naming a cell that is no note.
std::vector<VoiceNotes> SongVoices(const std::vector<RecordedEvent>& events,
                                   const std::vector<int>& voiceTracks,
                                   int32_t linesPerBar, bool tieNotes);

/// The MIDI key LilyPond gives the voice's first note: the note nearest to
/// the voice's "\relative c" start (marks from `octaveShift`) as spelled with
/// sharps or flats.
int FirstMidiKey(std::string_view firstCell, int32_t octaveShift,
                 bool sharpAccidentals);

/// "StimmeB (track 2)".
std::string VoiceLabel(int track);

/// "StimmeB": the voice of `track` as the default score names it, for
/// reports that name the voice apart from its track.
std::string TrackVoiceName(int track);

}  // namespace morvel
