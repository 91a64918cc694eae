/*
 * Turns the walker's events into the timed notes a voice must sound, and finds the MIDI key its
 * first note gets. SongVoices keeps one running line count per track, so a track's events must
 * arrive in playing order. The FirstCell it records is spelled the way FirstMidiKey expects, and
 * FirstPitch ties that key to the other pitches.
 */
#include "verify/song_notes.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "song/note_cell.h"
#include "song/song_reading.h"

namespace morvel {
std::optional<int> CellPitch(std::string_view cell) {
  const std::optional<NoteCell> note = ParseNoteCell(cell);
  if (!note) return std::nullopt;
  return morvel::CellPitch(*note);
}

std::vector<VoiceNotes> SongVoices(const std::vector<RecordedEvent>& events,
                                   const std::vector<int>& voiceTracks,
                                   int32_t linesPerBar, bool tieNotes) {
  std::map<int, VoiceNotes> byTrack;
  for (const int track : voiceTracks) byTrack[track].Track = track;
  for (const RecordedEvent& event : events) {
    // Throws std::out_of_range for an event whose track is not in voiceTracks.
    VoiceNotes& voice = byTrack.at(event.Track);
    const int64_t start = voice.Lines;
    // Counted before rests are skipped, so that a rest still moves later notes on.
    voice.Lines += event.Lines;
    const std::vector<std::string_view> cells = SoundingCells(event.Text);
    if (cells.empty() || event.Lines == 0) continue;
    const int64_t toBarEnd = linesPerBar - start % linesPerBar;
    const int64_t length =
        tieNotes ? event.Lines : std::min(event.Lines, toBarEnd);
    std::set<int> pitches;  // LilyPond sounds a doubled chord note once
    for (const std::string_view cell : cells) {
      const std::optional<int> pitch = CellPitch(cell);
      if (!pitch)
        throw std::invalid_argument("track " + std::to_string(event.Track) +
                                    ": the cell \"" + std::string(cell) +
                                    "\" is no note that can be compared");
      pitches.insert(*pitch);
    }
    if (voice.FirstCell.empty()) {
      voice.FirstCell = std::string(cells.front());
      voice.FirstPitch = *CellPitch(cells.front());
    }
    for (const int pitch : pitches)
      voice.Notes.push_back({start, length, pitch});
  }
  std::vector<VoiceNotes> voices;
  // Each track may be listed only once, as its entry is moved out.
  for (const int track : voiceTracks)
    voices.push_back(std::move(byTrack[track]));
  return voices;
}

int FirstMidiKey(std::string_view firstCell, int32_t octaveShift,
                 bool sharpAccidentals) {
  const NoteCell note = ParseNoteCell(firstCell).value_or(NoteCell{});
  const int pitchClass = morvel::CellPitch(note) % 12;
  auto letter = static_cast<size_t>(note.Letter);
  // Flats name a black key by the letter above ("C#" is "des", "B#" is "c").
  if (!sharpAccidentals && firstCell[1] == '#') letter = (letter + 1) % 7;
  // "\relative c" plus marks: c' is MIDI key 60; the first note lands within
  // a fourth of it by letter, so g, a and b fall below it.
  const int reference = 48 + 12 * octaveShift;
  const int cOfOctave = letter <= 3 ? reference : reference - 12;
  const int natural = kLetterSemitones[letter];
  // Wraps the difference into -6 to 5: "C#" as des gives (1 - 2 + 18) % 12 - 6 = -1, so 60 + 2 - 1
  // = 61.
  const int alteration = (pitchClass - natural + 18) % 12 - 6;
  return cOfOctave + natural + alteration;
}

std::string VoiceLabel(int track) {
  return VoiceName(track) + " (track " + std::to_string(track) + ")";
}

std::string TrackVoiceName(int track) { return VoiceName(track); }

}  // namespace morvel
