/*
 * Turns one voice's MIDI notes and song notes into chords keyed by the pattern line they start on,
 * then walks the lines where either side has a start. CompareVoice first settles one key shift for
 * the whole voice, then compares pitch sets, and compares lengths only where those sets agree.
 * Differences go through a Report, which turns a line into a bar and a place in it and caps the
 * number of texts. Times arrive from the MIDI in quarter notes and from the song in pattern lines,
 * so MIDI times are converted and rounded before anything is compared.
 */
#include "verify/midi_verify.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

namespace morvel {
namespace {

// Pitch (or MIDI key) → length in lines, for the notes starting at one time.
using Chord = std::map<int, int64_t>;

// A MIDI note lands in one of the two members, not both; OffGrid keeps the unrounded start in
// lines, even when it was the length that missed.
struct Timeline {
  std::map<int64_t, Chord> Chords;
  std::vector<double> OffGrid;  ///< starts or ends between two pattern lines
};

Timeline MidiTimeline(const std::vector<MidiNote>& midi, int32_t lineNoteValue,
                      double slack) {
  Timeline timeline;
  const double linesPerQuarter = lineNoteValue / 4.0;
  // The slack comes in quarter notes and is scaled to lines; the floor absorbs floating-point
  // error when the slack is 0.
  const double tolerance = std::max(1e-6, slack * linesPerQuarter);
  for (const MidiNote& note : midi) {
    const double start = note.Start * linesPerQuarter;
    const double length = note.Length * linesPerQuarter;
    if (std::abs(start - std::round(start)) > tolerance ||
        std::abs(length - std::round(length)) > tolerance) {
      timeline.OffGrid.push_back(start);
      continue;
    }
    // A new entry starts at length 0, so of two notes with the same key and line the longer is
    // kept.
    int64_t& kept = timeline.Chords[std::llround(start)][note.Key];
    kept = std::max<int64_t>(kept, std::llround(length));
  }
  return timeline;
}

// Pitch → the lengths a note may last, shortest and longest.
using SongChord = std::map<int, std::pair<int64_t, int64_t>>;

// A note without a Shortest must last exactly its Length: both bounds are then the same.
std::map<int64_t, SongChord> SongChords(const VoiceNotes& song) {
  std::map<int64_t, SongChord> chords;
  for (const SongNote& note : song.Notes)
    chords[note.Start][note.Pitch] = {
        note.Shortest > 0 ? note.Shortest : note.Length, note.Length};
  return chords;
}

// A template because Chord and SongChord map pitches to different types; the names come out in
// ascending pitch, and `shift` is taken off to bring MIDI keys back to song pitches.
template <typename Lengths>
std::string Pitches(const std::map<int, Lengths>& chord, int shift) {
  std::string text;
  for (const auto& [pitch, length] : chord) {
    if (!text.empty()) text += ' ';
    text += PitchName(pitch - shift);
  }
  return text.empty() ? "nothing" : text;
}

// Keeps references to the voice name and the grid, so both must outlive it.
class Report {
 public:
  Report(const std::string& voiceName, const TimeGrid& grid, size_t limit)
      : voiceName_(voiceName), grid_(grid), limit_(limit) {}

  void Add(int64_t start, const std::string& what) {
    if (texts_.size() < limit_) {
      const int64_t bar = start / grid_.LinesPerBar + 1;
      const int64_t inBar = start % grid_.LinesPerBar;
      std::string place = voiceName_ + ", bar " + std::to_string(bar);
      if (inBar != 0)
        place += " at " + WholeNoteFraction(inBar, grid_.LineNoteValue);
      texts_.push_back(place + ": " + what);
    } else {
      ++leftOut_;
    }
  }
  // Callable only on an rvalue, since it moves the texts out. The closing count comes on top of
  // the limit: 23 differences at limit 3 give 4 texts.
  std::vector<std::string> Texts() && {
    if (leftOut_ > 0)
      texts_.push_back(voiceName_ + ": " + std::to_string(leftOut_) +
                       " more differences");
    return std::move(texts_);
  }

 private:
  const std::string& voiceName_;
  const TimeGrid& grid_;
  size_t limit_;
  std::vector<std::string> texts_;
  size_t leftOut_ = 0;
};

// `midi` must hold every pitch of `song` moved by `shift`, or `at` throws; CompareVoice ensures
// this by comparing the key sets first.
void CompareLengths(Report& report, int64_t start, const SongChord& song,
                    const Chord& midi, int shift, int32_t lineNoteValue) {
  for (const auto& [pitch, lengths] : song) {
    const auto [shortest, longest] = lengths;
    const int64_t heard = midi.at(pitch + shift);
    if (heard >= shortest && heard <= longest) continue;
    const std::string wanted =
        shortest == longest
            ? WholeNoteFraction(longest, lineNoteValue)
            : WholeNoteFraction(shortest, lineNoteValue) + " to " +
                  WholeNoteFraction(longest, lineNoteValue);
    report.Add(start, PitchName(pitch) + " lasts " + wanted + " in the song, " +
                          WholeNoteFraction(heard, lineNoteValue) +
                          " in the MIDI");
  }
}

}  // namespace

// Pitch 49 is 4 * 12 + 1, hence "C#4"; outside 0 to 119 the plain number is given.
std::string PitchName(int pitch) {
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                           "F#", "G-", "G#", "A-", "A#", "B-"};
  if (pitch < 0 || pitch > 12 * 10 - 1) return "pitch " + std::to_string(pitch);
  return kNames[pitch % 12] + std::to_string(pitch / 12);
}

// 20 lines at line value 16 share the divisor 4 and give "5/4"; the divisor is 0 only when both
// numbers are.
std::string WholeNoteFraction(int64_t lines, int32_t lineNoteValue) {
  const int64_t divisor = std::gcd(lines, int64_t{lineNoteValue});
  if (divisor == 0) return "0";
  return std::to_string(lines / divisor) + "/" +
         std::to_string(lineNoteValue / divisor);
}

std::vector<std::string> CompareVoice(const VoiceNotes& song,
                                      const std::vector<MidiNote>& midi,
                                      const TimeGrid& grid,
                                      const std::string& voiceName,
                                      size_t limit) {
  Report report(voiceName, grid, limit);
  const Timeline heard = MidiTimeline(midi, grid.LineNoteValue, grid.Slack);
  for (const double start : heard.OffGrid)
    report.Add(static_cast<int64_t>(start),
               "the MIDI has a note off the pattern-line grid");

  const std::map<int64_t, SongChord> played = SongChords(song);
  // The union of both sides' starts, so that a note missing from either side is still visited.
  std::set<int64_t> starts;
  for (const auto& [start, chord] : played) starts.insert(start);
  for (const auto& [start, chord] : heard.Chords) starts.insert(start);
  if (starts.empty()) return std::move(report).Texts();

  // LilyPond places the voice's first note near its \relative start; after
  // that every interval must be exact, so one octave offset holds throughout.
  int shift = song.KeyShift.value_or(0);
  if (!song.KeyShift && !played.empty() && !heard.Chords.empty()) {
    const int firstSong = played.begin()->second.begin()->first;
    const int firstHeard = heard.Chords.begin()->second.begin()->first;
    // Taken from the lowest note of each side's first chord, as 60 - 48 = 12. A shift that is no
    // whole number of octaves is told once and still used, so later notes at the same distance are
    // not told again.
    shift = firstHeard - firstSong;
    // MIDI key 60 is the song's C-4.
    if (shift % 12 != 0)
      report.Add(played.begin()->first,
                 "the voice starts on " + PitchName(firstSong) +
                     ", the MIDI on " + PitchName(firstHeard - 12) +
                     " (not the same note in another octave)");
  }
  for (const int64_t start : starts) {
    const auto planned = played.find(start);
    const SongChord expected =
        planned == played.end() ? SongChord{} : planned->second;
    const auto found = heard.Chords.find(start);
    const Chord got = found == heard.Chords.end() ? Chord{} : found->second;
    std::set<int> expectedKeys, gotKeys;
    for (const auto& [pitch, length] : expected)
      expectedKeys.insert(pitch + shift);
    for (const auto& [key, length] : got) gotKeys.insert(key);
    if (expectedKeys != gotKeys) {
      report.Add(start, "the song plays " + Pitches(expected, 0) +
                            ", the MIDI has " + Pitches(got, shift));
      // Lengths are left alone here, because the chords no longer pair up pitch by pitch.
      continue;
    }
    if (grid.CompareLengths)
      CompareLengths(report, start, expected, got, shift, grid.LineNoteValue);
  }
  return std::move(report).Texts();
}

}  // namespace morvel
