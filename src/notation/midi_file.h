// A Standard MIDI File of format 1, written as bytes from plain data: a
// header, a conductor track with the tempo map, then one track per part,
// each written (and its memory given back) before the next is made.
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

struct MidiNoteSpan {
  int64_t Start = 0;  ///< ticks
  int64_t End = 0;    ///< after Start
  uint8_t Key = 60;
  uint8_t Velocity = 100;  ///< 1 to 127

  bool operator==(const MidiNoteSpan&) const = default;
};

struct MidiTrackData {
  std::string Name;
  uint8_t Channel = 0;              ///< 0 to 15; 9 is General MIDI's drums
  std::optional<uint8_t> Program;   ///< 0 to 127, set at the start
  std::vector<MidiNoteSpan> Notes;  ///< in any order
  int64_t EndTick = 0;              ///< the track lasts at least this long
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
  /// A part's track: its name, program and notes, a key's note-off before
  /// another note-on at one tick.
  void WriteTrack(const MidiTrackData& track);

  /// Flushes; throws std::runtime_error naming the file unless every
  /// track the header counted was written.
  void Finish();

 private:
  void WriteChunk(const std::string& bytes);
  [[noreturn]] void Fail(const std::string& why) const;

  std::ostream& out_;
  std::string name_;
  int32_t tracks_ = 0;
  int32_t written_ = 0;
};

}  // namespace morvel
