#include "song/playback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "core/text.h"

namespace morvel {
namespace {

// Renoise's defaults, for a song whose header leaves them out (its tempo's
// beside the tempos it plays, in song_data.h).
constexpr int32_t kDefaultLinesPerBeat = 4;
constexpr int32_t kMostLinesPerBeat = 256;
// Renoise's ticks per line: 1 to 16, 12 unless the song says otherwise.
constexpr int32_t kDefaultTicksPerLine = 12;
constexpr int32_t kMostTicksPerLine = 16;
// The speed model counts 24 ticks to a beat.
constexpr double kTicksPerBeat = 24;
// The first playback engine that times a line by lines per beat, and the
// newest document version of Renoise 1.x, whose songs have no lines per
// beat and play by speed.
constexpr int32_t kLinesPerBeatEngine = 4;
constexpr int32_t kNewestSpeedDocument = 10;

// How far an effect column's parts are looked for around its number, in
// bytes, and how many marked lines back its row's start.
constexpr size_t kColumnReach = 512;
constexpr int kRowReach = 64;

enum class CommandKind { Tempo, LinesPerBeat, TicksPerLine, Delay, Break };

struct Command {
  int64_t Line = 0;  // within its pattern
  CommandKind Kind = CommandKind::Tempo;
  int32_t Value = 0;
};

// The effect command a "<Number>" names, in the song's generation of codes.
// Letters (Renoise 2.7 on), numbers before:
//   ZTxx / F0xx  tempo; 00 stops the song after its line
//   ZLxx / F1xx  lines per beat (ticks per line in the speed model); 00
//                stops the song after its line
//   ZKxx / F2xx  ticks per line
//   ZDxx / FDxx  pattern delay: the line lasts xx lines more
//   ZBxx / FBxx  break to line xx of the next entry
std::optional<CommandKind> KindOf(std::string_view code, CommandCodes codes) {
  const bool letters = codes == CommandCodes::Letters;
  if (code == (letters ? "ZT" : "F0")) return CommandKind::Tempo;
  if (code == (letters ? "ZL" : "F1")) return CommandKind::LinesPerBeat;
  if (code == (letters ? "ZK" : "F2")) return CommandKind::TicksPerLine;
  if (code == (letters ? "ZD" : "FD")) return CommandKind::Delay;
  if (code == (letters ? "ZB" : "FB")) return CommandKind::Break;
  return std::nullopt;
}

// Whether `command` stops the song: a tempo or lines per beat of 00.
bool Stops(const Command& command) {
  return command.Value == 0 && (command.Kind == CommandKind::Tempo ||
                                command.Kind == CommandKind::LinesPerBeat);
}

std::optional<int32_t> HexByte(std::string_view text) {
  return text.size() == 2 ? ParseHexNumber(text) : std::nullopt;
}

// The first `text` in `bytes` from `from` on; npos when there is none.
// memmem, not string_view::find: that stops at every '<' of the document.
size_t Find(std::string_view bytes, std::string_view text, size_t from) {
  if (from >= bytes.size()) return std::string_view::npos;
  const void* found = memmem(bytes.data() + from, bytes.size() - from,
                             text.data(), text.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<size_t>(
                                static_cast<const char*>(found) - bytes.data());
}

// The text of "<tag>..</tag>" on a trimmed line, or nothing.
std::optional<std::string_view> Element(std::string_view line,
                                        std::string_view open,
                                        std::string_view close) {
  if (!line.starts_with(open) || !line.ends_with(close) ||
      line.size() < open.size() + close.size())
    return std::nullopt;
  return line.substr(open.size(), line.size() - open.size() - close.size());
}

// The "<Value>" of the effect column whose "<Number>" starts at `at`: the
// column holds both, in either order ("<EffectColumn>" to its end).
std::optional<int32_t> ColumnValue(std::string_view bytes, size_t at) {
  constexpr std::string_view kOpen = "<EffectColumn>";
  constexpr std::string_view kClose = "</EffectColumn>";
  // A column is a few short lines: the search stays near the number, so
  // that a document of numbers outside columns costs no square time.
  const size_t from = at > kColumnReach ? at - kColumnReach : 0;
  const size_t before = bytes.substr(from, at - from).rfind(kOpen);
  const size_t open = before == std::string_view::npos ? before : from + before;
  const size_t within = bytes.substr(at, kColumnReach).find(kClose);
  const size_t close = within == std::string_view::npos ? within : at + within;
  // Another column's end between them: this number is no column's.
  if (open == std::string_view::npos || close == std::string_view::npos ||
      bytes.substr(open, at - open).find(kClose) != std::string_view::npos)
    return std::nullopt;
  const std::string_view column = bytes.substr(open, close - open);
  constexpr std::string_view kValue = "<Value>";
  const size_t value = column.find(kValue);
  if (value == std::string_view::npos) return std::nullopt;
  const size_t end = column.find("</Value>", value);
  if (end == std::string_view::npos) return std::nullopt;
  return HexByte(
      Trim(column.substr(value + kValue.size(), end - value - kValue.size())));
}

// The row (as its "<Line index" marked line) that holds byte `at`; none
// when the byte lies outside every row.
const MarkedLine* RowAround(const SongLines& lines, size_t at) {
  const std::vector<MarkedLine>& marked = lines.Marked();
  auto after = std::upper_bound(marked.begin(), marked.end(), at,
                                [](size_t offset, const MarkedLine& line) {
                                  return offset < line.Start;
                                });
  // A row holds a note line per note column, a dozen at most in Renoise.
  for (int looked = 0; after != marked.begin() && looked < kRowReach;
       ++looked) {
    const MarkedLine& line = *--after;
    if ((line.Marks & kRowMark) != 0) return &line;
    if ((line.Marks & (kRowEndMark | kStructureMarks)) != 0) return nullptr;
  }
  return nullptr;
}

size_t MarkedStart(const SongLines& lines, uint16_t mark, size_t otherwise) {
  for (const MarkedLine& line : lines.Marked())
    if ((line.Marks & mark) != 0) return line.Start;
  return otherwise;
}

// The speed and break commands of every pattern, by pattern, each list in
// line order and, within a line, in the order of the tracks.
std::map<int32_t, std::vector<Command>> ReadCommands(const SongLines& lines,
                                                     const SongIndex& index,
                                                     CommandCodes codes) {
  std::map<int32_t, std::vector<Command>> commands;
  const std::string_view bytes = lines.Bytes();
  const size_t poolEnd = MarkedStart(lines, kPatternSequenceMark, bytes.size());
  constexpr std::string_view kNumber = "<Number>";
  for (size_t at = MarkedStart(lines, kPatternPoolMark, bytes.size());
       (at = Find(bytes, kNumber, at)) < poolEnd; at += kNumber.size()) {
    const std::optional<CommandKind> kind =
        KindOf(bytes.substr(at + kNumber.size(), 2), codes);
    if (!kind || bytes.substr(at + kNumber.size() + 2, 2) != "</") continue;
    const std::optional<int32_t> value = ColumnValue(bytes, at);
    const MarkedLine* row = RowAround(lines, at);
    if (!value || row == nullptr) continue;
    const std::vector<int32_t>& starts = index.PatternStartLines;
    const auto pattern =
        std::upper_bound(starts.begin(), starts.end(), row->Line);
    if (pattern == starts.begin()) continue;
    const auto number = static_cast<int32_t>(pattern - starts.begin() - 1);
    const int64_t line = RowLineIndex(Trim(lines.Text(*row)), row->Line);
    commands[number].push_back({line, *kind, *value});
  }
  for (auto& [pattern, list] : commands)
    std::stable_sort(
        list.begin(), list.end(),
        [](const Command& a, const Command& b) { return a.Line < b.Line; });
  return commands;
}

// What one sequence entry says beyond its pattern, while it is read.
struct SlotReading {
  std::vector<int> Muted;
  bool SectionStart = false;
  std::string_view SectionName;  // as written, entities not yet decoded
};

// The index in `playback`'s sets of the tracks `slot` silences: its own,
// then those not active in the song.
int32_t MutedSetOf(const SlotReading& slot, const std::vector<int>& inactive,
                   Playback& playback,
                   std::map<std::vector<int>, int32_t>& known) {
  if (slot.Muted.empty()) return 0;
  std::vector<int> tracks = slot.Muted;
  tracks.insert(tracks.end(), inactive.begin(), inactive.end());
  const auto [found, added] = known.try_emplace(
      std::move(tracks), static_cast<int32_t>(playback.MutedSets.size()));
  if (added) playback.MutedSets.push_back(found->first);
  return found->second;
}

// What each sequence entry says beyond its pattern, read into `playback`'s
// entries, one per "<SequenceEntry>": the tracks it mutes, as
// "<MutedTrack>" counts them (from 0, over every track of the song),
// turned into sequencer tracks; and "<IsSectionStart>true</IsSectionStart>"
// with its "<SectionName>", where the entry begins a section. Renoise names
// the section of every entry, one that starts none too.
void ReadSequenceSlots(const SongLines& lines, const SongData& song,
                       const std::vector<int>& inactive, Playback& playback) {
  const std::string_view bytes = lines.Bytes();
  std::map<std::vector<int>, int32_t> known;
  std::optional<SlotReading> slot;
  const auto finish = [&] {
    if (!slot) return;
    PlayedEntry& entry = playback.Entries.emplace_back();
    entry.Muted = MutedSetOf(*slot, inactive, playback, known);
    if (slot->SectionStart) {
      entry.Section = static_cast<int32_t>(playback.SectionNames.size());
      playback.SectionNames.push_back(DecodeXmlText(slot->SectionName));
    }
  };
  LineWalk walk(bytes, MarkedStart(lines, kPatternSequenceMark, bytes.size()));
  for (std::string_view untrimmed; walk.Next(untrimmed);) {
    const std::string_view line = Trim(untrimmed);
    if (line == "</PatternSequence>") break;
    if (line == "<SequenceEntry>") {
      finish();
      slot.emplace();
    }
    if (!slot) continue;
    if (line == "<IsSectionStart>true</IsSectionStart>")
      slot->SectionStart = true;
    if (const auto name = Element(line, "<SectionName>", "</SectionName>"))
      slot->SectionName = *name;
    const auto muted = Element(line, "<MutedTrack>", "</MutedTrack>");
    int32_t number = 0;
    if (!muted || !ParsePlainInteger(*muted, number) || number < 0) continue;
    // A song without a track list counts its sequencer tracks alone.
    const int track =
        song.TrackSlots.empty()
            ? number + 1
            : (static_cast<size_t>(number) < song.TrackSlots.size()
                   ? song.TrackSlots[static_cast<size_t>(number)]
                   : 0);
    if (track > 0) slot->Muted.push_back(track);
  }
  finish();
}

bool SameSpeed(TempoChange a, const TempoChange& b) {
  a.Line = b.Line;
  return a == b;
}

// Sets what `command` changes in `next`; false when it changes nothing
// (a value Renoise does not play, ticks per line where they do not time
// a line).
bool Apply(const Command& command, TempoChange& next) {
  switch (command.Kind) {
    case CommandKind::Tempo:
      // A command of two hex digits asks for up to 255 beats a minute.
      if (command.Value < kLowestSongTempo) return false;
      next.BeatsPerMinute = command.Value;
      return true;
    case CommandKind::LinesPerBeat:
      if (command.Value < 1) return false;
      // The speed model knows no lines per beat: its command sets the
      // ticks per line.
      if (next.Model == TimingModel::LinesPerBeat) {
        next.LinesPerBeat = command.Value;
        return true;
      }
      [[fallthrough]];
    case CommandKind::TicksPerLine:
      if (next.Model != TimingModel::Speed || command.Value < 1 ||
          command.Value > kMostTicksPerLine)
        return false;
      next.TicksPerLine = command.Value;
      return true;
    case CommandKind::Delay:
      if (command.Value < 1) return false;
      next.HeldLines = std::max(next.HeldLines, command.Value);
      return true;
    case CommandKind::Break:
      return false;
  }
  return false;
}

// A held line lasts its own line only: the speed before it comes back on
// the next, when that is no later than line `upTo`.
void LetGo(Playback& playback, int64_t upTo) {
  std::vector<TempoChange>& tempos = playback.Tempos;
  if (tempos.back().HeldLines == 0 || tempos.back().Line + 1 > upTo) return;
  TempoChange next = tempos.back();
  ++next.Line;
  next.HeldLines = 0;
  tempos.push_back(next);
}

void ChangeSpeed(Playback& playback, int64_t line, const Command& command) {
  LetGo(playback, line);
  std::vector<TempoChange>& tempos = playback.Tempos;
  TempoChange next = tempos.back();
  if (next.Line != line) next.HeldLines = 0;
  next.Line = line;
  if (!Apply(command, next)) return;
  // Several commands on one line make one change, and one that gives the
  // speed back that was in force before it makes none.
  if (tempos.back().Line == line) {
    tempos.back() = next;
    if (tempos.size() > 1 && SameSpeed(tempos[tempos.size() - 2], next))
      tempos.pop_back();
  } else if (!SameSpeed(tempos.back(), next)) {
    tempos.push_back(next);
  }
}

// The columns each track switches off, as OffColumns keeps them.
std::vector<std::vector<bool>> OffColumnsOfSong(const SongData& song) {
  std::vector<std::vector<bool>> off(song.NoteColumnsActive.size());
  for (size_t track = 0; track < off.size(); ++track) {
    const std::vector<bool>& active = song.NoteColumnsActive[track];
    if (std::find(active.begin(), active.end(), false) == active.end())
      continue;
    for (const bool on : active) off[track].push_back(!on);
  }
  while (!off.empty() && off.back().empty()) off.pop_back();
  return off;
}

}  // namespace

CommandCodes CodesOfVersion(int32_t documentVersion) {
  return documentVersion >= 31 ? CommandCodes::Letters : CommandCodes::Numbers;
}

TimingModel TimingModelOf(const SongData& song) {
  // The playback engine decides, not the document's age: Renoise keeps an
  // old song's engine when it saves the song again (a document of version
  // 54 may play by speed). A document without an engine is one of the
  // fourth engine's when it has lines per beat; Renoise 1.x wrote neither
  // and played by speed.
  if (song.PlaybackEngineVersion)
    return *song.PlaybackEngineVersion < kLinesPerBeatEngine
               ? TimingModel::Speed
               : TimingModel::LinesPerBeat;
  if (!song.LinesPerBeat && song.DocumentVersion &&
      *song.DocumentVersion <= kNewestSpeedDocument)
    return TimingModel::Speed;
  return TimingModel::LinesPerBeat;
}

double LinesPerMinute(const TempoChange& tempo) {
  const double lines =
      tempo.Model == TimingModel::Speed
          ? tempo.BeatsPerMinute * kTicksPerBeat / tempo.TicksPerLine
          : tempo.BeatsPerMinute * tempo.LinesPerBeat;
  return lines / (1 + tempo.HeldLines);
}

const std::vector<int>& MutedTracksOf(const Playback& playback,
                                      const PlayedEntry& entry) {
  return playback.MutedSets.at(static_cast<size_t>(entry.Muted));
}

bool IsMuted(const Playback& playback, const PlayedEntry& entry, int track) {
  const std::vector<int>& muted = MutedTracksOf(playback, entry);
  return std::find(muted.begin(), muted.end(), track) != muted.end();
}

std::string_view SectionNameOf(const Playback& playback,
                               const PlayedEntry& entry) {
  return StartsSection(entry) ? std::string_view(playback.SectionNames.at(
                                    static_cast<size_t>(entry.Section)))
                              : std::string_view();
}

Playback ReadPlayback(const SongLines& lines, const SongIndex& index,
                      const SongData& song) {
  Playback playback;
  TempoChange start;
  // A header speed Renoise cannot play is played at its default, as the
  // readable plan writes it.
  start.BeatsPerMinute =
      song.BeatsPerMinute && IsPlayedTempo(*song.BeatsPerMinute)
          ? *song.BeatsPerMinute
          : kDefaultSongTempo;
  start.LinesPerBeat = song.LinesPerBeat && *song.LinesPerBeat >= 1 &&
                               *song.LinesPerBeat <= kMostLinesPerBeat
                           ? *song.LinesPerBeat
                           : kDefaultLinesPerBeat;
  start.TicksPerLine = song.TicksPerLine && *song.TicksPerLine >= 1 &&
                               *song.TicksPerLine <= kMostTicksPerLine
                           ? *song.TicksPerLine
                           : kDefaultTicksPerLine;
  start.Model = TimingModelOf(song);
  playback.Tempos.push_back(start);
  playback.OffColumns = OffColumnsOfSong(song);
  playback.Codes = CodesOfVersion(song.DocumentVersion.value_or(63));
  const std::map<int32_t, std::vector<Command>> commands =
      ReadCommands(lines, index, playback.Codes);
  std::vector<int> inactive;
  for (size_t track = 0; track < song.TrackActive.size(); ++track)
    if (!song.TrackActive[track])
      inactive.push_back(static_cast<int>(track) + 1);
  playback.MutedSets.front() = inactive;
  const size_t entries = index.SequencePatterns.size();
  playback.Entries.reserve(entries);
  ReadSequenceSlots(lines, song, inactive, playback);
  // One entry per entry of the sequence, whatever the slots said.
  playback.Entries.resize(entries);
  int64_t first = 0;
  bool stopped = false;
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = PatternOfEntry(index, entry);
    PlayedEntry& plays = playback.Entries[entry];
    const int64_t length = std::max<int64_t>(0, played.LineCount);
    // A break to a line the next pattern does not have starts it at its top.
    plays.FirstLine = first < length ? first : 0;
    plays.EndLine = stopped ? plays.FirstLine : length;
    first = 0;
    bool broken = false;
    const auto found = commands.find(played.Pattern);
    if (found != commands.end())
      for (const Command& command : found->second) {
        if (command.Line < plays.FirstLine) continue;
        if (command.Line >= plays.EndLine) break;
        if (Stops(command)) {
          // The stop's line still plays, and nothing after it.
          plays.EndLine = command.Line + 1;
          stopped = true;
          continue;
        }
        if (command.Kind == CommandKind::Break) {
          // The break's line still plays; of two on it, the first wins.
          if (!broken) {
            plays.EndLine = command.Line + 1;
            first = command.Value;
            broken = true;
          }
          continue;
        }
        ChangeSpeed(playback, playback.Lines + command.Line - plays.FirstLine,
                    command);
      }
    playback.Lines += plays.EndLine - plays.FirstLine;
  }
  LetGo(playback, playback.Lines - 1);
  return playback;
}

const std::vector<bool>* OffColumnsOf(const Playback* playback, int track) {
  if (playback == nullptr || track < 1 ||
      static_cast<size_t>(track) > playback->OffColumns.size())
    return nullptr;
  const std::vector<bool>& off =
      playback->OffColumns[static_cast<size_t>(track) - 1];
  return off.empty() ? nullptr : &off;
}

double SecondsAt(const Playback& playback, double line) {
  double seconds = 0;
  for (size_t i = 0; i < playback.Tempos.size(); ++i) {
    const TempoChange& tempo = playback.Tempos[i];
    if (line <= static_cast<double>(tempo.Line)) break;
    const double until =
        i + 1 < playback.Tempos.size()
            ? std::min(line, static_cast<double>(playback.Tempos[i + 1].Line))
            : line;
    seconds += (until - static_cast<double>(tempo.Line)) * 60.0 /
               LinesPerMinute(tempo);
  }
  return seconds;
}

}  // namespace morvel
