/*
 * Finds the highest track position that holds a note within the played length of any pattern in
 * the sequence. LiteralUsedTrackCount runs one LiteralPass per track position; each pass walks
 * every sequence entry's pattern from its start line and looks for notes only inside that track.
 * The passes share two running maxima: the highest position with a note, and the highest position
 * seen at all, which decides how many passes follow.
 */
#include "fuzz/literal_track_usage.h"

#include <algorithm>
#include <string>

#include "core/choices.h"
#include "core/text.h"
#include "song/song_index.h"

namespace morvel::fuzz {
namespace {

constexpr std::string_view kTrackOpen = "<patterntrack type=\"patterntrack\">";

// Whether the line holds a "<PatternTrack" tag (name, then a blank or "/")
// that ends in "/>": an empty track block in one tag.
bool HoldsClosedTrackTag(std::string_view line) {
  const std::string lower = LowerCase(line);
  constexpr std::string_view kName = "<patterntrack";
  for (size_t at = lower.find(kName); at != std::string::npos;
       at = lower.find(kName, at + 1)) {
    const size_t after = at + kName.size();
    // Rejects longer names that merely start alike, such as "<PatternTracks".
    if (after >= lower.size() ||
        !(lower[after] == '/' || static_cast<unsigned char>(lower[after]) < 33))
      continue;
    const size_t end = lower.find_first_of("<>", after);
    if (end != std::string::npos && lower[end] == '>' && lower[end - 1] == '/')
      return true;
  }
  return false;
}

void LiteralPass(const SongLines& lines, const SongIndex& index, int64_t track,
                 int64_t& used, int64_t& highest) {
  for (size_t entry = 0; entry < index.SequencePatterns.size(); ++entry) {
    const PlayedPattern played = PatternOfEntry(index, entry);
    int64_t k = played.StartLine;
    int64_t ordinal = 0;
    bool inside = false;
    for (;;) {
      std::string_view line = Trim(lines.At(k));
      const bool closedTag = HoldsClosedTrackTag(line);
      // kTrackOpen ends in ">, so it misses a tag ending in "/>; closedTag catches that one, which
      // counts as a position but is closed again below.
      if (ContainsIgnoreCase(line, kTrackOpen) || closedTag) {
        ++ordinal;
        if (ordinal == track) inside = true;
        highest = std::max(highest, ordinal);
      }
      if (ContainsIgnoreCase(line, "</patterntrack>") || closedTag)
        inside = false;
      if (inside && ContainsIgnoreCase(line, "<line index")) {
        const int64_t row = RowLineIndex(line, k);
        // With a LineCount of 4, rows 0 to 3 count; a note in row 8 is passed over.
        if (row <= played.LineCount - 1) {
          do {
            line = Trim(lines.At(++k));
            if (ContainsIgnoreCase(line, "<note>"))
              used = std::max(used, ordinal);
          } while (line != "</Line>");
        }
      }
      ++k;
      // Tests the line just read, not the one k now points to.
      if (line == "</Pattern>") break;
    }
  }
}

}  // namespace

int32_t LiteralUsedTrackCount(const SongLines& lines, const SongIndex& index) {
  int64_t used = 0;
  int64_t highest = 0;
  // The first pass must run while highest is still 0, since it is what raises it.
  for (int64_t track = 1; track == 1 || track <= highest; ++track)
    LiteralPass(lines, index, track, used, highest);
  return static_cast<int32_t>(std::min<int64_t>(used, kMaxTracks));
}

}  // namespace morvel::fuzz
