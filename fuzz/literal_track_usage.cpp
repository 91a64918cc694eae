/*
 * Finds the highest track position that holds a note within a pattern's played length, by walking
 * the lines of each sequence entry's pattern. LiteralUsedTrackCount runs one LiteralPass per track
 * position, and the passes share two running maxima: the result and the highest position met.
 */
#include "fuzz/literal_track_usage.h"

#include <algorithm>

#include "core/choices.h"
#include "core/text.h"
#include "song/song_index.h"

namespace morvel::fuzz {
namespace {

constexpr std::string_view kTrackOpen = "<patterntrack type=\"patterntrack\">";

void LiteralPass(const SongLines& lines, const SongIndex& index, int64_t track,
                 int64_t& used, int64_t& highest) {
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
        highest = std::max(highest, ordinal);
      }
      if (ContainsIgnoreCase(line, "</patterntrack>")) inside = false;
      if (inside && ContainsIgnoreCase(line, "<line index")) {
        const int64_t row = RowLineIndex(line, k);
        // Notes in rows past the played length are not counted: with a LineCount of 4, row 3
        // counts and row 8 does not.
        if (row <= played.LineCount - 1) {
          do {
            line = Trim(lines.At(++k));
            if (ContainsIgnoreCase(line, "<note>"))
              used = std::max(used, ordinal);
          } while (line != "</Line>");
        }
      }
      ++k;
      if (line == "</Pattern>") break;
    }
  }
}

}  // namespace

int32_t LiteralUsedTrackCount(const SongLines& lines, const SongIndex& index) {
  int64_t used = 0;
  int64_t highest = 0;
  // The first pass runs unconditionally, because highest stays 0 until a pass has met a track.
  for (int64_t track = 1; track == 1 || track <= highest; ++track)
    LiteralPass(lines, index, track, used, highest);
  return static_cast<int32_t>(std::min<int64_t>(used, kMaxTracks));
}

}  // namespace morvel::fuzz
