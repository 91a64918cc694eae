#include "notation/midi_time_map.h"

#include <algorithm>
#include <cmath>

#include "song/played_notes.h"

namespace morvel {
namespace {

// Quarters a tempo holds before it is chosen again, the drift so far
// taken in: a tempo half a microsecond off drifts by 64 microseconds at
// most over them.
constexpr int64_t kQuartersAChoice = 128;

double MicrosPerLine(const TempoChange& tempo) {
  return 60e6 / LinesPerMinute(tempo);
}

// The division and ticks per line: a quarter one beat of the first lines
// per beat, at 256 ticks a line where 15 bits hold it; fewer ticks to the
// quarter where the longest line would outlast a tempo event's 24 bits.
void ChooseDivision(const Playback& playback, MidiTimeMap& map) {
  const int32_t linesPerBeat = std::max(
      1, playback.Tempos.empty() ? 4 : playback.Tempos[0].LinesPerBeat);
  map.TicksPerLine = static_cast<int32_t>(kPlayedLine);
  while (map.TicksPerLine > 1 &&
         static_cast<int64_t>(map.TicksPerLine) * linesPerBeat >
             kMostMidiDivision)
    map.TicksPerLine /= 2;
  map.Division = static_cast<int32_t>(
      std::min<int64_t>(kMostMidiDivision,
                        static_cast<int64_t>(map.TicksPerLine) * linesPerBeat));
  double longest = 0;
  for (const TempoChange& tempo : playback.Tempos)
    longest = std::max(longest, MicrosPerLine(tempo));
  while (map.Division > 1 && longest * map.Division / map.TicksPerLine >
                                 static_cast<double>(kLongestMidiQuarter))
    map.Division /= 2;
}

}  // namespace

MidiTimeMap MidiTimeMapOf(const Playback& playback) {
  MidiTimeMap map;
  ChooseDivision(playback, map);
  const int64_t choice = kQuartersAChoice * map.Division;
  double songMicros = 0;  // the song's clock at the stretch's start
  double fileMicros = 0;  // the file's
  for (size_t i = 0; i < playback.Tempos.size(); ++i) {
    const TempoChange& tempo = playback.Tempos[i];
    const int64_t from = tempo.Line * map.TicksPerLine;
    const int64_t lastLine = i + 1 < playback.Tempos.size()
                                 ? playback.Tempos[i + 1].Line
                                 : std::max(playback.Lines, tempo.Line + 1);
    const int64_t to = lastLine * map.TicksPerLine;
    const double perTick = MicrosPerLine(tempo) / map.TicksPerLine;
    for (int64_t at = from; at < to; at += choice) {
      const int64_t until = std::min(to, at + choice);
      const double quarters = static_cast<double>(until - at) / map.Division;
      const double target =
          songMicros + static_cast<double>(until - from) * perTick;
      const auto micros =
          std::clamp<int64_t>(std::llround((target - fileMicros) / quarters), 1,
                              kLongestMidiQuarter);
      fileMicros += static_cast<double>(micros) * quarters;
      if (map.Tempos.empty() || map.Tempos.back().Micros != micros)
        map.Tempos.push_back({at, micros});
    }
    songMicros += static_cast<double>(to - from) * perTick;
  }
  if (map.Tempos.empty()) map.Tempos.push_back({0, 500000});
  return map;
}

int64_t MidiTickAt(const MidiTimeMap& map, int64_t played) {
  // 256ths of a line to ticks, halves rounded up.
  return (played * map.TicksPerLine + kPlayedLine / 2) / kPlayedLine;
}

}  // namespace morvel
