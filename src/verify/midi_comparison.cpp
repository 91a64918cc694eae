#include "verify/midi_comparison.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "verify/midi_verify.h"

namespace morvel {
namespace {

// How far a MIDI's tempo may stray from the song's, as a share of it.
constexpr double kTempoSlack = 0.001;

// A tempo to a tenth, for the report.
std::string TempoText(double perMinute) {
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << perMinute;
  return text.str();
}

}  // namespace

void CompareVoices(VerifyResult& result, const std::vector<VoiceNotes>& voices,
                   const std::vector<std::vector<MidiNote>>& midiTracks,
                   const ConversionSettings& settings,
                   const std::string& player, double slack) {
  // LilyPond writes a first track of tempo and time signature, then one per
  // staff of the \score block (none at all when no staff has music);
  // MuseScore the same, one track per part.
  const size_t staffTracks = midiTracks.empty() ? 0 : midiTracks.size() - 1;
  size_t staves = 0;
  for (const VoiceNotes& voice : voices)
    staves += static_cast<size_t>(std::max(1, voice.Staves));
  if (staffTracks != staves) {
    result.Problems.push_back(player + "'s MIDI holds " +
                              std::to_string(staffTracks) +
                              " staff tracks for " + std::to_string(staves) +
                              (staves == 1 ? " staff" : " staves"));
    return;
  }
  const TimeGrid grid{ComputeLinesPerBar(settings), settings.LineNoteValue,
                      true, slack};
  size_t track = 1;
  for (const VoiceNotes& voice : voices) {
    // A voice on two staves sounds from both staves' tracks.
    std::vector<MidiNote> heard;
    for (int staff = 0; staff < std::max(1, voice.Staves); ++staff, ++track)
      heard.insert(heard.end(), midiTracks[track].begin(),
                   midiTracks[track].end());
    if (voice.Unchecked) continue;
    const std::vector<std::string> differences =
        CompareVoice(voice, heard, grid, VoiceLabel(voice.Track));
    result.Problems.insert(result.Problems.end(), differences.begin(),
                           differences.end());
    ++result.VoicesCompared;
  }
}

void CompareTiming(VerifyResult& result, const std::string& midiPath,
                   const std::vector<TimingPoint>& timing,
                   const std::string& player, int32_t midiScale) {
  if (timing.empty()) return;
  std::vector<double> quarters;
  for (const TimingPoint& point : timing)
    quarters.push_back(point.Quarters * midiScale);
  const std::vector<double> heard = ReadMidiSeconds(midiPath, quarters);
  for (size_t i = 0; i < timing.size(); ++i) {
    const double wanted = timing[i].Seconds;
    // A tempo rounded to whole beats a minute drifts by a few thousandths.
    if (std::abs(heard[i] - wanted) <= 0.05 + kTempoSlack * wanted) continue;
    std::ostringstream problem;
    problem.precision(1);
    problem << std::fixed << player << "'s MIDI reaches " << timing[i].Where
            << " after " << heard[i] << " s, the song after " << wanted << " s";
    result.Problems.push_back(problem.str());
    return;  // the first difference shifts every later moment
  }
}

void CompareTempo(VerifyResult& result, const std::string& midiPath,
                  double quarterTempo, int32_t midiScale) {
  const double heard = ReadMidiTempo(midiPath) / midiScale;
  if (std::abs(heard - quarterTempo) > kTempoSlack * quarterTempo)
    result.Problems.push_back("the MIDI plays " + TempoText(heard) +
                              " quarter notes a minute, the song " +
                              TempoText(quarterTempo));
}

}  // namespace morvel
