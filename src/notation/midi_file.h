// A Standard MIDI File of format 1, written as bytes from plain data: a
// header, a conductor track with the tempo map, then one track per part,
// its notes handed on in time order and written as they come. A track's
// length, which its chunk states first, is written in its place once the
// track ends where the stream can go back to it (a file, memory); else the
// track is held until it ends.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morvel {

/// Ticks to a quarter note a file may count: 15 bits.
inline constexpr int32_t kMostMidiDivision = 0x7FFF;
/// The longest quarter note a tempo event holds, in microseconds: 24 bits.
inline constexpr int64_t kLongestMidiQuarter = 0xFFFFFF;

/// From `Tick` on, a quarter note lasts `Micros` microseconds.
struct MidiTempo {
  int64_t Tick = 0;
  int64_t Micros = 500000;

  bool operator==(const MidiTempo&) const = default;
};

struct MidiTimeSignature {
  int32_t Numerator = 4;
  int32_t Denominator = 4;  ///< a power of two
};

/// The conductor track: the tempo map and the file's title.
struct MidiConductor {
  std::string Title;              ///< empty: none
  std::vector<MidiTempo> Tempos;  ///< by tick, the first at tick 0
  std::optional<MidiTimeSignature> Meter;
  int64_t EndTick = 0;  ///< where the track ends
};

/// What a part's track says before its notes.
struct MidiTrackHead {
  std::string Name;
  uint8_t Channel = 0;             ///< 0 to 15; 9 is General MIDI's drums
  std::optional<uint8_t> Program;  ///< 0 to 127, set at the start
};

class MidiFileWriter {
 public:
  /// Writes the header of a file of `tracks` tracks (the conductor's
  /// among them) counting `division` ticks to a quarter note to `out`,
  /// named `name` in error texts.
  MidiFileWriter(std::ostream& out, std::string name, int32_t tracks,
                 int32_t division);

  /// The first track.
  void WriteConductor(const MidiConductor& conductor);
  /// Starts a part's track: its name and program.
  void BeginTrack(const MidiTrackHead& head);
  /// A note-on of `velocity` (1 to 127), or a note-off where it is 0, of
  /// `key` at `tick`, no earlier than the track's event before.
  void Note(int64_t tick, uint8_t key, uint8_t velocity);
  /// Ends the track at `tick`, or at its last event where that is later.
  void EndTrack(int64_t tick);

  /// Flushes; throws std::runtime_error naming the file unless every
  /// track the header counted was written.
  void Finish();

 private:
  void WriteChunk(const std::string& bytes);
  void Put(const std::string& bytes);
  void Spill();
  [[noreturn]] void Fail(const std::string& why) const;

  std::ostream& out_;
  std::string name_;
  int32_t tracks_ = 0;
  int32_t written_ = 0;
  // The open track: its events not yet written, where its chunk starts
  // (-1: held whole), its clock and its running status.
  std::string pending_;
  std::streamoff chunk_ = -1;
  uint64_t length_ = 0;
  int64_t now_ = 0;
  uint8_t channel_ = 0;
  uint8_t running_ = 0;
};

}  // namespace morvel
