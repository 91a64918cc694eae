#include "run/song_verify.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "core/atomic_file.h"
#include "core/temporary_files.h"
#include "music/bar_grid.h"
#include "music/drum_kit.h"
#include "notation/midi_tempo.h"
#include "notation/score_document.h"
#include "run/child_process.h"
#include "run/engraving.h"
#include "run/lilypond_runner.h"
#include "run/midi_notes.h"
#include "run/midi_verify.h"
#include "run/pipeline.h"
#include "run/score_parts.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

constexpr int kHighestKey = 127;

std::optional<int> FittingShift(int low, int high, int shift) {
  if (high - low > kHighestKey) return std::nullopt;
  while (low < 0) low += 12, high += 12, ++shift;
  while (high > kHighestKey) low -= 12, high -= 12, --shift;
  return shift;
}

// Quarter notes MuseScore's MIDI may miss the grid by: it ends every note a
// tick early (at 480 ticks a quarter), and is given two.
constexpr double kMuseScoreSlack = 2.0 / 480.0;

void CompareVoices(VerifyResult& result, const std::vector<VoiceNotes>& voices,
                   const std::vector<std::vector<MidiNote>>& midiTracks,
                   const ConversionSettings& settings,
                   const std::string& player = "LilyPond", double slack = 0) {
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

// A score at the wrong tempo, or one that plays lines the song skips,
// reaches the song's moments at other times. Half a percent covers tempo
// marks rounded to whole beats a minute.
// How far a MIDI's tempo may stray from the song's, as a share of it.
constexpr double kTempoSlack = 0.001;

// A tempo to a tenth, for the report.
std::string TempoText(double perMinute) {
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << perMinute;
  return text.str();
}

void CompareTiming(VerifyResult& result, const std::string& midiPath,
                   const std::vector<TimingPoint>& timing,
                   const std::string& player, int32_t midiScale = 1) {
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

}  // namespace

std::string VoiceLabel(int track) {
  return VoiceName(track) + " (track " + std::to_string(track) + ")";
}

std::string TrackVoiceName(int track) { return VoiceName(track); }

std::vector<RangeShift> OutOfRangeVoices(const std::vector<VoiceNotes>& voices,
                                         const TrackSettings& tracks,
                                         bool sharpAccidentals) {
  std::vector<RangeShift> shifts;
  for (const VoiceNotes& voice : voices) {
    if (voice.Notes.empty()) continue;
    const int shift = tracks[voice.Track].OctaveShift;
    const int firstKey = FirstMidiKey(voice.FirstCell, shift, sharpAccidentals);
    const auto [lowest, highest] = std::minmax_element(
        voice.Notes.begin(), voice.Notes.end(),
        [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
    const int low = firstKey + lowest->Pitch - voice.FirstPitch;
    const int high = firstKey + highest->Pitch - voice.FirstPitch;
    if (low >= 0 && high <= kHighestKey) continue;
    shifts.push_back({voice.Track, low, high, FittingShift(low, high, shift)});
  }
  return shifts;
}

VerifyResult VerifyScore(
    const std::string& scoreText, const std::vector<VoiceNotes>& voices,
    const ConversionSettings& settings, const std::string& lilypond,
    const std::optional<std::string>& midi, std::optional<double> quarterTempo,
    std::optional<std::chrono::seconds> timeLimit,
    const std::vector<TimingPoint>& timing, int32_t midiScale) {
  VerifyResult result;
  std::optional<ScratchDirectory> scratch;
  std::string midiPath;
  if (midi) {
    midiPath = *midi;
  } else {
    scratch.emplace("morvel-verify-");
    const fs::path score = scratch->Path() / "score.ly";
    WriteFileAtomically(score.string(), scoreText);
    const EngraveOutcome engraved =
        Engrave(lilypond, score.string(), true, timeLimit);
    if (!engraved.Succeeded) {
      result.Problems = engraved.Errors;
      return result;
    }
    midiPath = (scratch->Path() / "score.midi").string();
  }
  try {
    std::vector<std::vector<MidiNote>> tracks = ReadMidiTracks(midiPath);
    for (std::vector<MidiNote>& track : tracks)
      for (MidiNote& note : track) {
        note.Start /= midiScale;
        note.Length /= midiScale;
      }
    CompareVoices(result, voices, tracks, settings);
    CompareTiming(result, midiPath, timing, "LilyPond", midiScale);
    if (quarterTempo) {
      const double heard = ReadMidiTempo(midiPath) / midiScale;
      if (std::abs(heard - *quarterTempo) > kTempoSlack * *quarterTempo)
        result.Problems.push_back("the MIDI plays " + TempoText(heard) +
                                  " quarter notes a minute, the song " +
                                  TempoText(*quarterTempo));
    }
  } catch (const std::runtime_error& error) {
    result.Problems.push_back(error.what());
  }
  result.Passed = result.Problems.empty();
  return result;
}

VerifyResult VerifyMusicXml(const std::string& score,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const std::string& museScore, ScoreFormat format,
                            std::optional<std::chrono::seconds> timeLimit,
                            const std::vector<TimingPoint>& timing) {
  VerifyResult result;
  result.Player = "MuseScore";
  ScratchDirectory scratch("morvel-verify-");
  // MuseScore tells the container from the text by the file's ending.
  const fs::path file =
      scratch.Path() / ("score" + std::string(FormatOf(format).Ending));
  const fs::path midi = scratch.Path() / "score.mid";
  WriteFileAtomically(file.string(), score);
  ProgramLimits limits;
  limits.TimeLimit = timeLimit ? *timeLimit : DefaultTimeLimit(score.size());
  // MuseScore needs no screen for this, but Qt asks for one unless told.
  limits.Environment = {"QT_QPA_PLATFORM=offscreen"};
  // The scratch paths are absolute, so no argument can read as an option.
  const ProgramOutcome ran =
      RunProgram({museScore, "-o", midi.string(), file.string()}, limits);
  std::error_code ignored;
  std::string failure = ProgramFailure(museScore, ran, limits);
  if (failure.empty() && !fs::is_regular_file(midi, ignored))
    failure = museScore + " ended without writing a MIDI file";
  if (!failure.empty()) {
    result.Problems.push_back(museScore +
                              " could not play the MusicXML score"
                              " into MIDI: " +
                              failure);
    std::istringstream lines(ran.Errors);
    for (std::string line; std::getline(lines, line);)
      if (line.find_first_not_of(" \t\r") != std::string::npos)
        result.Problems.push_back(line);
    return result;
  }
  try {
    CompareVoices(result, voices, ReadMidiTracks(midi.string()), settings,
                  "MuseScore", kMuseScoreSlack);
    CompareTiming(result, midi.string(), timing, "MuseScore");
  } catch (const std::runtime_error& error) {
    result.Problems.push_back(error.what());
  }
  result.Passed = result.Problems.empty();
  return result;
}

namespace {

// The notes a kit staff must sound: each cell of its tracks at the key of
// the drum its instrument is written as, a piece struck twice at once
// sounding once; a hit held to the next hit of its hand or foot, no longer
// than its beat or bar, nor than the first value that length is written
// with. `grid`: how the song's lines map onto the units `settings` count;
// `cuts`: the units where a break begins the bars again.
VoiceNotes KitVoiceNotes(const ScoreModel& model, const ReadableVoice& voice,
                         const ConversionSettings& settings,
                         const music::LineGrid& grid,
                         const std::vector<int64_t>& cuts) {
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(settings));
  const std::map<std::string, const music::DrumPiece*> pieces =
      music::PiecesOfInstruments(voice.DrumOfInstrument);
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  // Hands and feet: start line → keys struck.
  std::map<int64_t, std::set<int>> struck[2];
  const int64_t played = WalkRowsOfTracks(
      model, tracks,
      [&](const PatternRow& row) {
        const int64_t line = music::OnsetAt(grid, row.Line, row.Step);
        for (const NoteColumnCell& cell : row.Cells) {
          if (!cell.Sounds()) continue;
          const music::DrumPiece& piece = music::StruckDrum(pieces, cell);
          struck[music::PlayedByFoot(piece) ? 1 : 0][line].insert(piece.Key);
        }
      },
      grid.Steps);
  const int64_t songLines = music::UnitAt(grid, played);
  VoiceNotes notes;
  notes.Track = voice.Track;
  notes.Lines = songLines;
  notes.KeyShift = 0;
  for (const auto& hits : struck)
    for (auto hit = hits.begin(); hit != hits.end(); ++hit) {
      const auto next = std::next(hit);
      // Beats count from the bar line, which a break may have moved.
      const music::BarSpan bar = music::BarAt(unitsPerBar, cuts, hit->first);
      const int64_t position = hit->first - bar.Start;
      const int64_t reach = std::min(
          music::HitLines(
              position,
              (next == hits.end() ? songLines : next->first) - hit->first,
              settings.LineNoteValue, settings.TimeSignatureDenominator),
          bar.Lines - position);
      // A readable score spells its durations against the beat.
      const int64_t length = music::HitValueLines(
          position, reach, settings.LineNoteValue,
          {settings.TimeSignatureNumerator, settings.TimeSignatureDenominator},
          settings.DottedNotes, true);
      // A hit delayed to the song's end sounds no more, as the score
      // writes it: no event of no length.
      if (length == 0) continue;
      for (const int key : hit->second)
        notes.Notes.push_back({hit->first, length, key});
    }
  std::sort(notes.Notes.begin(), notes.Notes.end(),
            [](const SongNote& a, const SongNote& b) {
              return a.Start != b.Start ? a.Start < b.Start : a.Pitch < b.Pitch;
            });
  return notes;
}

// The notes a pitched readable staff with ties must sound, in the units of
// `grid`: each note from the step nearest its delay, as long as its note
// column sounds it, up to the column's next note or note-off, a muted slot
// or the song's end. Of one pitch begun at once and ending at once, one
// sounds.
std::vector<SongNote> ColumnNotes(const ScoreModel& model, int track,
                                  const music::LineGrid& grid) {
  std::vector<SongNote> notes;
  std::map<uint8_t, SongNote> sounding;  // by note column
  const auto end = [&](const SongNote& note, int64_t line) {
    SongNote played = note;
    played.Length = line - note.Start;
    if (played.Length > 0) notes.push_back(played);
  };
  const int64_t songEnd = WalkNoteColumnsOf(
      model, track,
      [&](const PatternRow& row) {
        const int64_t unit = music::OnsetAt(grid, row.Line, row.Step);
        if (row.Silences) {
          for (const auto& [column, note] : sounding) end(note, unit);
          sounding.clear();
          return;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          const uint8_t column = cell.Column;
          if (const auto was = sounding.find(column); was != sounding.end()) {
            end(was->second, unit);
            sounding.erase(was);
          }
          if (cell.Sounds()) sounding[column] = {unit, 0, cell.Key};
        }
      },
      grid.Steps);
  for (const auto& [column, note] : sounding)
    end(note, music::UnitAt(grid, songEnd));
  std::sort(notes.begin(), notes.end(),
            [](const SongNote& a, const SongNote& b) {
              return std::tie(a.Start, a.Pitch, a.Length) <
                     std::tie(b.Start, b.Pitch, b.Length);
            });
  notes.erase(std::unique(notes.begin(), notes.end(),
                          [](const SongNote& a, const SongNote& b) {
                            return a.Start == b.Start && a.Pitch == b.Pitch &&
                                   a.Length == b.Length;
                          }),
              notes.end());
  // One player strikes a key again only after letting it go: the score
  // ends a note where its key is struck anew in another voice.
  std::map<int, size_t> lastOfKey;
  for (size_t i = 0; i < notes.size(); ++i) {
    const auto before = lastOfKey.find(notes[i].Pitch);
    if (before != lastOfKey.end()) {
      SongNote& earlier = notes[before->second];
      earlier.Length = std::min(earlier.Length, notes[i].Start - earlier.Start);
    }
    lastOfKey[notes[i].Pitch] = i;
  }
  std::erase_if(notes, [](const SongNote& note) { return note.Length <= 0; });
  return notes;
}

// The notes a pitched readable staff without ties must sound, in the units
// of `grid`: each row's notes from the step nearest their delays up to the
// next row, a muted slot or the song's end (where no note sounds into a
// muted slot, it is no row). A pitch doubled in a row sounds once.
std::vector<SongNote> RowNotes(const ScoreModel& model, int track,
                               const music::LineGrid& grid) {
  std::vector<SongNote> notes;
  std::set<int> sounding;
  int64_t from = 0;
  const auto end = [&](int64_t to) {
    if (to > from)
      for (const int pitch : sounding)
        notes.push_back({from, to - from, pitch});
    sounding.clear();
    from = to;
  };
  const int64_t songEnd = WalkNoteColumnsOf(
      model, track,
      [&](const PatternRow& row) {
        if (row.Silences && sounding.empty()) return;
        end(music::OnsetAt(grid, row.Line, row.Step));
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Sounds()) sounding.insert(cell.Key);
      },
      grid.Steps);
  end(music::UnitAt(grid, songEnd));
  return notes;
}

// The score as `conversion` asks for it, with `tracks` in place of the
// chosen ones (a compressed MusicXML score as the container's bytes); adds
// a note for each voice the MusicXML writer moved.
std::string ScoreText(const std::string& songPath,
                      const SongConversion& conversion,
                      const ReadableScore& plan, const TrackSettings& tracks,
                      std::vector<std::string>& moved) {
  RunChoices choices = conversion.Choices;
  choices.Tracks = tracks;
  std::ostringstream score;
  WriteChosenScore(conversion.Model, choices, conversion.Settings, plan,
                   conversion.Date, score, songPath + " (score in memory)",
                   moved);
  return score.str();
}

// Plays `scoreText` as its format asks and compares the MIDI with `voices`.
VerifyResult Hear(const SongConversion& conversion,
                  const std::string& scoreText,
                  const std::vector<VoiceNotes>& voices,
                  const ConversionSettings& settings, const std::string& player,
                  std::optional<std::chrono::seconds> timeLimit) {
  if (IsMusicXml(conversion.Choices.Format))
    return VerifyMusicXml(scoreText, voices, settings, player,
                          conversion.Choices.Format, timeLimit);
  return VerifyScore(scoreText, voices, settings, player, std::nullopt,
                     std::nullopt, timeLimit);
}

// MuseScore plays MusicXML's octaves 0 to 9 within MIDI's keys: C0 (key
// 12) to G9 (key 127). A voice wider than that cannot sound whole.
std::vector<std::string> LeaveOutWideVoices(std::vector<VoiceNotes>& voices) {
  constexpr int kWidest = 127 - 12;
  std::vector<std::string> notes;
  for (VoiceNotes& voice : voices) {
    if (voice.Notes.empty()) continue;
    const auto [lowest, highest] = std::minmax_element(
        voice.Notes.begin(), voice.Notes.end(),
        [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
    if (highest->Pitch - lowest->Pitch <= kWidest) continue;
    voice.Unchecked = true;
    notes.push_back(VoiceLabel(voice.Track) +
                    " spans more than the keys C0 to G9 MuseScore plays from"
                    " MusicXML and is not compared");
  }
  return notes;
}

bool MovedVoice(const std::vector<std::string>& moved, int track) {
  const std::string label = VoiceLabel(track);
  return std::any_of(moved.begin(), moved.end(), [&](const std::string& note) {
    return note.rfind(label, 0) == 0;
  });
}

// The moments a played song's score must reach at the song's time: each
// change of speed, and the end.
// `grid`: how the song's lines map onto the score's units.
std::vector<TimingPoint> SongTiming(const SongConversion& conversion,
                                    const music::LineGrid& grid) {
  const std::optional<Playback>& plays = conversion.Model.Plays;
  if (!plays || !conversion.Readable.BeatsPerMinute) return {};
  const ConversionSettings& settings = conversion.Settings;
  const int64_t linesPerBar = std::max(1, ComputeLinesPerBar(settings));
  std::vector<TimingPoint> timing;
  const auto add = [&](int64_t line, const std::string& where) {
    timing.push_back(
        {static_cast<double>(music::UnitAt(grid, line)) * 4 / grid.UnitValue,
         SecondsAt(*plays, static_cast<double>(line)), where});
  };
  for (size_t i = 1; i < plays->Tempos.size(); ++i) {
    const int64_t line = plays->Tempos[i].Line;
    add(line, "the change of speed at line " + std::to_string(line) +
                  " (about bar " + std::to_string(line / linesPerBar + 1) +
                  ")");
  }
  add(plays->Lines, "the song's end");
  return timing;
}

// A readable score of `plan` (the whole score's, or a part's) sounds every
// voice at the song's own octave and writes drums by name: pitched voices
// are held to their true keys, drum voices to the keys of their drums.
VerifyResult VerifyReadable(const std::string& songPath,
                            const SongConversion& conversion,
                            const ReadableScore& plan,
                            std::vector<VoiceNotes>& voices,
                            const std::string& lilypond,
                            const std::optional<std::string>& renderedMidi,
                            std::optional<std::chrono::seconds> timeLimit) {
  const ConversionSettings& settings = conversion.Settings;
  // Silent tracks have no staff, so no MIDI track either, and a kit's
  // further tracks sound on its first one's.
  std::erase_if(voices, [&plan](const VoiceNotes& voice) {
    return std::none_of(plan.Voices.begin(), plan.Voices.end(),
                        [&voice](const ReadableVoice& planned) {
                          return planned.Track == voice.Track;
                        });
  });
  // Where the lines change their note value the score counts finer units,
  // and so does the comparison.
  const music::LineGrid grid =
      plan.Grid.value_or(music::LineGrid{settings.LineNoteValue, {}});
  ConversionSettings units = settings;
  units.LineNoteValue = grid.UnitValue;
  // Without ties a note ends with its bar, and a break begins the bars
  // again: each row's notes are cut at the score's bars.
  std::vector<int64_t> cuts;
  for (const int64_t cut : plan.BarCuts)
    cuts.push_back(music::UnitAt(grid, cut));
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(units));
  for (VoiceNotes& voice : voices) {
    for (const ReadableVoice& planned : plan.Voices) {
      if (planned.Track != voice.Track) continue;
      if (planned.Drums) {
        voice = KitVoiceNotes(conversion.Model, planned, units, grid, cuts);
        continue;
      }
      voice.KeyShift = 12 + 12 * planned.OctaveOffset;
      voice.Staves = planned.SplitKey != 0 ? 2 : 1;
      if (settings.TieNotes) {
        voice.Notes = ColumnNotes(conversion.Model, voice.Track, grid);
      } else {
        voice.Notes = RowNotes(conversion.Model, voice.Track, grid);
        for (SongNote& note : voice.Notes) {
          const music::BarSpan bar =
              music::BarAt(unitsPerBar, cuts, note.Start);
          note.Length =
              std::min(note.Length, bar.Start + bar.Lines - note.Start);
        }
      }
      voice.Lines = music::UnitAt(grid, voice.Lines);
    }
  }
  // The song's own tempo, not the plan's marks, so that a rounded or
  // wrongly timed mark fails: its lines a minute in the score's quarters.
  std::optional<double> quarterTempo;
  std::vector<double> songTempi;
  if (plan.BeatsPerMinute && conversion.Model.Plays) {
    for (const TempoChange& change : conversion.Model.Plays->Tempos)
      songTempi.push_back(
          LinesPerMinute(change) *
          static_cast<double>(music::UnitsOf(grid, change.Line, 1)) * 4 /
          grid.UnitValue);
    if (!songTempi.empty()) quarterTempo = songTempi.front();
  }
  // LilyPond's MIDI plays a score whose tempi are not whole stretched.
  const int32_t midiScale = MidiTimeScale(songTempi);
  const std::vector<TimingPoint> timing = SongTiming(conversion, grid);
  VerifyResult result;
  if (renderedMidi) {
    result = VerifyScore({}, voices, units, lilypond, renderedMidi,
                         quarterTempo, std::nullopt, timing, midiScale);
  } else {
    std::vector<std::string> moved;
    const std::string score =
        ScoreText(songPath, conversion, plan, conversion.Choices.Tracks, moved);
    // A voice moved into MusicXML's octaves keeps its intervals only.
    for (VoiceNotes& voice : voices)
      if (MovedVoice(moved, voice.Track)) voice.KeyShift.reset();
    if (IsMusicXml(conversion.Choices.Format))
      result = VerifyMusicXml(score, voices, units, lilypond,
                              conversion.Choices.Format, timeLimit, timing);
    else
      result = VerifyScore(score, voices, units, lilypond, std::nullopt,
                           quarterTempo, timeLimit, timing, midiScale);
    result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
  }
  return result;
}

}  // namespace

VerifyResult VerifySong(
    const std::string& songPath, const ConversionSettings& settings,
    const TrackSettings& tracks, const SongConversion& conversion,
    const std::string& lilypond, const std::optional<std::string>& renderedMidi,
    std::optional<std::chrono::seconds> timeLimit, std::optional<size_t> part) {
  const bool readable = conversion.Choices.Readable.Enabled;
  const ConversionSettings& written = readable ? conversion.Settings : settings;
  // A readable score's notes are cut at its own bars (VerifyReadable).
  std::vector<VoiceNotes> voices =
      SongVoices(conversion.Events, conversion.VoiceTracks,
                 ComputeLinesPerBar(written), written.TieNotes || readable);
  if (std::all_of(voices.begin(), voices.end(),
                  [](const VoiceNotes& voice) { return voice.Lines == 0; })) {
    VerifyResult result;
    result.Passed = true;
    result.Notes.push_back("every voice is empty: there is no MIDI to compare");
    return result;
  }
  std::vector<std::string> notes;
  if (IsMusicXml(conversion.Choices.Format)) notes = LeaveOutWideVoices(voices);
  if (readable) {
    const ReadableScore plan =
        part ? PartPlan(conversion.Readable, *part) : conversion.Readable;
    VerifyResult result = VerifyReadable(songPath, conversion, plan, voices,
                                         lilypond, renderedMidi, timeLimit);
    result.Notes.insert(result.Notes.begin(), notes.begin(), notes.end());
    return result;
  }
  const std::vector<RangeShift> shifts =
      OutOfRangeVoices(voices, tracks, settings.SharpAccidentals);
  if (shifts.empty() && renderedMidi)
    return VerifyScore({}, voices, settings, lilypond, renderedMidi,
                       std::nullopt, timeLimit);
  if (shifts.empty()) {
    std::vector<std::string> moved;
    const std::string score =
        ScoreText(songPath, conversion, conversion.Readable, tracks, moved);
    VerifyResult result =
        Hear(conversion, score, voices, settings, lilypond, timeLimit);
    result.Notes = notes;
    result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
    return result;
  }

  TrackSettings shifted = tracks;
  for (const RangeShift& shift : shifts) {
    if (shift.OctaveShift) {
      shifted[shift.Track].OctaveShift = *shift.OctaveShift;
      continue;
    }
    // No octave holds a voice wider than the key range: leave it out.
    notes.push_back(VoiceLabel(shift.Track) +
                    " spans more than MIDI's 128 keys"
                    " and is not compared");
    for (VoiceNotes& voice : voices)
      if (voice.Track == shift.Track) voice.Unchecked = true;
  }
  std::vector<std::string> moved;
  const std::string score =
      ScoreText(songPath, conversion, conversion.Readable, shifted, moved);
  VerifyResult result =
      Hear(conversion, score, voices, settings, lilypond, timeLimit);
  result.Shifts = shifts;
  result.Notes = notes;
  result.Notes.insert(result.Notes.end(), moved.begin(), moved.end());
  return result;
}

}  // namespace morvel
