// Note values: how a length of pattern lines is written as values of 1/1 to
// 1/128 with dots, by the bar alone or against the meter's beats.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "music/music_score.h"

namespace morvel::music {

/// `lines` lines of 1/`lineValue` each as a fraction of a whole, reduced.
Fraction LinesLength(int64_t lines, int32_t lineValue);

/// `a` + `b`, reduced.
Fraction Sum(const Fraction& a, const Fraction& b);

/// The length of `value` as a fraction of a whole.
Fraction ValueLength(const NoteValue& value);

/// The one value of `lines` lines with at most two dots, if there is one.
std::optional<NoteValue> SingleValue(int32_t lines, int32_t lineValue);

/// The values, largest first, that `lines` lines are written as when only
/// the bar counts; with `dotted`, a value right after the one before it
/// dots that one. Throws std::logic_error when the line value cannot spell
/// the length.
std::vector<NoteValue> BarValues(int32_t lines, int32_t lineValue, bool dotted);

/// The values of an event of `lines` lines starting `position` lines into
/// a bar of `time`, spelled against its beats (see beat_rhythm.h); as
/// BarValues where a beat is no whole number of lines. `rest` applies the
/// stricter rules of rests.
std::vector<NoteValue> BeatValues(const TimeSignature& time, int32_t lineValue,
                                  bool dotted, int32_t position, int32_t lines,
                                  bool rest);

/// The values of an event of `units` units of 1/`unitValue` starting
/// `position` units into a bar of `time`: as BeatValues (`beatRhythm`) or
/// BarValues on a binary grid, or where the event keeps to the binary
/// values of a grid of triplets (whose unit value holds a factor 3). Else
/// it is split at the beats, and each part within a beat that leaves the
/// binary values is spelled as triplets, the largest first.
std::vector<NoteValue> GridValues(const TimeSignature& time, int32_t unitValue,
                                  bool dotted, bool beatRhythm,
                                  int32_t position, int32_t units, bool rest);

/// GridValues of one grid (meter, unit value, dots and beat rhythm), each
/// event shape spelled once: a part asks for the same few positions and
/// lengths over and over, and each spelling tries many candidate values.
class GridSpeller {
 public:
  GridSpeller(const TimeSignature& time, int32_t unitValue, bool dotted,
              bool beatRhythm);
  /// GridValues(time, unitValue, dotted, beatRhythm, position, units, rest);
  /// valid until the next call.
  const std::vector<NoteValue>& Values(int32_t position, int32_t units,
                                       bool rest);

 private:
  TimeSignature time_;
  int32_t unitValue_;
  bool dotted_;
  bool beatRhythm_;
  std::vector<std::vector<NoteValue>> spelled_;
  // Where in spelled_ a shape of short positions and lengths stands (-1:
  // not spelled yet), looked up without hashing; longer ones in known_.
  std::vector<int32_t> near_;
  std::unordered_map<uint64_t, size_t> known_;
  std::vector<NoteValue> unkept_;  // once spelled_ holds its most
};

/// Where a value stands in a bracket of triplets. A bracket holds the
/// triplet values of a voice's bar that follow one another within a beat.
struct TupletBracket {
  bool Starts = false;
  bool Stops = false;

  bool operator==(const TupletBracket&) const = default;
};

/// The brackets of the values of `events`, event by event and value by
/// value, in a bar whose beat is 1/`beatType`; empty when no value is a
/// triplet.
std::vector<TupletBracket> TupletBrackets(const VoiceEvents& events,
                                          int32_t beatType);

}  // namespace morvel::music
