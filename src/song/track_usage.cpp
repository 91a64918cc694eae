#include "song/track_usage.h"

#include <algorithm>

#include "core/text.h"
#include "song/song_index.h"

namespace morvel {
namespace {

constexpr std::string_view kTrackOpen = "<patterntrack type=\"patterntrack\">";

// One pass over the played patterns for track `track`: raises
// `usedTrackCount` to the ordinal of any track block whose rows (below the
// pattern's length) hold a note line, and `highestTrack` to the most track
// blocks seen in one pattern.
void ScanForTrack(const SongLines& lines, const SongIndex& index, int track,
                  int64_t& usedTrackCount, int64_t& highestTrack) {
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = PatternOfEntry(index, entry);
    int64_t k = played.StartLine;
    int64_t ordinal = 0;
    bool inside = false;
    for (;;) {
      std::string_view line = Trim(lines.At(k));
      if (ContainsIgnoreCase(line, kTrackOpen)) {
        ++ordinal;
        if (ordinal == track) inside = true;
        highestTrack = std::max(highestTrack, ordinal);
      }
      if (ContainsIgnoreCase(line, "</patterntrack>")) inside = false;
      if (inside && ContainsIgnoreCase(line, "<line index")) {
        const int64_t row = RowLineIndex(line, k);
        if (row <= played.LineCount - 1) {
          do {
            line = Trim(lines.At(++k));
            if (ContainsIgnoreCase(line, "<note>"))
              usedTrackCount = std::max(usedTrackCount, ordinal);
          } while (line != "</Line>");
        }
      }
      ++k;
      if (line == "</Pattern>") break;
    }
  }
}

}  // namespace

bool AnalyseTrackUsage(ConversionState& state) {
  state.UsedTrackCount = 0;
  int64_t used = 0;
  int64_t highestTrack = 0;
  if (state.Lines) {
    for (int64_t track = 1; track == 1 || track <= highestTrack; ++track)
      ScanForTrack(*state.Lines, state.Index, static_cast<int>(track), used,
                   highestTrack);
  }
  state.UsedTrackCount = static_cast<int32_t>(std::min<int64_t>(used, kMaxTracks));
  int32_t voices = 0;
  for (int track = 1; track <= state.UsedTrackCount; ++track)
    if (state.Tracks[track].Used) ++voices;
  state.Statistics.Voices = voices;
  return voices > 0;
}

}  // namespace morvel
