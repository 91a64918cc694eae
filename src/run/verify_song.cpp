/*
 * Checks a conversion by writing its score again into a string, unless rendered MIDI will do, and
 * holding what it plays to the song. A format that is its own player goes to the MIDI check, a
 * readable score is checked against the model with the facts of its plan, and any other score is
 * compared voice by voice with notes taken from the conversion's events. That last way first looks
 * for voices outside the key range, since these need a score written in other octaves.
 */
#include "run/verify_song.h"

#include <algorithm>
#include <sstream>

#include "music/drum_kit.h"
#include "music/music_score.h"
#include "run/chosen_score.h"
#include "run/pipeline.h"
#include "run/score_parts.h"
#include "verify/song_midi_check.h"

namespace morvel {
namespace {

// The score as `conversion` asks for it, with `tracks` in place of the
// chosen ones (a compressed MusicXML score as the container's bytes); adds
// a note for each voice the MusicXML writer moved.
std::string ScoreText(const std::string& songPath,
                      const SongConversion& conversion,
                      const ReadablePlan& plan, const TrackSettings& tracks,
                      std::vector<std::string>& moved) {
  // A copy, so the given tracks hold for this one writing and the conversion keeps its own
  // choices.
  RunChoices choices = conversion.Choices;
  choices.Tracks = tracks;
  std::ostringstream score;
  WriteChosenScore(conversion.Model, choices, conversion.Settings, plan,
                   conversion.Date, score, songPath + " (score in memory)",
                   moved);
  return score.str();
}

// Flattens a planned voice into plain values: drum names become MIDI keys and the split key
// becomes staves, so the check need not know the plan.
WrittenVoice WrittenVoiceOf(const ReadableVoice& planned) {
  WrittenVoice voice;
  voice.Track = planned.Track;
  voice.Kit = planned.Drums;
  voice.KitTracks = planned.KitTracks;
  voice.Shares = planned.Shares;
  // The score names each drum; its MIDI sounds that drum's key.
  for (const auto& [instrument, drum] : planned.DrumOfInstrument)
    voice.KeyOfInstrument[instrument] = music::DrumOf(drum).Key;
  voice.OtherKey = music::DefaultDrum().Key;
  voice.OctaveShift = planned.OctaveOffset;
  voice.Staves = music::StavesOfSplit(planned.SplitKey);
  voice.Transposition = planned.Transposition;
  return voice;
}

// The readable score of `plan` played by `player` and held to the song.
VerifyResult VerifyReadable(const std::string& songPath,
                            const SongConversion& conversion,
                            const ReadablePlan& plan, const ScorePlay& player,
                            const std::optional<std::string>& renderedMidi,
                            std::optional<std::chrono::seconds> timeLimit) {
  const WrittenScore written = WrittenScoreOf(plan, conversion.Settings);
  // MIDI already rendered needs no score text, so none is written and an empty string takes its
  // place; no moved voices are reported then.
  if (renderedMidi)
    return VerifyReadableScore(conversion.Model, written, conversion.Settings,
                               {}, player, renderedMidi, timeLimit);
  std::vector<std::string> moved;
  const std::string score =
      ScoreText(songPath, conversion, plan, conversion.Choices.Tracks, moved);
  VerifyResult result =
      VerifyReadableScore(conversion.Model, written, conversion.Settings, score,
                          player, std::nullopt, timeLimit);
  result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
  return result;
}

// The song as MIDI, written again in memory as the file was, held to the
// song as it plays.
VerifyResult VerifyOwnMidi(const std::string& songPath,
                           const SongConversion& conversion) {
  std::vector<std::string> notes;
  const std::string midi = ScoreText(songPath, conversion, conversion.Readable,
                                     conversion.Choices.Tracks, notes);
  return VerifySongMidi(
      conversion.Model,
      WrittenScoreOf(conversion.Readable, conversion.Settings), midi,
      songPath + " (MIDI in memory)");
}

}  // namespace

WrittenScore WrittenScoreOf(const ReadablePlan& plan,
                            const ConversionSettings& settings) {
  WrittenScore written;
  for (const ReadableVoice& voice : plan.Voices)
    written.Voices.push_back(WrittenVoiceOf(voice));
  // A plan without a grid of its own gets one built from the settings' line note value.
  written.Grid =
      plan.Grid.value_or(music::LineGrid{settings.LineNoteValue, {}});
  written.BarCuts = plan.BarCuts;
  written.TempoMarked = plan.BeatsPerMinute.has_value();
  return written;
}

ScorePlay ScorePlayOf(ScoreFormat format, const std::string& program) {
  const FormatRow& row = FormatOf(format);
  // The values follow the order of ScorePlay's members; the second is true for MuseScore alone.
  return {program, row.Player == ScorePlayer::MuseScore,
          std::string(row.Ending), row.OctavesZeroToNine};
}

VerifyResult VerifySong(
    const std::string& songPath, const ConversionSettings& settings,
    const TrackSettings& tracks, const SongConversion& conversion,
    const std::string& player, const std::optional<std::string>& renderedMidi,
    std::optional<std::chrono::seconds> timeLimit, const ReadablePlan* other) {
  // Settled first, as this way uses the conversion's own tracks and needs neither `player` nor
  // `renderedMidi`.
  if (FormatOf(conversion.Choices.Format).Player == ScorePlayer::Itself)
    return VerifyOwnMidi(songPath, conversion);
  const ScorePlay playing = ScorePlayOf(conversion.Choices.Format, player);
  const bool readable = conversion.Choices.Readable.Enabled;
  // A readable score goes by the conversion's settings, any other by the caller's; bar length and
  // ties below must follow the same ones.
  const ConversionSettings& written = readable ? conversion.Settings : settings;
  std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks,
                 ComputeLinesPerBar(written), written.TieNotes || readable);
  // Also true when there are no voices at all. Such a song passes with a note, before anything is
  // written or played.
  if (std::all_of(voices.begin(), voices.end(),
                  [](const VoiceNotes& voice) { return voice.Lines == 0; })) {
    VerifyResult result;
    result.Passed = true;
    result.Notes.push_back("every voice is empty: there is no MIDI to compare");
    return result;
  }
  if (readable)
    return VerifyReadable(songPath, conversion,
                          other != nullptr ? *other : conversion.Readable,
                          playing, renderedMidi, timeLimit);
  std::vector<std::string> notes;
  if (playing.OctavesZeroToNine) notes = LeaveOutWideVoices(voices);
  const std::vector<RangeShift> shifts =
      OutOfRangeVoices(voices, tracks, settings.SharpAccidentals);
  // Rendered MIDI serves only when no voice is out of range; with a shift to make, a copy in other
  // octaves is written and played instead.
  if (shifts.empty() && renderedMidi)
    return VerifyScore({}, voices, settings, player, renderedMidi, std::nullopt,
                       timeLimit);
  if (shifts.empty()) {
    std::vector<std::string> moved;
    const std::string score =
        ScoreText(songPath, conversion, conversion.Readable, tracks, moved);
    VerifyResult result =
        PlayAndCompare(score, voices, settings, playing, timeLimit);
    result.Notes = notes;
    result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
    return result;
  }

  // From here at least one voice is out of range. The shifts go into a copy, so the caller's
  // tracks stay as they were.
  TrackSettings shifted = tracks;
  for (const RangeShift& shift : shifts) {
    if (shift.OctaveShift) {
      // Replaces the track's shift rather than adding to it: with -1 set and -2 found, the copy is
      // written at -2.
      shifted[shift.Track].OctaveShift = *shift.OctaveShift;
      continue;
    }
    // No octave holds a voice wider than the key range: leave it out.
    notes.push_back(VoiceLabel(shift.Track) +
                    " spans more than MIDI's 128 keys"
                    " and is not compared");
    // The loop does not stop at the first match, so each voice of that track is marked. It stays
    // in the list, and its octave setting is left alone.
    for (VoiceNotes& voice : voices)
      if (voice.Track == shift.Track) voice.Unchecked = true;
  }
  std::vector<std::string> moved;
  const std::string score =
      ScoreText(songPath, conversion, conversion.Readable, shifted, moved);
  VerifyResult result =
      PlayAndCompare(score, voices, settings, playing, timeLimit);
  // Holds the voices left out too, as entries without an OctaveShift.
  result.Shifts = shifts;
  result.Notes = notes;
  result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
  return result;
}

}  // namespace morvel
