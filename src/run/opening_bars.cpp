#include "run/opening_bars.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <vector>

#include "plan/voice_names.h"
#include "run/chosen_score.h"

namespace morvel {
namespace {

// Cuts the model after its first `lines` lines, taken up to a whole bar of
// `linesPerBar` (one bar at least): the sequence after the entry that
// reaches them, and that entry's pattern after them, where no earlier kept
// entry plays the pattern whole. Rows past a pattern's length are not read.
void KeepOpening(SongReading& model, int64_t lines, int64_t linesPerBar) {
  const int64_t wanted =
      std::max<int64_t>(1, (lines + linesPerBar - 1) / linesPerBar) *
      linesPerBar;
  SongIndex& index = model.Index;
  std::vector<int32_t>& sequence = index.SequencePatterns;
  int64_t held = 0;
  for (size_t entry = 0; entry < sequence.size(); ++entry) {
    const PlayedPattern played = PatternOfEntry(index, entry);
    if (held + played.LineCount < wanted) {
      held += played.LineCount;
      continue;
    }
    sequence.resize(entry + 1);
    if (std::count(sequence.begin(), sequence.end() - 1, played.Pattern) == 0)
      index.PatternLineCounts[static_cast<size_t>(played.Pattern)] =
          static_cast<int32_t>(wanted - held);
    return;
  }
}

// The line of the first row of `voice`'s track, or nothing when it has none.
std::optional<int64_t> FirstRowLine(const SongReading& model,
                                    const VoiceModel& voice) {
  std::optional<int64_t> first;
  WalkVoice(model, voice, [&first](std::string_view text, int64_t lines) {
    // A leading rest lasts until the first row.
    if (!first) first = text == kRestMarker ? lines : 0;
  });
  return first;
}

}  // namespace

std::string OpeningBarsScore(SongReading model, const RunChoices& choices,
                             const ConversionSettings& settings,
                             const ReadablePlan& plan, const ScoreDate& date,
                             int32_t bars) {
  const int64_t linesPerBar = std::max(1, ComputeLinesPerBar(settings));
  // A voice silent through the opening would have a staff without a bar,
  // not even a rest: the opening reaches every voice's first row up to a
  // bound, and leaves out the voices silent through that.
  KeepOpening(model, kOpeningBarsBound * linesPerBar, linesPerBar);
  int64_t lines = static_cast<int64_t>(bars) * linesPerBar;
  std::set<int> silent;
  for (const VoiceModel& voice : model.Voices) {
    if (const auto first = FirstRowLine(model, voice))
      lines = std::max(lines, *first + 1);
    else
      silent.insert(voice.Track);
  }
  KeepOpening(model, lines, linesPerBar);
  RunChoices opening = choices;
  ReadablePlan openingPlan = plan;
  // A repeat plays in the opening as often as the opening holds it.
  for (music::RepeatSpan& span : openingPlan.Repeats)
    span.Times = static_cast<int32_t>(std::min<int64_t>(
        span.Times, std::max<int64_t>(0, lines - span.Line) / span.Lines));
  std::erase_if(openingPlan.Repeats,
                [](const music::RepeatSpan& span) { return span.Times < 2; });
  if (silent.size() < model.Voices.size()) {
    const auto isSilent = [&silent](const auto& voice) {
      return silent.count(voice.Track) > 0;
    };
    std::erase_if(model.Voices, isSilent);
    std::erase_if(openingPlan.Voices, isSilent);
    // The names the song's other voices made alike are alike no more.
    NameReadableVoices(openingPlan.Voices);
    for (const int track : silent) opening.Tracks[track].Used = false;
  }
  // The preview engraves LilyPond, whatever the run wrote.
  opening.Format = ScoreFormat::LilyPond;
  std::ostringstream out;
  std::vector<std::string> notes;
  WriteChosenScore(model, opening, settings, openingPlan, date, out,
                   "the opening bars", notes);
  return out.str();
}

}  // namespace morvel
