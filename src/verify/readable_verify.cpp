#include <optional>
#include <string>
#include <vector>

#include "verify/readable_notes.h"
#include "verify/song_timing.h"
#include "verify/song_verify.h"
#include "verify/voice_range.h"

namespace morvel {

// A readable score sounds every voice at the song's own octave (moved by
// the octaves the user chose) and writes drums by name: pitched voices are
// held to their true keys, drum voices to the keys of their drums.
VerifyResult VerifyReadableScore(
    const SongReading& model, const WrittenScore& written,
    const ConversionSettings& settings, const std::string& scoreText,
    const ScorePlay& player, const std::optional<std::string>& midi,
    std::optional<std::chrono::seconds> timeLimit) {
  // Where the lines change their note value the score counts finer units,
  // and so does the comparison.
  ConversionSettings units = settings;
  units.LineNoteValue = written.Grid.UnitValue;
  WrittenScore inUnits = written;
  for (int64_t& cut : inUnits.BarCuts) cut = music::UnitAt(written.Grid, cut);
  std::vector<VoiceNotes> voices;
  for (const WrittenVoice& voice : written.Voices)
    voices.push_back(voice.Kit ? KitNotes(model, voice, inUnits, units)
                               : PitchedNotes(model, voice, inUnits, units));
  std::vector<std::string> notes;
  if (player.OctavesZeroToNine) {
    notes = LeaveOutWideVoices(voices);
    for (VoiceNotes& voice : voices)
      if (MayMoveIntoMusicXmlOctaves(voice)) voice.KeyShift.reset();
  }
  const std::optional<double> quarterTempo = SongQuarterTempo(model, written);
  const std::vector<TimingPoint> timing =
      SongTiming(model, written.TempoMarked, settings, written.Grid);
  // LilyPond's MIDI plays a score whose tempi are not whole stretched.
  const int32_t midiScale = SongMidiScale(model, written);
  VerifyResult result;
  if (midi)
    result = VerifyScore({}, voices, units, player.Program, midi, quarterTempo,
                         std::nullopt, timing, midiScale);
  else if (player.MusicXml)
    result = VerifyMusicXml(scoreText, voices, units, player.Program,
                            player.Ending, timeLimit, timing);
  else
    result = VerifyScore(scoreText, voices, units, player.Program, std::nullopt,
                         quarterTempo, timeLimit, timing, midiScale);
  result.Notes.insert(result.Notes.begin(), notes.begin(), notes.end());
  return result;
}

}  // namespace morvel
