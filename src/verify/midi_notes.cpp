/*
 * Reads MIDI through portSMF and hands back plain values: a tempo, the seconds at given quarter
 * notes, or the notes of each track. Each reader takes the shared lock before it builds its
 * sequence; declared first, the lock is released last, after the sequence is gone. The read error
 * is checked before anything is taken from the sequence. NotesOf copies times in whichever unit
 * the reader converted to just before.
 */
#include "verify/midi_notes.h"

// clang-format off
#include <cstring>  // allegro.h uses memcpy without including its header
#include <allegro.h>
// clang-format on

#include <filesystem>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace morvel {

namespace {

// portSMF reads every file into one process-wide symbol table that is not
// guarded: songs verified at once take turns with it.
std::mutex& PortSmfLock() {
  // Created on first use, which C++ makes safe between threads. The mutex is not recursive, so a
  // reader must not call another reader while it holds the lock.
  static std::mutex lock;
  return lock;
}

void CheckReadable(const std::string& path) {
  // With an error code the check does not throw a filesystem error of its own; a path that cannot
  // be examined is reported as no MIDI file.
  std::error_code ignored;
  if (!std::filesystem::is_regular_file(path, ignored))
    throw std::runtime_error("no MIDI file " + path);
}

void CheckRead(Alg_seq& sequence, const std::string& path) {
  if (sequence.get_read_error() != alg_no_error)
    throw std::runtime_error("cannot read the MIDI file " + path +
                             " (portSMF error " +
                             std::to_string(sequence.get_read_error()) + ")");
}

}  // namespace

// Takes only the tempo at beat 0, so later changes do not show; 2 beats a second come back as 120.
double ReadMidiTempo(const std::string& path) {
  CheckReadable(path);
  const std::lock_guard lock(PortSmfLock());
  Alg_seq sequence(path.c_str(), true);
  CheckRead(sequence, path);
  // portSMF keeps tempos in beats (quarter notes) a second.
  return sequence.get_time_map()->get_tempo(0) * 60;
}

std::vector<double> ReadMidiSeconds(const std::string& path,
                                    const std::vector<double>& quarters) {
  CheckReadable(path);
  const std::lock_guard lock(PortSmfLock());
  Alg_seq sequence(path.c_str(), true);
  CheckRead(sequence, path);
  std::vector<double> seconds;
  for (const double quarter : quarters)
    seconds.push_back(sequence.get_time_map()->beat_to_time(quarter));
  return seconds;
}

namespace {

// A track without notes keeps its empty entry, so indexes match the file's tracks and
// CompareVoices can count them.
std::vector<std::vector<MidiNote>> NotesOf(Alg_seq& sequence) {
  std::vector<std::vector<MidiNote>> tracks(
      static_cast<size_t>(sequence.tracks()));
  for (int t = 0; t < sequence.tracks(); ++t) {
    Alg_track& track = *sequence.track(t);
    for (long i = 0; i < track.length(); ++i) {
      Alg_event* event = track[i];
      // Tracks also hold events that are not notes, and the cast below is valid only for notes.
      if (!event->is_note()) continue;
      const auto* note = static_cast<Alg_note*>(event);
      tracks[static_cast<size_t>(t)].push_back({note->time, note->dur,
                                                static_cast<int>(note->pitch),
                                                static_cast<int>(note->loud)});
    }
  }
  return tracks;
}

}  // namespace

std::vector<std::vector<MidiNote>> ReadMidiTracks(const std::string& path) {
  CheckReadable(path);
  const std::lock_guard lock(PortSmfLock());
  Alg_seq sequence(path.c_str(), true);
  CheckRead(sequence, path);
  // Must come before NotesOf, so that starts and lengths are in quarter notes.
  sequence.convert_to_beats();
  return NotesOf(sequence);
}

std::vector<std::vector<MidiNote>> ReadMidiSecondsOf(const std::string& bytes,
                                                     const std::string& name) {
  // The header chunk of a Standard MIDI File takes 14 bytes: 4 of type, 4 of length and 6 of data.
  // `name` serves only for the error messages.
  if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0)
    throw std::runtime_error(name + " is no Standard MIDI File");
  const std::lock_guard lock(PortSmfLock());
  std::istringstream in(bytes);
  Alg_seq sequence(in, true);
  CheckRead(sequence, name);
  sequence.convert_to_seconds();
  return NotesOf(sequence);
}

}  // namespace morvel
