/*
 * Checks the bytes of a MIDI file against the song by working out, in seconds, what each written
 * voice sounds. HeardNotes walks the voice's tracks, gathers spans in lines for each key, trims
 * the overlaps and only then converts to seconds. CompareNotes pairs those notes with the file's
 * by key and nearby start, and tells what is left over on either side. VerifySongMidi matches
 * voices to file tracks by position, after the conductor's track, and passes only when no problem
 * was collected.
 */
#include "verify/song_midi_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "song/pattern_row.h"
#include "verify/midi_notes.h"
#include "verify/readable_notes.h"

namespace morvel {
namespace {

// Most differences told for one voice.
constexpr size_t kToldDifferences = 8;

// Holds the same units as the notes ReadMidiSecondsOf returns, so the two compare directly.
struct HeardNote {
  double Start = 0;  // seconds
  double Length = 0;
  int Key = 0;
};

// The key of a cell of `voice`: its drum's, or its pitch from middle C.
int HeardKey(const WrittenVoice& voice, const NoteColumnCell& cell) {
  if (!voice.Kit) {
    // Pitch 48 without an octave shift is key 60. A key outside 0 to 127 moves by whole octaves
    // until it fits, so 134 becomes 122 and stays the same note name.
    int key = cell.Key + 12 * (1 + voice.OctaveShift);
    while (key > 127) key -= 12;
    while (key < 0) key += 12;
    return key;
  }
  return KitKey(voice, cell.Instrument, cell.Key);
}

// Where a note of `cell` on line `line` stops when its volume column cuts
// it ("Cx": x ticks into the line); the song's end when it does not.
double CutLine(const Playback& plays, const NoteColumnCell& cell,
               int64_t line) {
  // The second character is read as one hexadecimal digit, with capitals only; anything else gives
  // -1 and means no cut.
  const char command = cell.Volume.Text[0], digit = cell.Volume.Text[1];
  const int ticks = digit >= '0' && digit <= '9'   ? digit - '0'
                    : digit >= 'A' && digit <= 'F' ? digit - 'A' + 10
                                                   : -1;
  // The last entry at or before the line wins, which relies on the tempi being in line order. With
  // none found it stays 0, and the test below then returns before the division.
  int perLine = 0;
  for (const TempoChange& tempo : plays.Tempos)
    if (tempo.Line <= line) perLine = tempo.TicksPerLine;
  if (command != 'C' || ticks < 0 || ticks >= perLine)
    return static_cast<double>(plays.Lines);
  return static_cast<double>(line) + static_cast<double>(ticks) / perLine;
}

// The notes the tracks of `voice` sound: each from its line and delay as
// long as its column sounds it (to the column's next cell, a muted slot,
// the tick its volume column cuts it at or the song's end), none at no
// volume; a key struck again lets the one
// before go, and of one key struck at once the longest sounds.
std::vector<HeardNote> HeardNotes(const SongReading& model,
                                  const WrittenVoice& voice) {
  // Needs the playback to be present; VerifySongMidi returns early without it.
  const Playback& plays = *model.Plays;
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  // Each span is a start and an end; tracks and columns that share a key meet here, so overlaps
  // between them can be settled below.
  std::map<int, std::vector<std::pair<double, double>>> byKey;  // lines
  for (const int track : tracks) {
    struct Sounding {
      double Start = 0, Cut = 0;
      int Key = 0;
    };
    // Begun afresh for each track, so equal column numbers in two tracks do not end each other's
    // notes.
    std::map<int, Sounding> sounding;  // by column
    const auto end = [&](const Sounding& note, double at) {
      // Whichever comes first ends the note; a span of no length, such as one cut at tick 0, is
      // dropped.
      const double until = std::min(at, note.Cut);
      if (until > note.Start) byKey[note.Key].push_back({note.Start, until});
    };
    const int64_t lines = WalkNoteColumnsOf(
        model, track,
        [&](const PatternRow& row) {
          const double at = static_cast<double>(row.Line) + row.Step / 256.0;
          if (row.Silences) {
            for (const auto& [column, note] : sounding) end(note, at);
            sounding.clear();
          }
          for (const NoteColumnCell& cell : row.Cells) {
            // A cell ends its column's earlier note even if it sounds nothing itself; this must
            // come before the new note is stored, which would overwrite the old one.
            if (const auto was = sounding.find(cell.Column);
                was != sounding.end()) {
              end(was->second, at);
              sounding.erase(was);
            }
            if (cell.Sounds() && cell.Volume.Level != 0)
              sounding[cell.Column] = {at, CutLine(plays, cell, row.Line),
                                       HeardKey(voice, cell)};
          }
        },
        256);
    // Columns still sounding after the last row are closed at the line count the walk returned.
    for (const auto& [column, note] : sounding)
      end(note, static_cast<double>(lines));
  }
  std::vector<HeardNote> heard;
  for (auto& [key, spans] : byKey) {
    // Equal starts are ordered longest first, so the first span of a group is the one to keep.
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    // Steps from group to group of equal starts. Spans 0 to 8, 0 to 4 and 6 to 10 become 0 to 6
    // and 6 to 10: the shorter double goes, and the next stroke cuts the first.
    for (size_t i = 0, next = 0; i < spans.size(); i = next) {
      while (next < spans.size() && spans[next].first == spans[i].first) ++next;
      double until = spans[i].second;
      if (next < spans.size()) until = std::min(until, spans[next].first);
      const double start = SecondsAt(plays, spans[i].first);
      heard.push_back({start, SecondsAt(plays, until) - start, key});
    }
  }
  return heard;
}

// Adding 1000 and dropping the first digit keeps leading zeros, so 2.05 gives "2.050 s".
std::string Moment(double seconds) {
  const auto millis = static_cast<long long>(std::llround(seconds * 1000));
  return std::to_string(millis / 1000) + "." +
         std::to_string(1000 + millis % 1000).substr(1) + " s";
}

// The differences between the notes of `song` and of `file` for the part
// `label`.
std::vector<std::string> CompareNotes(const std::vector<HeardNote>& song,
                                      const std::vector<MidiNote>& file,
                                      const std::string& label) {
  // Points into `file`, so notes are told apart by address and two equal ones still count as two.
  std::map<int, std::vector<const MidiNote*>> byKey;
  for (const MidiNote& note : file) byKey[note.Key].push_back(&note);
  for (auto& [key, notes] : byKey)
    std::sort(notes.begin(), notes.end(),
              [](const MidiNote* a, const MidiNote* b) {
                return a->Start < b->Start;
              });
  std::set<const MidiNote*> matched;
  std::vector<std::string> told;
  size_t differences = 0;
  // Counts past the cap as well, so that ten differences give eight texts and a line for the other
  // two.
  const auto tell = [&](std::string text) {
    if (++differences <= kToldDifferences) told.push_back(label + ": " + text);
  };
  for (const HeardNote& note : song) {
    // A key the file lacks gets an empty list here, and the search then finds nothing.
    const std::vector<const MidiNote*>& keyed = byKey[note.Key];
    // Takes the earliest unmatched note within the slack, not the closest; a file note can answer
    // for one song note only.
    const auto near = std::find_if(
        keyed.begin(), keyed.end(), [&](const MidiNote* candidate) {
          return matched.count(candidate) == 0 &&
                 std::abs(candidate->Start - note.Start) <= kMidiOnsetSlack;
        });
    std::string what = "key ";
    what += std::to_string(note.Key);
    what += " at ";
    what += Moment(note.Start);
    if (near == keyed.end()) {
      tell(std::string("the song's note, ") + what + ", is not in the file");
      continue;
    }
    matched.insert(*near);
    // The share lets long notes differ by more, while the floor keeps the allowance for short ones
    // from shrinking to almost nothing.
    const double slack =
        std::max(kMidiLengthFloor, kMidiLengthShare * note.Length);
    if (std::abs((*near)->Length - note.Length) > slack)
      tell(what + " lasts " + Moment((*near)->Length) + ", the song's " +
           Moment(note.Length));
  }
  for (const MidiNote& note : file)
    if (matched.count(&note) == 0)
      tell(std::string("the file's note, key ") + std::to_string(note.Key) +
           " at " + Moment(note.Start) + ", is no note of the song");
  if (differences > kToldDifferences)
    told.push_back(label + ": " +
                   std::to_string(differences - kToldDifferences) +
                   " more differences");
  return told;
}

}  // namespace

VerifyResult VerifySongMidi(const SongReading& model,
                            const WrittenScore& written,
                            const std::string& midi, const std::string& name) {
  VerifyResult result;
  result.Player = "the written file";
  if (!model.Plays) {
    result.Problems.push_back("the song's playback was not read");
    return result;
  }
  const std::vector<std::vector<MidiNote>> tracks =
      ReadMidiSecondsOf(midi, name);
  // A wrong track count is a problem in itself, but the voices that do have a track are still
  // compared.
  if (tracks.size() != written.Voices.size() + 1)
    result.Problems.push_back(name + " holds " + std::to_string(tracks.size()) +
                              " tracks, not " +
                              std::to_string(written.Voices.size() + 1) +
                              " (the conductor's and one per part)");
  // With two voices and only two tracks, the second voice is skipped and not counted in
  // VoicesCompared.
  for (size_t i = 0; i < written.Voices.size() && i + 1 < tracks.size(); ++i) {
    const WrittenVoice& voice = written.Voices[i];
    std::vector<std::string> told = CompareNotes(
        HeardNotes(model, voice), tracks[i + 1], VoiceLabel(voice.Track));
    result.Problems.insert(result.Problems.end(), told.begin(), told.end());
    ++result.VoicesCompared;
  }
  result.Passed = result.Problems.empty();
  return result;
}

}  // namespace morvel
