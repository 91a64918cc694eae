// The notes of a Standard MIDI File, read with portSMF.
#pragma once

#include <string>
#include <vector>

namespace morvel {

/// A note as the MIDI file holds it; times in quarter notes from the start.
struct MidiNote {
  double Start = 0;
  double Length = 0;
  int Key = 0;
  int Velocity = 0;  ///< 1 to 127
};

/// The notes of every track of the file at `path`, in file order (LilyPond's
/// first track holds tempo and time signature only). Throws
/// std::runtime_error naming the file when it cannot be read.
std::vector<std::vector<MidiNote>> ReadMidiTracks(const std::string& path);

/// The notes of every track of the Standard MIDI File `bytes`, as
/// ReadMidiTracks gives them but timed in seconds from the start by the
/// file's tempo map. Throws std::runtime_error naming `name` when the
/// bytes are no MIDI file.
std::vector<std::vector<MidiNote>> ReadMidiSecondsOf(const std::string& bytes,
                                                     const std::string& name);

/// The tempo at the start of the file at `path`, in quarter notes a minute.
/// Throws as ReadMidiTracks does.
double ReadMidiTempo(const std::string& path);

/// The seconds at which the file at `path` reaches each of `quarters`
/// (quarter notes from the start), by its tempo map. Throws as
/// ReadMidiTracks does.
std::vector<double> ReadMidiSeconds(const std::string& path,
                                    const std::vector<double>& quarters);

}  // namespace morvel
