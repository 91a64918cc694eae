/*
 * Checks a converted song by comparing the notes its events call for with the notes in LilyPond's
 * MIDI. The expected voices are built first; the MIDI is either one already rendered or one
 * engraved from a score in a scratch directory. Readable scores get their own key rules for
 * pitched and drum voices. Default scores are first tested against the MIDI key range and, if a
 * voice leaves it, written again with changed octaves for the check alone. Differences, engraving
 * errors and MIDI reading errors all end up as problems in one result.
 */
#include "cli/song_verify.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "cli/lilypond_runner.h"
#include "cli/midi_notes.h"
#include "cli/midi_verify.h"
#include "core/atomic_file.h"
#include "notation/drum_names.h"
#include "notation/note_cell.h"
#include "notation/score_document.h"
#include "run/pipeline.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;

constexpr int kHighestKey = 127;

// A fresh directory under the system's temporary folder, removed with all
// it holds at the end of the scope.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string and holds the
    // real name afterwards.
    std::string pattern =
        (fs::temp_directory_path() / "morvel-verify-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary directory in " +
                               fs::temp_directory_path().string());
    path_ = pattern;
  }
  ~ScratchDirectory() {
    // A destructor must not throw, so a failed removal is passed over.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // A copy would remove the same directory a second time, perhaps while the other still uses it.
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::optional<int> FittingShift(int low, int high, int shift) {
  if (high - low > kHighestKey) return std::nullopt;
  while (low < 0) low += 12, high += 12, ++shift;
  while (high > kHighestKey) low -= 12, high -= 12, --shift;
  return shift;
}

void CompareVoices(VerifyResult& result, const std::vector<VoiceNotes>& voices,
                   const std::vector<std::vector<MidiNote>>& midiTracks,
                   const ConversionSettings& settings) {
  // LilyPond writes a first track of tempo and time signature, then one per
  // staff of the \score block (none at all when no staff has music).
  const size_t staffTracks = midiTracks.empty() ? 0 : midiTracks.size() - 1;
  // Voices and tracks are paired by position alone. With unequal counts no pairing can be relied
  // on, so the mismatch is the only problem reported.
  if (staffTracks != voices.size()) {
    result.Problems.push_back(
        "LilyPond's MIDI holds " + std::to_string(staffTracks) +
        " staff tracks for " + std::to_string(voices.size()) + " voices");
    return;
  }
  const TimeGrid grid{ComputeLinesPerBar(settings), settings.LineNoteValue,
                      true};
  for (size_t i = 0; i < voices.size(); ++i) {
    // A voice left out keeps its index, so the voices after it still meet their own tracks at i +
    // 1.
    if (voices[i].Unchecked) continue;
    const std::vector<std::string> differences = CompareVoice(
        voices[i], midiTracks[i + 1], grid, VoiceLabel(voices[i].Track));
    result.Problems.insert(result.Problems.end(), differences.begin(),
                           differences.end());
    // Counts voices that were looked at, including those with differences.
    ++result.VoicesCompared;
  }
}

}  // namespace

std::string VoiceLabel(int track) {
  return VoiceName(track) + " (track " + std::to_string(track) + ")";
}

std::vector<RangeShift> OutOfRangeVoices(const std::vector<VoiceNotes>& voices,
                                         const TrackSettings& tracks,
                                         bool sharpAccidentals) {
  std::vector<RangeShift> shifts;
  for (const VoiceNotes& voice : voices) {
    // Without notes there is no first cell, and FirstMidiKey reads its first two characters.
    if (voice.Notes.empty()) continue;
    const int shift = tracks[voice.Track].OctaveShift;
    const int firstKey = FirstMidiKey(voice.FirstCell, shift, sharpAccidentals);
    const auto [lowest, highest] = std::minmax_element(
        voice.Notes.begin(), voice.Notes.end(),
        [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
    // Only the first key is predicted; the others follow by their distance in semitones. If "C-4"
    // (48) comes first and sounds at key 60, a "B-9" (119) lands at 60 + 119 - 48 = 131, above the
    // range.
    const int low = firstKey + lowest->Pitch - voice.FirstPitch;
    const int high = firstKey + highest->Pitch - voice.FirstPitch;
    if (low >= 0 && high <= kHighestKey) continue;
    shifts.push_back({voice.Track, low, high, FittingShift(low, high, shift)});
  }
  return shifts;
}

VerifyResult VerifyScore(const std::string& scoreText,
                         const std::vector<VoiceNotes>& voices,
                         const ConversionSettings& settings,
                         const std::string& lilypond,
                         const std::optional<std::string>& midi,
                         std::optional<double> quarterTempo) {
  VerifyResult result;
  // Declared out here so that the directory outlives the reading of the MIDI file below.
  std::optional<ScratchDirectory> scratch;
  std::string midiPath;
  // With a MIDI file given, scoreText and lilypond are not used, and callers pass an empty text.
  if (midi) {
    midiPath = *midi;
  } else {
    scratch.emplace();
    const fs::path score = scratch->Path() / "score.ly";
    WriteFileAtomically(score.string(), scoreText);
    const EngraveOutcome engraved = Engrave(
        lilypond, score.string(), (scratch->Path() / "score").string(), true);
    // Without a MIDI file there is nothing to compare, so LilyPond's errors become the problems.
    if (!engraved.Succeeded) {
      result.Problems = engraved.Errors;
      return result;
    }
    midiPath = (scratch->Path() / "score.midi").string();
  }
  try {
    CompareVoices(result, voices, ReadMidiTracks(midiPath), settings);
    if (quarterTempo) {
      const double heard = ReadMidiTempo(midiPath);
      // Allows one percent either way: for 120 quarters a minute, anything from 118.8 to 121.2
      // passes.
      if (std::abs(heard - *quarterTempo) > 0.01 * *quarterTempo)
        result.Problems.push_back(
            "the MIDI plays " + std::to_string(std::lround(heard)) +
            " quarter notes a minute, the song " +
            std::to_string(std::lround(*quarterTempo)));
    }
  } catch (const std::runtime_error& error) {
    // A runtime_error from reading or comparing fails the check instead of ending the call.
    // Failures to create the scratch directory lie outside this try and reach the caller.
    result.Problems.push_back(error.what());
  }
  result.Passed = result.Problems.empty();
  return result;
}

namespace {

// The notes a drum staff must sound: each cell at the key of the drum its
// instrument is written as. The keys are spelled as note cells ("C-3" is
// 36) so that the notes of a voice are made one way only.
VoiceNotes DrumVoiceNotes(const ScoreModel& model, const ReadableVoice& voice,
                          int32_t linesPerBar, bool tieNotes) {
  // Indexed by key % 12, in the spelling CellPitch reads back.
  static constexpr const char* kNames[] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                           "F#", "G-", "G#", "A-", "A#", "B-"};
  std::vector<RecordedEvent> events;
  for (const TimedEvent& event :
       VoiceEvents(model, {voice.Track, {}}, true)) {
    std::string cells;
    for (size_t at = 0; at + 3 <= event.Text.size(); at += 3) {
      const std::string_view cell = std::string_view(event.Text).substr(at, 3);
      if (!ParseNoteCell(cell)) {
        cells += cell;  // note-offs and empty cells as they are
        continue;
      }
      // Instruments holds two characters for every three of the text: the third cell, at 6, has
      // its instrument at 4.
      const size_t i = at / 3 * 2;
      const std::string instrument =
          i + 2 <= event.Instruments.size() ? event.Instruments.substr(i, 2)
                                            : std::string("..");
      // An instrument with no drum assigned, or missing from the event, is expected as the bass
      // drum "bd".
      const auto drum = voice.DrumOfInstrument.find(instrument);
      const int key = DrumMidiKey(
          drum != voice.DrumOfInstrument.end() ? drum->second : "bd");
      // Key 38 becomes "D-3", which CellPitch turns back into 38. The single octave digit carries
      // keys up to 119.
      cells += std::string(kNames[key % 12]) + std::to_string(key / 12);
    }
    // The line count is passed on unchanged, so replacing the cells leaves the timing as it was.
    events.push_back({voice.Track, cells, event.Lines});
  }
  return SongVoices(events, {voice.Track}, linesPerBar, tieNotes).front();
}

// A readable score sounds every voice at the song's own octave and writes
// drums by name: pitched voices are held to their true keys, drum voices to
// the keys of their drums.
VerifyResult VerifyReadable(const std::string& songPath,
                            const SongConversion& conversion,
                            std::vector<VoiceNotes>& voices,
                            const std::string& lilypond,
                            const std::optional<std::string>& renderedMidi) {
  const ConversionSettings& settings = conversion.Settings;
  for (VoiceNotes& voice : voices) {
    for (const ReadableVoice& planned : conversion.Readable.Voices) {
      if (planned.Track != voice.Track) continue;
      if (planned.Drums) {
        voice = DrumVoiceNotes(conversion.Model, planned,
                               ComputeLinesPerBar(settings), settings.TieNotes);
        // The cells were spelled from MIDI keys, so the pitches already are keys.
        voice.KeyShift = 0;
      } else {
        // The song's "C-4" is pitch 48 but middle C is MIDI key 60, hence 12 even when the voice
        // has no octave offset.
        voice.KeyShift = 12 + 12 * planned.OctaveOffset;
      }
    }
  }
  // The tempo mark counts denominators a minute; MIDI counts quarters.
  std::optional<double> quarterTempo;
  // At 120 beats a minute with a denominator of 8, the quarters run at 120 * 4.0 / 8 = 60.
  if (conversion.Readable.BeatsPerMinute)
    quarterTempo = *conversion.Readable.BeatsPerMinute * 4.0 /
                   settings.TimeSignatureDenominator;
  VerifyResult result;
  if (renderedMidi) {
    result = VerifyScore({}, voices, settings, lilypond, renderedMidi,
                         quarterTempo);
  } else {
    std::ostringstream score;
    WriteReadable(conversion.Model, settings, conversion.Readable, score,
                  songPath + " (score in memory)");
    result = VerifyScore(score.str(), voices, settings, lilypond, std::nullopt,
                         quarterTempo);
  }
  return result;
}

}  // namespace

VerifyResult VerifySong(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const SongConversion& conversion,
                        const std::string& lilypond,
                        const std::optional<std::string>& renderedMidi) {
  const bool readable = conversion.Choices.Readable.Enabled;
  // Bar length and ties must be those the score was written with, and a readable score uses the
  // conversion's own settings.
  const ConversionSettings& written = readable ? conversion.Settings : settings;
  std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks,
                 ComputeLinesPerBar(written), written.TieNotes);
  // Lines counts rests too, so a voice of rests alone is not empty here and still goes on to the
  // comparison.
  if (std::all_of(voices.begin(), voices.end(),
                  [](const VoiceNotes& voice) { return voice.Lines == 0; })) {
    VerifyResult result;
    result.Passed = true;
    result.Notes.push_back("every voice is empty: there is no MIDI to compare");
    return result;
  }
  if (readable)
    return VerifyReadable(songPath, conversion, voices, lilypond, renderedMidi);
  const std::vector<RangeShift> shifts =
      OutOfRangeVoices(voices, tracks, settings.SharpAccidentals);
  // A MIDI file rendered earlier has the original octaves. It can serve only when no voice leaves
  // the key range; otherwise a new score is engraved below.
  if (shifts.empty() && renderedMidi)
    return VerifyScore({}, voices, settings, lilypond, renderedMidi);
  if (shifts.empty()) {
    std::ostringstream score;
    WriteDefaultScore(conversion.Model, conversion.Choices, conversion.Date,
                      score, songPath + " (score in memory)");
    return VerifyScore(score.str(), voices, settings, lilypond, std::nullopt);
  }

  // The octaves change in a copy, so the caller's track settings and the score already written
  // stay as they are.
  TrackSettings shifted = tracks;
  std::vector<std::string> notes;
  for (const RangeShift& shift : shifts) {
    if (shift.OctaveShift) {
      shifted[shift.Track].OctaveShift = *shift.OctaveShift;
      continue;
    }
    // No octave holds a voice wider than the key range: leave it out.
    notes.push_back(VoiceLabel(shift.Track) +
                    " spans more than MIDI's 128 keys"
                    " and is not compared");
    // Marked rather than erased: the voice still has a staff in the score, and CompareVoices needs
    // equal counts.
    for (VoiceNotes& voice : voices)
      if (voice.Track == shift.Track) voice.Unchecked = true;
  }
  RunChoices moved = conversion.Choices;
  moved.Tracks = shifted;
  std::ostringstream score;
  WriteDefaultScore(conversion.Model, moved, conversion.Date, score,
                    songPath + " (score with moved octaves)");
  VerifyResult result =
      VerifyScore(score.str(), voices, settings, lilypond, std::nullopt);
  // Added only now because VerifyScore returns a fresh result. The shifts include voices left out
  // of the comparison, which carry no new octave.
  result.Shifts = shifts;
  result.Notes = notes;
  return result;
}

}  // namespace morvel::cli
