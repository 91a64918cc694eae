#include "verify/song_verify.h"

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
#include "core/child_process.h"
#include "core/lilypond_runner.h"
#include "core/temporary_files.h"
#include "music/music_score.h"
#include "notation/midi_tempo.h"
#include "verify/midi_notes.h"
#include "verify/midi_verify.h"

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

// How far a MIDI's tempo may stray from the song's, as a share of it.
constexpr double kTempoSlack = 0.001;

// A tempo to a tenth, for the report.
std::string TempoText(double perMinute) {
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << perMinute;
  return text.str();
}

// A score at the wrong tempo, or one that plays lines the song skips,
// reaches the song's moments at other times.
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
                            const std::string& museScore,
                            const std::string& ending,
                            std::optional<std::chrono::seconds> timeLimit,
                            const std::vector<TimingPoint>& timing) {
  VerifyResult result;
  result.Player = "MuseScore";
  ScratchDirectory scratch("morvel-verify-");
  // MuseScore tells the container from the text by the file's ending.
  const fs::path file = scratch.Path() / ("score" + ending);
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

// The bar that holds unit `unit`: bars of `unitsPerBar` from the song's
// start, begun again at each of `cuts` (ascending). Kept apart from the
// builder's bar arithmetic, so that a fault there is a difference here.
std::pair<int64_t, int64_t> BarOf(int64_t unitsPerBar,
                                  const std::vector<int64_t>& cuts,
                                  int64_t unit) {
  const auto next = std::upper_bound(cuts.begin(), cuts.end(), unit);
  const int64_t origin = next == cuts.begin() ? 0 : *std::prev(next);
  const int64_t start = origin + (unit - origin) / unitsPerBar * unitsPerBar;
  int64_t end = start + unitsPerBar;
  if (next != cuts.end()) end = std::min(end, *next);
  return {start, end};
}

// The key a kit's hit of note cell `cell` at `pitch` sounds: its drum
// machine's pitch, else its instrument, else the key of an instrument the
// score names nowhere.
int KitKey(const WrittenVoice& voice, int16_t instrumentNumber, int pitch) {
  const std::string instrument = InstrumentText(instrumentNumber);
  const auto& keys = voice.KeyOfInstrument;
  if (const auto byPitch = keys.find(instrument + ":" + std::to_string(pitch));
      byPitch != keys.end())
    return byPitch->second;
  const auto byName = keys.find(instrument);
  return byName != keys.end() ? byName->second : voice.OtherKey;
}

// The longest plain value (a power of two of units) that starts `position`
// units into a beat on a multiple of itself and fits in `room` units.
int64_t PlainValueAt(int64_t position, int64_t room) {
  int64_t value = 1;
  while (2 * value <= room && position % (2 * value) == 0) value *= 2;
  return value;
}

// The hits a kit staff must sound: each note cell of its tracks at the key
// the score writes for it, a key struck twice at once sounding once. A
// drum sounds the same however long it is written, so a hit's length is
// held within what an engraver writes for it, from the song and the meter
// alone: no longer than to its key's next stroke, its beat's end, its
// bar's end or the song's end; no shorter than the longest plain value that
// starts where it does and ends by the staff's next stroke of any key, its
// beat's or its bar's end. `units`: the settings in the score's units.
VoiceNotes KitNotes(const ScoreModel& model, const WrittenVoice& voice,
                    const WrittenScore& written,
                    const ConversionSettings& units) {
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  std::map<int64_t, std::set<int>> struck;  // unit → keys
  const int64_t played = WalkRowsOfTracks(
      model, tracks,
      [&](const PatternRow& row) {
        const int64_t unit = music::OnsetAt(written.Grid, row.Line, row.Step);
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Sounds())
            struck[unit].insert(KitKey(voice, cell.Instrument, cell.Key));
      },
      written.Grid.Steps, &voice.Shares);
  VoiceNotes notes;
  notes.Track = voice.Track;
  notes.Lines = music::UnitAt(written.Grid, played);
  notes.KeyShift = 0;
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(units));
  const int64_t beat = std::max<int64_t>(
      1, units.LineNoteValue / std::max(1, units.TimeSignatureDenominator));
  std::map<int, int64_t> nextOfKey;  // walked backwards from the song's end
  int64_t nextStroke = notes.Lines;
  for (auto hit = struck.rbegin(); hit != struck.rend(); ++hit) {
    const int64_t at = hit->first;
    const auto [barStart, barEnd] = BarOf(unitsPerBar, written.BarCuts, at);
    const int64_t inBeat = (at - barStart) % beat;
    const int64_t bound = std::min({barEnd, at + beat - inBeat, notes.Lines});
    const int64_t room = std::min(bound, nextStroke) - at;
    for (const int key : hit->second) {
      const auto next = nextOfKey.find(key);
      const int64_t longest =
          std::min(bound, next == nextOfKey.end() ? bound : next->second) - at;
      // A hit delayed to the song's end sounds no more: no event of no
      // length.
      if (room > 0)
        notes.Notes.push_back({at, longest, key, PlainValueAt(inBeat, room)});
      nextOfKey[key] = at;
    }
    nextStroke = at;
  }
  std::reverse(notes.Notes.begin(), notes.Notes.end());
  std::sort(notes.Notes.begin(), notes.Notes.end(),
            [](const SongNote& a, const SongNote& b) {
              return a.Start != b.Start ? a.Start < b.Start : a.Pitch < b.Pitch;
            });
  return notes;
}

// Walks the rows of `tracks`, one staff's, as its player reads them: one
// track's as it plays, several as one track of all their note columns (a
// track's muted slot ending its own notes only), so that a key struck in
// two of them at once is one stroke, as in two columns of one track.
// A track it shares with a kit gives it the notes its share takes, a note
// it leaves to the kit ending the one before it in its note column.
int64_t WalkStaffRows(const ScoreModel& model, const std::vector<int>& tracks,
                      const PatternRowSink& sink, int32_t steps,
                      const TrackShares& shares) {
  if (tracks.size() == 1 && shares.empty())
    return WalkNoteColumnsOf(model, tracks.front(), sink, steps);
  return WalkNoteColumnsOfTracks(model, tracks, sink, steps, &shares);
}

// The notes a pitched readable staff with ties must sound, in the units of
// `grid`: each note from the step nearest its delay, as long as its note
// column sounds it, up to the column's next note or note-off, a muted slot
// or the song's end. Of one pitch begun at once and ending at once, one
// sounds.
std::vector<SongNote> ColumnNotes(const ScoreModel& model,
                                  const std::vector<int>& tracks,
                                  const TrackShares& shares,
                                  const music::LineGrid& grid) {
  std::vector<SongNote> notes;
  std::map<uint8_t, SongNote> sounding;  // by note column
  const auto end = [&](const SongNote& note, int64_t line) {
    SongNote played = note;
    played.Length = line - note.Start;
    if (played.Length > 0) notes.push_back(played);
  };
  const int64_t songEnd = WalkStaffRows(
      model, tracks,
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
      grid.Steps, shares);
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
std::vector<SongNote> RowNotes(const ScoreModel& model,
                               const std::vector<int>& tracks,
                               const TrackShares& shares,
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
  const int64_t songEnd = WalkStaffRows(
      model, tracks,
      [&](const PatternRow& row) {
        if (row.Silences && sounding.empty()) return;
        end(music::OnsetAt(grid, row.Line, row.Step));
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Sounds()) sounding.insert(cell.Key);
      },
      grid.Steps, shares);
  end(music::UnitAt(grid, songEnd));
  return notes;
}

// The moments a played song's score must reach at the song's time: each
// change of speed, and the end, where the score marks a tempo.
// `grid`: how the song's lines map onto the score's units.
std::vector<TimingPoint> SongTiming(const ScoreModel& model, bool tempoMarked,
                                    const ConversionSettings& settings,
                                    const music::LineGrid& grid) {
  const std::optional<Playback>& plays = model.Plays;
  if (!plays || !tempoMarked) return {};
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

// A readable score in MusicXML moves a voice whose written octaves would
// leave MusicXML's 0 to 9 as a whole, keeping its intervals: a voice that
// comes within a spelling's octave of either end (B# is written an octave
// below its key, Cb one above) is held to its intervals only.
bool MayMoveIntoMusicXmlOctaves(const VoiceNotes& voice) {
  if (voice.Notes.empty() || !voice.KeyShift) return false;
  const auto [lowest, highest] = std::minmax_element(
      voice.Notes.begin(), voice.Notes.end(),
      [](const SongNote& a, const SongNote& b) { return a.Pitch < b.Pitch; });
  const int lowKey = lowest->Pitch + *voice.KeyShift;
  const int highKey = highest->Pitch + *voice.KeyShift;
  // MIDI key 12 is C0, the first key of MusicXML's octave 0.
  return lowKey / 12 - 2 < music::kMusicXmlLowestOctave ||
         highKey / 12 > music::kMusicXmlHighestOctave;
}

// The notes a pitched voice of a readable score must sound: with ties as
// its note columns sound them, else each row's notes cut at the score's
// bars. `units`: the settings in the score's units.
VoiceNotes PitchedNotes(const ScoreModel& model, const WrittenVoice& voice,
                        const WrittenScore& written,
                        const ConversionSettings& units) {
  VoiceNotes notes;
  notes.Track = voice.Track;
  notes.KeyShift = 12 + 12 * voice.OctaveShift;
  notes.Staves = voice.Staves;
  notes.Lines = music::UnitAt(written.Grid,
                              model.Plays ? model.Plays->Lines : int64_t{0});
  // A staff of several tracks sounds the notes of them all, read as one
  // player reads them: without ties each row of any of them ends the
  // notes before it.
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  notes.Notes = units.TieNotes
                    ? ColumnNotes(model, tracks, voice.Shares, written.Grid)
                    : RowNotes(model, tracks, voice.Shares, written.Grid);
  if (units.TieNotes) return notes;
  const int64_t unitsPerBar = std::max(1, ComputeLinesPerBar(units));
  for (SongNote& note : notes.Notes) {
    const int64_t barEnd =
        BarOf(unitsPerBar, written.BarCuts, note.Start).second;
    note.Length = std::min(note.Length, barEnd - note.Start);
  }
  return notes;
}

// The tempo the score's MIDI must start at, in quarter notes a minute: the
// song's first line as long in the score's quarters as the song plays it.
std::optional<double> SongQuarterTempo(const ScoreModel& model,
                                       const WrittenScore& written) {
  if (!model.Plays || !written.TempoMarked) return std::nullopt;
  const double seconds = SecondsAt(*model.Plays, 1.0);
  if (seconds <= 0) return std::nullopt;
  const double quarters = static_cast<double>(music::UnitAt(written.Grid, 1)) *
                          4 / written.Grid.UnitValue;
  return 60 * quarters / seconds;
}

// How many times longer LilyPond's MIDI plays each note than written: the
// factor that makes every tempo of the song whole quarters a minute, each
// its lines a minute in the score's quarters.
int32_t SongMidiScale(const ScoreModel& model, const WrittenScore& written) {
  if (!model.Plays || !written.TempoMarked) return 1;
  std::vector<double> tempi;
  for (const TempoChange& change : model.Plays->Tempos)
    tempi.push_back(
        LinesPerMinute(change) *
        static_cast<double>(music::UnitsOf(written.Grid, change.Line, 1)) * 4 /
        written.Grid.UnitValue);
  return MidiTimeScale(tempi);
}

}  // namespace

// MuseScore plays MusicXML's octaves 0 to 9 within MIDI's keys: C0 (key
// 12) to G9 (key 127). A voice wider than that cannot sound whole.
std::vector<std::string> LeaveOutWideVoices(std::vector<VoiceNotes>& voices) {
  // MIDI's highest key less the key of C in the lowest octave.
  constexpr int kWidest = 127 - 12 * (music::kMusicXmlLowestOctave + 1);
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

VerifyResult PlayAndCompare(const std::string& scoreText,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const ScorePlay& player,
                            std::optional<std::chrono::seconds> timeLimit) {
  if (player.MusicXml)
    return VerifyMusicXml(scoreText, voices, settings, player.Program,
                          player.Ending, timeLimit);
  return VerifyScore(scoreText, voices, settings, player.Program, std::nullopt,
                     std::nullopt, timeLimit);
}

// A readable score sounds every voice at the song's own octave (moved by
// the octaves the user chose) and writes drums by name: pitched voices are
// held to their true keys, drum voices to the keys of their drums.
VerifyResult VerifyReadableScore(
    const ScoreModel& model, const WrittenScore& written,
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
