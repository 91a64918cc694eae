#include "plan/played_repeats.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "music/bar_grid.h"
#include "song/note_cell.h"
#include "song/playback.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {
namespace {

using music::RepeatSpan;

// Whether any of `lines` (in order) lies in `from` < line < `to`.
bool AnyWithin(const std::vector<int64_t>& lines, int64_t from, int64_t to) {
  const auto after = std::upper_bound(lines.begin(), lines.end(), from);
  return after != lines.end() && *after < to;
}

int64_t End(const RepeatSpan& span) {
  return span.Line + span.Times * span.Lines;
}

// The text of `pattern`, from its "<Pattern>" line up to its end: the
// next pattern's start bounds the search for that end.
std::string_view PatternText(const SongLines& lines, const SongIndex& index,
                             const PlayedPattern& pattern) {
  const std::vector<MarkedLine>& marked = lines.Marked();
  const size_t at = lines.FirstMarkedFrom(pattern.StartLine);
  if (at == marked.size()) return {};
  const std::vector<int32_t>& starts = index.PatternStartLines;
  const auto next =
      std::upper_bound(starts.begin(), starts.end(), pattern.StartLine);
  const size_t until =
      next == starts.end() ? marked.size() : lines.FirstMarkedFrom(*next);
  const size_t end =
      until == marked.size() ? lines.Bytes().size() : marked[until].Start;
  const std::string_view text =
      lines.Bytes().substr(marked[at].Start, end - marked[at].Start);
  constexpr std::string_view kEnd = "</Pattern>";
  return text.substr(0,
                     next == starts.end() ? text.find(kEnd) : text.rfind(kEnd));
}

// Where `a` and `b` first differ: at the shorter one's size when one begins
// the other. Blocks go by memcmp, since most of two clones is alike.
size_t FirstDifference(std::string_view a, std::string_view b) {
  const size_t size = std::min(a.size(), b.size());
  constexpr size_t kBlock = 256;
  size_t at = 0;
  while (at + kBlock <= size &&
         std::memcmp(a.data() + at, b.data() + at, kBlock) == 0)
    at += kBlock;
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// Whether the line of `text` that starts at `start` holds a name.
bool NameLine(std::string_view text, size_t start) {
  return Trim(text.substr(start, LineEnd(text, start) - start))
      .starts_with("<Name>");
}

// Whether two patterns hold the same text but for their names: one a
// clone of the other.
bool AlikePatterns(const SongLines& lines, const SongIndex& index,
                   const PlayedPattern& a, const PlayedPattern& b) {
  if (a.Pattern == b.Pattern) return true;
  if (a.LineCount != b.LineCount) return false;
  std::string_view first = PatternText(lines, index, a);
  std::string_view second = PatternText(lines, index, b);
  for (;;) {
    const size_t at = FirstDifference(first, second);
    if (at == first.size() && at == second.size()) return true;
    // The texts agree up to `at`, so the line it falls in starts alike.
    // Lines end in CR, LF or CR LF.
    const size_t line = at == 0 ? 0 : first.find_last_of("\r\n", at - 1) + 1;
    if (!NameLine(first, line) || !NameLine(second, line)) return false;
    const auto pastLine = [line](std::string_view& text) {
      text.remove_prefix(NextLineStart(text, LineEnd(text, line)));
    };
    pastLine(first);
    pastLine(second);
  }
}

// Runs of entries that play one pattern (or clones of it) with the same
// lines and tracks muted, where the score's grid, tempo and marks allow
// repeat signs.
std::vector<RepeatSpan> Candidates(const Playback& playback,
                                   const SongLines& lines,
                                   const SongIndex& index, int64_t linesPerBar,
                                   const ReadablePlan& plan) {
  std::vector<int64_t> tempos, marks;
  for (const music::LineTempo& change : plan.TempoChanges)
    tempos.push_back(change.Line);
  for (const music::RehearsalMark& mark : plan.Rehearsals)
    marks.push_back(mark.Line);
  const std::vector<PlayedEntry>& entries = playback.Entries;
  const auto same = [&](size_t a, size_t b) {
    return entries[a].FirstLine == entries[b].FirstLine &&
           entries[a].EndLine == entries[b].EndLine &&
           entries[a].Muted == entries[b].Muted &&
           AlikePatterns(lines, index, PatternOfEntry(index, a),
                         PatternOfEntry(index, b));
  };
  std::vector<RepeatSpan> spans;
  int64_t line = 0;
  for (size_t first = 0; first < entries.size();) {
    size_t last = first;
    while (last + 1 < entries.size() && same(first, last + 1)) ++last;
    const int64_t lines = entries[first].EndLine - entries[first].FirstLine;
    const RepeatSpan span{line, lines, static_cast<int32_t>(last - first + 1)};
    line += lines * span.Times;
    first = last + 1;
    if (span.Times < 2 || lines <= 0 || lines % linesPerBar != 0 ||
        music::BarAt(linesPerBar, plan.BarCuts, span.Line).Start != span.Line)
      continue;
    // Breaks cut bars only at the plays' ends, and those are bar lines.
    const int64_t end = End(span);
    if (AnyWithin(tempos, span.Line, end) || AnyWithin(marks, span.Line, end))
      continue;
    spans.push_back(span);
  }
  return spans;
}

// A running FNV-1a hash of the rows of one play.
struct PlayHash {
  uint64_t Value = 14695981039346656037ULL;

  void Add(std::string_view bytes) {
    for (const char c : bytes) {
      Value ^= static_cast<unsigned char>(c);
      Value *= 1099511628211ULL;
    }
    Add('\x1f');
  }
  void Add(char c) {
    Value ^= static_cast<unsigned char>(c);
    Value *= 1099511628211ULL;
  }
  void Add(int64_t number) { Add(std::to_string(number)); }
};

// What the walk of the tracks finds of each candidate: per play the hash
// of its rows, and per bound of a play (its plays' starts and the last
// one's end) the notes that sound on over it, as the sum of their hashes:
// the same notes give the same sum in any order, and a note held over
// many bounds costs no memory.
struct Heard {
  std::vector<std::vector<PlayHash>> Plays;
  std::vector<std::vector<uint64_t>> HeldOver;
};

// A note sounding in a note column: from its line, and its key and level.
struct Sounding {
  int64_t From = -1;  // -1: none sounds
  int64_t Key = 0, Volume = kNone;
};

// Walks `track`'s note columns into `heard`: each row into the hash of the
// play it lies in, and each note that sounds over a bound of a play
// (`bounds`: per line, the candidate it bounds) into that bound's notes,
// with its column, cell, level, and start and end from the bound.
void CollectHeard(const SongReading& model, int track,
                  const std::vector<RepeatSpan>& spans,
                  const std::multimap<int64_t, size_t>& bounds, Heard& heard) {
  std::vector<Sounding> columns;
  const auto ended = [&](size_t column, int64_t to) {
    const Sounding& note = columns[column];
    if (note.From < 0) return;
    for (auto at = bounds.upper_bound(note.From);
         at != bounds.end() && at->first < to; ++at) {
      const RepeatSpan& span = spans[at->second];
      const auto bound =
          static_cast<size_t>((at->first - span.Line) / span.Lines);
      PlayHash held;
      held.Add(int64_t{track});
      held.Add(static_cast<int64_t>(column));
      held.Add(note.Key);
      held.Add(note.Volume);
      held.Add(note.From - at->first);
      held.Add(to - at->first);
      heard.HeldOver[at->second][bound] += held.Value;
    }
  };
  size_t next = 0;
  const int64_t end =
      WalkNoteColumnsOf(model, track, [&](const PatternRow& row) {
        while (next < spans.size() && End(spans[next]) <= row.Line) ++next;
        if (next < spans.size() && spans[next].Line <= row.Line) {
          const RepeatSpan& span = spans[next];
          const int64_t into = row.Line - span.Line;
          PlayHash& hash =
              heard.Plays[next][static_cast<size_t>(into / span.Lines)];
          hash.Add(int64_t{track});
          hash.Add(into % span.Lines);
          for (const NoteColumnCell& cell : row.Cells) {
            hash.Add(int64_t{cell.Key});
            hash.Add(int64_t{cell.Column});
            hash.Add(int64_t{cell.Volume.Level});
            hash.Add(int64_t{cell.Delay});
          }
          hash.Add(row.Silences ? 'S' : '-');
        }
        if (row.Silences) {
          for (size_t column = 0; column < columns.size(); ++column)
            ended(column, row.Line), columns[column].From = -1;
          return;
        }
        for (const NoteColumnCell& cell : row.Cells) {
          const size_t column = cell.Column;
          if (column >= columns.size()) columns.resize(column + 1);
          ended(column, row.Line);
          Sounding& note = columns[column];
          note.From = cell.Sounds() ? row.Line : -1;
          note.Key = cell.Key;
          note.Volume = cell.Volume.Level;
        }
      });
  for (size_t column = 0; column < columns.size(); ++column) ended(column, end);
}

// Whether `dynamics` mark every play of `span` as its first, save a mark
// at a later play's start, where the level is held.
bool MarkedAlike(const music::DynamicsPlan& dynamics, const RepeatSpan& span) {
  const int64_t length = span.Lines;
  for (int32_t play = 1; play < span.Times; ++play) {
    const int64_t first = span.Line, from = span.Line + play * length;
    for (int64_t at = 0; at < length; ++at) {
      const auto mark = dynamics.Marks.find(first + at);
      const auto again = dynamics.Marks.find(from + at);
      const bool has = mark != dynamics.Marks.end();
      const bool hasAgain = again != dynamics.Marks.end();
      if (has != hasAgain && !(at == 0 && has && !hasAgain)) return false;
      if (has && hasAgain && mark->second != again->second) return false;
      if (dynamics.Accents.count(first + at) !=
          dynamics.Accents.count(from + at))
        return false;
    }
  }
  return true;
}

// The longest run of the plays of `span`, two at least, that sound alike
// (`plays`: each play's hash) and are marked alike in `plan`'s voices,
// with the same notes held over each of their bounds (`held`): a note held
// into every play alike is tied into the passage and from its end alike,
// any other would differ between the plays written as one.
std::optional<RepeatSpan> LongestAlike(const RepeatSpan& span,
                                       const std::vector<PlayHash>& plays,
                                       const std::vector<uint64_t>& held,
                                       const ReadablePlan& plan) {
  std::optional<RepeatSpan> longest;
  const auto count = static_cast<size_t>(span.Times);
  // No run crosses the end of the one before: either the next play sounds
  // otherwise, or its start holds other notes than the run's.
  for (size_t first = 0, last = 0; first + 1 < count; first = last + 1) {
    last = first;
    while (last + 1 < count && plays[last + 1].Value == plays[first].Value &&
           held[last + 1] == held[first])
      ++last;
    // Where the last play ends on other notes, the run ends a play sooner.
    const size_t times = last - first + (held[last + 1] == held[first] ? 1 : 0);
    if (times < 2) continue;
    const RepeatSpan run{span.Line + static_cast<int64_t>(first) * span.Lines,
                         span.Lines, static_cast<int32_t>(times)};
    if ((!longest || run.Times > longest->Times) &&
        std::all_of(plan.Voices.begin(), plan.Voices.end(),
                    [&](const ReadableVoice& voice) {
                      return MarkedAlike(voice.Dynamics, run);
                    }))
      longest = run;
  }
  return longest;
}

}  // namespace

std::vector<RepeatSpan> PlanRepeats(const SongReading& model,
                                    const ConversionSettings& settings,
                                    const ReadablePlan& plan) {
  if (!model.Plays) return {};
  std::vector<RepeatSpan> spans =
      Candidates(*model.Plays, model.Lines, model.Index,
                 ComputeLinesPerBar(settings), plan);
  if (spans.empty()) return spans;
  Heard heard;
  std::multimap<int64_t, size_t> bounds;
  for (size_t i = 0; i < spans.size(); ++i) {
    heard.Plays.emplace_back(static_cast<size_t>(spans[i].Times));
    heard.HeldOver.emplace_back(static_cast<size_t>(spans[i].Times) + 1);
    for (int32_t play = 0; play <= spans[i].Times; ++play)
      bounds.emplace(spans[i].Line + play * spans[i].Lines, i);
  }
  for (const ReadableVoice& voice : plan.Voices) {
    CollectHeard(model, voice.Track, spans, bounds, heard);
    for (const int track : voice.KitTracks)
      CollectHeard(model, track, spans, bounds, heard);
  }
  std::vector<RepeatSpan> kept;
  for (size_t i = 0; i < spans.size(); ++i) {
    if (const std::optional<RepeatSpan> alike =
            LongestAlike(spans[i], heard.Plays[i], heard.HeldOver[i], plan))
      kept.push_back(*alike);
  }
  return kept;
}

}  // namespace morvel
