#include "plan/readable_plan.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "core/choices.h"
#include "core/text.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "music/drum_names.h"
#include "music/dynamic_phrases.h"
#include "music/dynamics.h"
#include "music/instruments.h"
#include "music/key_finding.h"
#include "music/kit_piece_names.h"
#include "plan/arranged_parts.h"
#include "plan/kit_pieces.h"
#include "plan/kit_staves.h"
#include "plan/part_instruments.h"
#include "plan/played_repeats.h"
#include "plan/played_timing.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

bool IsPowerOfTwoLineValue(int32_t value) {
  return std::find(kLineNoteValues.begin(), kLineNoteValues.end(), value) !=
         kLineNoteValues.end();
}

bool IsDenominator(int32_t value) {
  return std::find(kDenominators.begin(), kDenominators.end(), value) !=
         kDenominators.end();
}

constexpr size_t kShortNameLength = 5;

// Names this long stay whole on later systems too.
constexpr size_t kWholeShortName = 8;

std::string ShortName(const std::string& name, size_t length) {
  if (name.size() <= std::max(length + 1, kWholeShortName)) return name;
  return std::string(Trim(Utf8Prefix(name, length))) + ".";
}

// The words of `text` after its first `count`; empty when it has no more.
std::string_view WordsAfter(std::string_view text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const size_t blank = text.find(' ');
    if (blank == std::string_view::npos) return {};
    text = Trim(text.substr(blank + 1));
  }
  return text;
}

std::string_view FirstWord(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// Voices with the text their short name is made of: the name, or what is
// left of it once the words alike names share are left out.
using NamedVoices = std::vector<std::pair<ReadableVoice*, std::string>>;

// How many opening words all texts share, each text keeping one more.
size_t SharedWords(const NamedVoices& alike) {
  size_t shared = 0;
  const auto allShare = [&alike](size_t words) {
    const std::string_view first =
        FirstWord(WordsAfter(alike[0].second, words));
    return std::all_of(alike.begin(), alike.end(), [&](const auto& one) {
      return !WordsAfter(one.second, words + 1).empty() &&
             FirstWord(WordsAfter(one.second, words)) == first;
    });
  };
  while (allShare(shared)) ++shared;
  return shared;
}

// What tells `text` apart once its first `shared` words are left out.
// Brackets and signs open many names, but the letters tell them apart; a
// bracket whose opening is cut off closes nothing.
std::string Distinguishing(const std::string& text, size_t shared) {
  std::string rest(WordsAfter(text, shared));
  while (!rest.empty() &&
         std::string_view("([{-_:. ").find(rest[0]) != std::string_view::npos)
    rest.erase(0, 1);
  if (!rest.empty() &&
      std::string_view(")]}").find(rest.back()) != std::string_view::npos &&
      rest.find_first_of("([{") == std::string::npos)
    rest.pop_back();
  return rest.empty() ? text : rest;
}

// Short names of texts that no words tell apart: cut later, until the cuts
// differ, and numbered where they stay alike.
void CutApart(NamedVoices& group) {
  size_t longest = 0;
  for (const auto& one : group) longest = std::max(longest, one.second.size());
  size_t length = kShortNameLength;
  std::set<std::string> cuts;
  while (cuts.size() < group.size() && length < longest) {
    ++length;
    cuts.clear();
    for (const auto& one : group)
      cuts.insert(std::string(Utf8Prefix(one.second, length)));
  }
  std::map<std::string, int> seen;
  for (auto& one : group) {
    const std::string cut = ShortName(one.second, length);
    const auto count =
        std::count_if(group.begin(), group.end(), [&](const auto& other) {
          return ShortName(other.second, length) == cut;
        });
    one.first->ShortName =
        count > 1 ? cut + " " + std::to_string(++seen[cut]) : cut;
  }
}

// Gives each voice of `alike`, whose texts begin the same, a short name of
// what tells it apart: the words all share are left out, each rest is cut
// as a short name is, and texts that are all the same are numbered.
void TellApart(NamedVoices& alike) {
  if (alike.size() == 1) {
    alike[0].first->ShortName = ShortName(alike[0].second, kShortNameLength);
    return;
  }
  const bool same = std::all_of(
      alike.begin(), alike.end(),
      [&](const auto& one) { return one.second == alike[0].second; });
  if (same) {
    int number = 0;
    for (auto& [voice, text] : alike)
      voice->ShortName =
          ShortName(text, kShortNameLength) + " " + std::to_string(++number);
    return;
  }
  const size_t shared = SharedWords(alike);
  std::map<std::string, NamedVoices> byShort;
  for (auto& [voice, text] : alike) {
    std::string rest = Distinguishing(text, shared);
    byShort[ShortName(rest, kShortNameLength)].push_back({voice, rest});
  }
  for (auto& [shortName, group] : byShort) {
    // No word left out and none split off: words tell these apart no more.
    if (group.size() > 1 && shared == 0 && group.size() == alike.size())
      CutApart(group);
    else
      TellApart(group);
  }
}

// Short names that tell the staves apart on later systems.
void DistinctShortNames(std::vector<ReadableVoice>& voices) {
  std::map<std::string, NamedVoices> byShort;
  for (ReadableVoice& voice : voices)
    byShort[ShortName(voice.Name, kShortNameLength)].push_back(
        {&voice, voice.Name});
  for (auto& [shortName, alike] : byShort) TellApart(alike);
}

// What a walk of a voice's track finds. Nothing in it grows with the
// length of the song as played, but the levels a kit may need.
struct VoiceUse {
  std::map<std::string, int64_t> NotesOfInstrument;          // "0A" -> notes
  music::KeyCounts Keys;                                     // MIDI keys played
  std::map<std::string, std::set<int>> PitchesOfInstrument;  // song pitches
  music::PitchClassUse PitchClasses;
  int WidestBar = 0;              // semitones the keys of one bar span at most
  music::DynamicsState Dynamics;  // of each sounding row's loudest
  // Each sounding row's loudest, kept for a voice that may join a kit,
  // whose dynamics are planned over all of its tracks' rows.
  std::vector<music::NoteLevel> Levels;
  DelayUse Delays{};  // notes by their delay
};

// `linesPerBar`: the lines of a bar, whose span of keys is measured;
// `keepLevels`: whether the rows' levels are kept besides their dynamics.
VoiceUse UseOf(const ScoreModel& model, int track, int64_t linesPerBar,
               bool keepLevels) {
  VoiceUse use;
  int64_t line = 0, bar = -1;
  int low = 0, high = -1;
  WalkTrackCellsOf(
      model, track,
      [&](const NoteEvent& event) {
        const int64_t lines = event.Lines;
        const int64_t start = line;
        const int64_t atBar = line / std::max<int64_t>(1, linesPerBar);
        line += lines;
        if (atBar != bar) bar = atBar, low = 0, high = -1;
        std::optional<int32_t> loudest;
        for (const NoteColumnCell& cell : event.Cells) {
          if (!cell.Sounds()) continue;
          const int pitch = cell.Key;
          ++use.Keys[pitch + 12];
          low = high < low ? pitch : std::min(low, pitch);
          high = std::max(high, pitch);
          use.WidestBar = std::max(use.WidestBar, high - low);
          const auto pitchClass = static_cast<size_t>(pitch % 12);
          use.PitchClasses.Lines[pitchClass] += lines;
          ++use.PitchClasses.Heads[pitchClass];
          const std::string instrument = InstrumentText(cell.Instrument);
          ++use.NotesOfInstrument[instrument];
          use.PitchesOfInstrument[instrument].insert(pitch);
          loudest = std::max(loudest.value_or(0), music::VolumeOf(cell.Volume));
        }
        if (!loudest) return;
        music::AddNoteLevel(use.Dynamics, {start, *loudest});
        if (keepLevels) use.Levels.push_back({start, *loudest});
      },
      &use.Delays);
  return use;
}

// The steps a line of the score is split into for the delays of `uses`:
// halves, thirds or quarters of a line where the song's delays fall on
// them (see DelayStepsOf), so long as the finer unit is a value notation
// spells; the plan's grid is made finer to match.
void PlanDelaySteps(const std::vector<VoiceUse>& uses,
                    const ConversionSettings& settings, ReadableScore& plan) {
  DelayUse delays{};
  for (const VoiceUse& use : uses)
    for (size_t delay = 0; delay < delays.size(); ++delay)
      delays[delay] += use.Delays[delay];
  const music::LineGrid base = plan.Grid.value_or(music::LineGrid{});
  std::vector<int32_t> candidates;
  for (const int32_t steps : {2, 3, 4})
    if (music::WithSteps(base, settings.LineNoteValue, steps))
      candidates.push_back(steps);
  const int32_t steps = DelayStepsOf(delays, candidates);
  if (steps > 1)
    plan.Grid = music::WithSteps(base, settings.LineNoteValue, steps);
}

// The use of every voice, the levels kept of those `keepLevels` names.
// Each walk reads the whole song, so the voices are shared out between two
// threads. A failure is the first voice's that fails, as if they were
// walked in turn.
std::vector<VoiceUse> UsesOf(const ScoreModel& model, int64_t linesPerBar,
                             const std::vector<bool>& keepLevels) {
  std::vector<VoiceUse> uses(model.Voices.size());
  struct Failure {
    size_t Voice = 0;
    std::exception_ptr Error;
  };
  const auto walk = [&](size_t first, Failure& failure) {
    for (size_t voice = first; voice < uses.size(); voice += 2) {
      try {
        uses[voice] = UseOf(model, model.Voices[voice].Track, linesPerBar,
                            keepLevels[voice]);
      } catch (...) {
        failure = {voice, std::current_exception()};
        return;
      }
    }
  };
  Failure even, odd;
  {
    std::optional<std::jthread> second;
    if (uses.size() > 1) second.emplace([&walk, &odd] { walk(1, odd); });
    walk(0, even);
  }
  if (even.Error && (!odd.Error || even.Voice < odd.Voice))
    std::rethrow_exception(even.Error);
  if (odd.Error) std::rethrow_exception(odd.Error);
  return uses;
}

// What track `track`'s voice is named and plays, as its instrument is
// guessed from.
music::TrackNames TrackNamesOf(
    const SongData& song, const std::string& trackName,
    const std::map<std::string, int64_t>& notesOfInstrument) {
  music::TrackNames names;
  names.Name = trackName;
  for (const auto& [instrument, notes] : notesOfInstrument)
    names.Sounds.push_back({InstrumentNameOf(song, instrument), {}, notes});
  return names;
}

using StavesChoice =
    std::function<void(const music::KeyCounts&, int, const ArrangementPart*,
                       const music::Instrument*, ReadableVoice&)>;

// Puts the pitched voices of each part of `arrangement` with several tracks
// on the staff of its first: that voice plays them all, its clef or staves
// chosen for all their keys and its dynamics over all their notes; the
// others leave the plan. `voices` stand as `uses` do, one for each.
void MergeArrangedTracks(const Arrangement& arrangement,
                         const std::vector<VoiceUse>& uses,
                         const StavesChoice& chooseStaves, bool plays,
                         std::vector<ReadableVoice>& voices) {
  std::vector<bool> merged(voices.size(), false);
  for (const ArrangementPart& part : arrangement.Parts) {
    if (part.Tracks.size() < 2) continue;
    std::vector<size_t> members;
    for (const int32_t track : part.Tracks)
      for (size_t at = 0; at < voices.size(); ++at)
        if (voices[at].Track == track && !voices[at].Drums &&
            voices[at].LowestKey <= voices[at].HighestKey)
          members.push_back(at);
    if (members.size() < 2) continue;
    ReadableVoice& head = voices[members.front()];
    music::KeyCounts keys = uses[members.front()].Keys;
    int widestBar = uses[members.front()].WidestBar;
    std::vector<music::NoteLevel> levels = uses[members.front()].Levels;
    for (size_t m = 1; m < members.size(); ++m) {
      const size_t at = members[m];
      head.KitTracks.push_back(voices[at].Track);
      head.LowestKey = std::min(head.LowestKey, voices[at].LowestKey);
      head.HighestKey = std::max(head.HighestKey, voices[at].HighestKey);
      for (const auto& [key, count] : uses[at].Keys) keys[key] += count;
      widestBar = std::max(widestBar, uses[at].WidestBar);
      levels.insert(levels.end(), uses[at].Levels.begin(),
                    uses[at].Levels.end());
      merged[at] = true;
    }
    chooseStaves(keys, widestBar, &part, music::FindInstrument(head.Instrument),
                 head);
    if (plays) {
      std::stable_sort(
          levels.begin(), levels.end(),
          [](const music::NoteLevel& a, const music::NoteLevel& b) {
            return a.Line < b.Line;
          });
      head.Dynamics = music::PlanDynamics(levels);
    }
  }
  std::vector<ReadableVoice> kept;
  for (size_t at = 0; at < voices.size(); ++at)
    if (!merged[at]) kept.push_back(std::move(voices[at]));
  voices = std::move(kept);
}

}  // namespace

std::vector<std::string> ApplySongMeter(const SongData& song,
                                        const ReadableRequest& request,
                                        ConversionSettings& settings) {
  std::vector<std::string> notes;
  const ConversionSettings before = settings;
  if (!request.UserMeter && song.SignatureNumerator &&
      song.SignatureDenominator) {
    if (*song.SignatureNumerator >= kMinNumerator &&
        *song.SignatureNumerator <= kMaxNumerator &&
        IsDenominator(*song.SignatureDenominator)) {
      settings.TimeSignatureNumerator = *song.SignatureNumerator;
      settings.TimeSignatureDenominator = *song.SignatureDenominator;
    } else {
      notes.push_back("the song's time signature " +
                      std::to_string(*song.SignatureNumerator) + "/" +
                      std::to_string(*song.SignatureDenominator) +
                      " cannot be written; kept " +
                      std::to_string(settings.TimeSignatureNumerator) + "/" +
                      std::to_string(settings.TimeSignatureDenominator));
    }
  }
  if (!request.UserLineValue && song.LinesPerBeat) {
    // A beat is one note of the signature's denominator.
    const int64_t value =
        int64_t{*song.LinesPerBeat} * settings.TimeSignatureDenominator;
    if (value > 0 && value <= 128 &&
        IsPowerOfTwoLineValue(static_cast<int32_t>(value))) {
      settings.LineNoteValue = static_cast<int32_t>(value);
    } else {
      notes.push_back("the song's " + std::to_string(*song.LinesPerBeat) +
                      " lines per beat give no note value from 1/2 to "
                      "1/128; kept one line as 1/" +
                      std::to_string(settings.LineNoteValue));
    }
  }
  if (!LinesPerBarProblem(settings).empty()) {
    settings = before;
    notes.push_back(
        "the song's meter gives no whole line per bar; kept the "
        "chosen one");
  }
  return notes;
}

std::optional<int32_t> SongTempo(const SongData& song,
                                 std::vector<std::string>& notes) {
  if (!song.BeatsPerMinute) return std::nullopt;
  const double tempo = *song.BeatsPerMinute;
  // Written so that NaN fails it too.
  if (tempo >= kMinSongTempo && tempo <= kMaxSongTempo)
    return static_cast<int32_t>(std::lround(tempo));
  notes.push_back("the song's tempo " + std::string(song.BeatsPerMinuteText) +
                  " is outside the 32 to 999 beats a minute Renoise plays;"
                  " written as " +
                  std::to_string(kDefaultSongTempo));
  return kDefaultSongTempo;
}

// A voice that spans this many semitones or more goes on two staves.
constexpr int kWidestOneStaff = 36;  // three octaves
// So does one whose notes span more than this within a bar: more than one
// staff shows within two ledger lines (A3 to C6 in the treble clef), so
// that no clef or octave bracket holds the bar.
constexpr int kWidestBar = 30;

// Puts a voice of kWidestOneStaff or more, or with a bar wider than
// kWidestBar, on two staves, as a piano part: split at middle C when the
// voice crosses it, else at the C nearest its middle, each staff in the
// clef that suits its notes. `keys` are the voice's as written; false when
// it fits one staff, unless `always`.
bool SplitWideVoice(const music::KeyCounts& keys, int widestBar,
                    ReadableVoice& voice, bool always = false) {
  if (keys.empty()) return false;
  const int lowest = keys.begin()->first, highest = keys.rbegin()->first;
  if (!always && highest - lowest < kWidestOneStaff && widestBar <= kWidestBar)
    return false;
  constexpr int kMiddleC = 60;
  const int split = lowest < kMiddleC && highest >= kMiddleC
                        ? kMiddleC
                        : (lowest + highest + 12) / 24 * 12;
  music::KeyCounts upper, lower;
  for (const auto& [key, count] : keys)
    (key >= split ? upper : lower)[key] = count;
  voice.Clef = music::ClefForKeys(upper);
  voice.LowerClef = music::ClefForKeys(lower);
  voice.SplitKey = split - 12 * voice.OctaveOffset - voice.Transposition;
  return true;
}

namespace {

// Whether track `track` can end on a drum staff, told before its walk: by
// the choices, its name, or an instrument of the song named for drums. A
// superset of the drum voices PlanReadableScore finds.
bool MayBeDrums(const SongData& song, const ReadableRequest& request,
                int track) {
  if (request.ForceDrums.count(track)) return true;
  if (request.NoDrums.count(track)) return false;
  const auto slot = static_cast<size_t>(track - 1);
  const std::string name =
      slot < song.TrackNames.size() ? song.TrackNames[slot] : std::string();
  if (SaysDrums(name) || SaysDrums("Track " + std::to_string(track)) ||
      music::KitPieceOfName(name).Drum)
    return true;
  for (size_t instrument = 0; instrument < song.InstrumentNames.size();
       ++instrument)
    if (SoundsAsDrum(song, InstrumentText(static_cast<int16_t>(instrument))))
      return true;
  return false;
}

}  // namespace

void NameReadableVoices(std::vector<ReadableVoice>& voices) {
  std::vector<std::pair<std::string, std::string>> chosen;
  for (const ReadableVoice& voice : voices)
    chosen.push_back({voice.Name, voice.ShortName});
  NameVoices(voices);
  for (size_t at = 0; at < voices.size(); ++at)
    if (voices[at].NameChosen) voices[at].Name = chosen[at].first;
  DistinctShortNames(voices);
  for (size_t at = 0; at < voices.size(); ++at)
    if (voices[at].ShortNameChosen) voices[at].ShortName = chosen[at].second;
}

ReadableScore PlanReadableScore(const SongData& song, const ScoreModel& model,
                                const ConversionSettings& settings,
                                const TrackSettings& tracks,
                                const ReadableRequest& request,
                                std::vector<std::string>& notes,
                                const Arrangement* arrangement) {
  const int64_t linesPerBar = ComputeLinesPerBar(settings);
  // Marks are shaped by the bars of the song's lines.
  const music::PhraseLines phrase{
      linesPerBar,
      std::max<int64_t>(1, linesPerBar / settings.TimeSignatureNumerator)};
  // The clef, or the two staves, of a voice that plays `keys` (song keys):
  // the user's clef, else the arrangement's, else the instrument's own or
  // the one the notes want.
  const auto chooseStaves = [&](const music::KeyCounts& songKeys, int widestBar,
                                const ArrangementPart* arranged,
                                const music::Instrument* plays,
                                ReadableVoice& voice) {
    music::KeyCounts keys;
    for (const auto& [key, count] : songKeys)
      keys[key + 12 * voice.OctaveOffset + voice.Transposition] = count;
    voice.SplitKey = 0;
    voice.LowerClef.clear();
    // 0: the staves the notes ask for.
    const int32_t staves =
        arranged && !voice.Drums ? arranged->Staves.value_or(0) : 0;
    // A clef the user or the arrangement chose holds throughout.
    voice.FixedClef =
        request.UserClefs.count(voice.Track) > 0 ||
        (arranged && arranged->Clef && !voice.Drums && staves != 2);
    if (request.UserClefs.count(voice.Track))
      voice.Clef = ClefName(tracks[voice.Track].Clef);
    else if (arranged && arranged->Clef && !voice.Drums && staves != 2)
      voice.Clef = *arranged->Clef;
    else if (plays != nullptr && KeepsOwnClef(*plays) && staves != 2)
      voice.Clef = music::NameOfClef(plays->UpperClef);
    else if (voice.Drums || staves == 1 ||
             !SplitWideVoice(keys, widestBar, voice, staves == 2))
      voice.Clef = music::ClefForKeys(keys);
  };
  ReadableScore score;
  score.Title = Trim(song.Name).empty() || song.Name == "Untitled"
                    ? request.FileTitle
                    : std::string(Trim(song.Name));
  std::string_view artist = Trim(song.Artist);
  if (artist.size() > 3 && EqualsIgnoreCase(artist.substr(0, 3), "by "))
    artist = Trim(artist.substr(3));
  if (artist != "Somebody") score.Composer = std::string(artist);
  score.BeatsPerMinute = SongTempo(song, notes);
  if (model.Plays)
    PlanPlayedTiming(*model.Plays, model.Index, settings,
                     !request.UserLineValue, score);
  music::PitchClassUse pitched;
  std::vector<bool> mayBeDrums;
  // The levels of a voice that may join a kit or another part's staff are
  // kept, for the dynamics of the staff it ends on.
  for (const VoiceModel& voice : model.Voices) {
    const ArrangementPart* part = ArrangedPartOf(arrangement, voice.Track);
    mayBeDrums.push_back(model.Plays &&
                         (MayBeDrums(song, request, voice.Track) ||
                          (part != nullptr && part->Tracks.size() > 1)));
  }
  std::vector<VoiceUse> uses = UsesOf(model, linesPerBar, mayBeDrums);
  for (size_t at = 0; at < model.Voices.size(); ++at) {
    const int track = model.Voices[at].Track;
    VoiceUse& use = uses[at];
    ReadableVoice voice;
    voice.Track = track;
    const auto slot = static_cast<size_t>(track - 1);
    std::string name =
        slot < song.TrackNames.size() ? song.TrackNames[slot] : std::string();
    // The instrument most of the notes use.
    std::string mostUsed;
    int64_t most = 0, drumNotes = 0, allNotes = 0;
    for (const auto& [instrument, notes] : use.NotesOfInstrument) {
      if (notes > most) mostUsed = instrument, most = notes;
      allNotes += notes;
      if (SoundsAsDrum(song, instrument)) drumNotes += notes;
    }
    voice.NameSources = {name, InstrumentNameOf(song, mostUsed)};
    if ((name.empty() || IsDefaultTrackName(name)) && !mostUsed.empty() &&
        !InstrumentNameOf(song, mostUsed).empty())
      name = InstrumentNameOf(song, mostUsed);
    if (name.empty()) name = "Track " + std::to_string(track);
    voice.Name = name;
    const ArrangementPart* arranged = ArrangedPartOf(arrangement, track);
    const music::Instrument* chosen =
        arranged && arranged->Instrument
            ? music::FindInstrument(*arranged->Instrument)
            : nullptr;
    voice.Drums = request.ForceDrums.count(track) ||
                  (!request.NoDrums.count(track) &&
                   (chosen != nullptr ? music::IsKit(*chosen)
                                      : music::KitPieceOfName(name).Drum ||
                                            2 * drumNotes > allNotes));
    if (request.UserOctaves.count(track))
      voice.OctaveOffset = tracks[track].OctaveShift - 1;
    else if (arranged && arranged->Octave)
      voice.OctaveOffset = *arranged->Octave;
    if (!use.Keys.empty()) {
      voice.LowestKey = use.Keys.begin()->first;
      voice.HighestKey = use.Keys.rbegin()->first;
    }
    const music::Instrument* plays = nullptr;
    if (!voice.Drums) {
      plays = chosen != nullptr && !music::IsKit(*chosen)
                  ? chosen
                  : &PitchedInstrumentOf(TrackNamesOf(
                        song, voice.NameSources[0], use.NotesOfInstrument));
      PlayOn(*plays, request.TransposedScore, voice);
    }
    chooseStaves(use.Keys, use.WidestBar, arranged, plays, voice);
    if (voice.Drums) {
      PlanKitPieces(song, name, use.PitchesOfInstrument, voice);
      // A kit's dynamics are planned once its tracks are known.
      if (model.Plays) voice.Levels = std::move(use.Levels);
    } else {
      for (size_t pc = 0; pc < 12; ++pc) {
        pitched.Lines[pc] += use.PitchClasses.Lines[pc];
        pitched.Heads[pc] += use.PitchClasses.Heads[pc];
      }
      // Dynamics follow the song as it plays; a song read as written keeps
      // one loudness.
      if (model.Plays) {
        voice.Dynamics = music::FinishDynamics(use.Dynamics);
        music::ShapePhrases(voice.Dynamics, phrase);
      }
    }
    score.Voices.push_back(std::move(voice));
  }
  if (arrangement != nullptr)
    MergeArrangedTracks(*arrangement, uses, chooseStaves,
                        model.Plays.has_value(), score.Voices);
  for (VoiceUse& use : uses) use.Levels = {};
  // A track that plays no note gets no staff, unless no track plays one:
  // a score keeps a staff.
  const auto silent = [](const ReadableVoice& voice) {
    return voice.LowestKey > voice.HighestKey;
  };
  if (!std::all_of(score.Voices.begin(), score.Voices.end(), silent))
    std::erase_if(score.Voices, silent);
  ShareKitStaves(score.Voices);
  if (arrangement != nullptr) ArrangeVoices(*arrangement, score);
  for (ReadableVoice& voice : score.Voices) {
    if (!voice.Drums) continue;
    PlaceUnknownDrums(voice);
    voice.Dynamics = music::PlanDynamics(voice.Levels);
    music::ShapePhrases(voice.Dynamics, phrase);
    voice.Levels = {};
  }
  NameReadableVoices(score.Voices);
  if (model.Plays) PlanDelaySteps(uses, settings, score);
  score.Repeats = PlanRepeats(model, settings, score);
  if (!request.UserKey) score.Key = music::FindKey(pitched);
  score.SpellByKey = !request.UserAccidentals;
  return score;
}

}  // namespace morvel
