/*
 * Works out from the song's playback when the score must reach its moments, at what tempo its MIDI
 * starts and how far that MIDI is stretched. All three functions need a played song and a marked
 * tempo; otherwise they return an empty list, nothing, or a scale of 1.
 */
#include "verify/song_timing.h"

#include <algorithm>

#include "notation/midi_tempo.h"

namespace morvel {

std::vector<TimingPoint> SongTiming(const SongReading& model, bool tempoMarked,
                                    const ConversionSettings& settings,
                                    const music::LineGrid& grid) {
  const std::optional<Playback>& plays = model.Plays;
  if (!plays || !tempoMarked) return {};
  // At least 1, as the bar number below divides by it.
  const int64_t linesPerBar = std::max(1, ComputeLinesPerBar(settings));
  std::vector<TimingPoint> timing;
  const auto add = [&](int64_t line, const std::string& where) {
    timing.push_back(
        {static_cast<double>(music::UnitAt(grid, line)) * 4 / grid.UnitValue,
         SecondsAt(*plays, static_cast<double>(line)), where});
  };
  // The first tempo is where the song starts, not a change, so a song of one tempo yields its end
  // alone.
  for (size_t i = 1; i < plays->Tempos.size(); ++i) {
    const int64_t line = plays->Tempos[i].Line;
    add(line, "the change of speed at line " + std::to_string(line) +
                  " (about bar " + std::to_string(line / linesPerBar + 1) +
                  ")");
  }
  add(plays->Lines, "the song's end");
  return timing;
}

std::optional<double> SongQuarterTempo(const SongReading& model,
                                       const WrittenScore& written) {
  if (!model.Plays || !written.TempoMarked) return std::nullopt;
  const double seconds = SecondsAt(*model.Plays, 1.0);
  if (seconds <= 0) return std::nullopt;
  // With units of a sixteenth and one unit to the line, a first line of 0.125 s is 0.25 quarters,
  // or 120 a minute.
  const double quarters = static_cast<double>(music::UnitAt(written.Grid, 1)) *
                          4 / written.Grid.UnitValue;
  return 60 * quarters / seconds;
}

int32_t SongMidiScale(const SongReading& model, const WrittenScore& written) {
  if (!model.Plays || !written.TempoMarked) return 1;
  // Each tempo is measured with the units of the line it starts on, as lines may differ in note
  // value.
  std::vector<double> tempi;
  for (const TempoChange& change : model.Plays->Tempos)
    tempi.push_back(
        LinesPerMinute(change) *
        static_cast<double>(music::UnitsOf(written.Grid, change.Line, 1)) * 4 /
        written.Grid.UnitValue);
  return MidiTimeScale(tempi);
}

}  // namespace morvel
