/*
 * Turns recorded events into timed notes per voice, the expected side of a comparison with MIDI.
 * Each track has its own running line count, which gives a note its start, while the text of the
 * event is cut into cells and each cell becomes a pitch in semitones. A separate calculation
 * predicts the MIDI key of a voice's first note from its spelling, so that the other notes can be
 * placed relative to it.
 */
#include "cli/song_notes.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace morvel::cli {
namespace {

constexpr std::string_view kLetters = "CDEFGAB";
constexpr int kLetterSemitones[] = {0, 2, 4, 5, 7, 9, 11};

// The note cells of an event, cut as duration spelling cuts them.
std::vector<std::string_view> NoteCells(std::string_view text) {
  std::vector<std::string_view> cells;
  if (text.size() <= 3) {
    if (text != "OFF" && text != "---") cells.push_back(text);
    return cells;
  }
  for (size_t at = 0; at < text.size(); at += 3) {
    const std::string_view cell = text.substr(at, 3);
    if (cell != "OFF" && cell != "---") cells.push_back(cell);
  }
  return cells;
}

}  // namespace

// Counts semitones up from "C-0": "C-4" is 12 * 4 + 0 = 48. A sharp may cross the octave, so "B#3"
// is 36 + 11 + 1 = 48 as well.
std::optional<int> CellPitch(std::string_view cell) {
  if (cell.size() != 3) return std::nullopt;
  const size_t letter = kLetters.find(static_cast<char>(
      cell[0] >= 'a' && cell[0] <= 'z' ? cell[0] - 32 : cell[0]));
  if (letter == std::string_view::npos || (cell[1] != '-' && cell[1] != '#') ||
      cell[2] < '0' || cell[2] > '9')
    return std::nullopt;
  return 12 * (cell[2] - '0') + kLetterSemitones[letter] + (cell[1] == '#');
}

std::vector<VoiceNotes> SongVoices(const std::vector<RecordedEvent>& events,
                                   const std::vector<int>& voiceTracks,
                                   int32_t linesPerBar, bool tieNotes) {
  std::map<int, VoiceNotes> byTrack;
  for (const int track : voiceTracks) byTrack[track].Track = track;
  for (const RecordedEvent& event : events) {
    // at() throws for an event whose track is not listed in voiceTracks.
    VoiceNotes& voice = byTrack.at(event.Track);
    const int64_t start = voice.Lines;
    // The line count moves on before the skip below, so rests still delay the notes after them.
    voice.Lines += event.Lines;
    const std::vector<std::string_view> cells = NoteCells(event.Text);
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
    // This is the first cell as written, not the lowest pitch, because the set above has sorted
    // the chord.
    if (voice.FirstCell.empty()) {
      voice.FirstCell = std::string(cells.front());
      voice.FirstPitch = *CellPitch(cells.front());
    }
    for (const int pitch : pitches)
      voice.Notes.push_back({start, length, pitch});
  }
  std::vector<VoiceNotes> voices;
  for (const int track : voiceTracks)
    voices.push_back(std::move(byTrack[track]));
  return voices;
}

int FirstMidiKey(std::string_view firstCell, int32_t octaveShift,
                 bool sharpAccidentals) {
  const int pitch = CellPitch(firstCell).value_or(0);
  const int pitchClass = pitch % 12;
  size_t letter = kLetters.find(static_cast<char>(
      firstCell[0] >= 'a' && firstCell[0] <= 'z' ? firstCell[0] - 32
                                                 : firstCell[0]));
  // Flats name a black key by the letter above ("C#" is "des", "B#" is "c").
  if (!sharpAccidentals && firstCell[1] == '#') letter = (letter + 1) % 7;
  // "\relative c" plus marks: c' is MIDI key 60; the first note lands within
  // a fourth of it by letter, so g, a and b fall below it.
  const int reference = 48 + 12 * octaveShift;
  const int cOfOctave = letter <= 3 ? reference : reference - 12;
  const int natural = kLetterSemitones[letter];
  // Wraps the difference into -6 to 5. "C#" written as "des" has pitch class 1 and natural 2: (1 -
  // 2 + 18) % 12 - 6 = -1.
  const int alteration = (pitchClass - natural + 18) % 12 - 6;
  return cOfOctave + natural + alteration;
}

}  // namespace morvel::cli
