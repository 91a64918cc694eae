#include "song/track_usage.h"

#include <algorithm>
#include <vector>

#include "song/track_rows.h"

namespace morvel {
namespace {

// An entry whose pattern no earlier entry plays, with what a pass for a
// track beyond the pattern's blocks finds there: it never enters a block,
// so it counts the blocks before the pattern's end and reads no row.
struct FirstEntry {
  size_t Entry = 0;
  int64_t PlainBlocks = 0;
  bool Ends = false;  ///< the pattern has its "</Pattern>" line
};

FirstEntry Describe(const SongLines& lines, size_t entry, int64_t startLine) {
  if (startLine < 0 || startLine >= lines.Count()) return {entry, 0, false};
  const size_t from =
      lines.FirstStructureFrom(lines.FirstMarkedFrom(startLine));
  const size_t end = lines.NextPatternEnd(from);
  return {entry, lines.OpeningsBefore(end) - lines.OpeningsBefore(from),
          end < lines.Structure().size()};
}

// One pass over the played patterns for track `track`: marks in `used`
// the ordinal of any track block whose rows (below the pattern's length)
// hold a note line, and raises `highestTrack` to the most track
// blocks seen in one pattern. A pattern gives the same rows, counts and
// errors at every entry that plays it, so each is scanned once per pass
// (else a long sequence over a large pattern costs entries times tracks
// times lines): the first pass walks the whole sequence and keeps in
// `firstEntries` each entry whose pattern no earlier entry plays; the
// later passes walk only those that can still change anything.
void ScanForTrack(const SongLines& lines, const SongIndex& index, int track,
                  std::vector<FirstEntry>& firstEntries,
                  std::vector<bool>& used, int64_t& highestTrack) {
  std::vector<bool> scanned(track == 1 ? index.PatternStartLines.size() : 0);
  const size_t count =
      track == 1 ? index.SequencePatterns.size() : firstEntries.size();
  for (size_t i = 0; i < count; ++i) {
    const size_t entry = track == 1 ? i : firstEntries[i].Entry;
    const PlayedPattern played = PatternOfEntry(index, entry);
    if (track == 1) {
      if (scanned[static_cast<size_t>(played.Pattern)]) continue;
      scanned[static_cast<size_t>(played.Pattern)] = true;
      firstEntries.push_back(Describe(lines, entry, played.StartLine));
    }
    TrackRowScan scan(lines, played.StartLine, played.LineCount, track);
    TrackRow row;
    // A block opened inside the walked one raises the ordinal its rows count
    // for: what counts is the ordinal at the row, not `track`.
    while (scan.Next(row))
      if (RowHasNote(lines, row)) {
        const auto ordinal = static_cast<size_t>(scan.Blocks());
        if (used.size() <= ordinal) used.resize(ordinal + 1);
        used[ordinal] = true;
      }
    highestTrack = std::max(highestTrack, scan.Blocks());
  }
  // Patterns with fewer blocks than the next track give nothing new to the
  // later passes; dropping them keeps the passes together linear.
  std::erase_if(firstEntries, [track](const FirstEntry& first) {
    return first.Ends && first.PlainBlocks <= track;
  });
}

}  // namespace

TrackUsage AnalyseTrackUsage(const SongLines& lines, const SongIndex& index,
                             const TrackSettings& tracks) {
  std::vector<bool> used;  // by track ordinal
  int64_t highestTrack = 0;
  std::vector<FirstEntry> firstEntries;
  for (int64_t track = 1; track == 1 || track <= highestTrack; ++track)
    ScanForTrack(lines, index, static_cast<int>(track), firstEntries, used,
                 highestTrack);
  TrackUsage usage;
  for (size_t track = 1; track < used.size(); ++track) {
    if (!used[track]) continue;
    const auto number = static_cast<int32_t>(track);
    usage.HighestTrack = number;
    if (number <= kMaxTracks)
      usage.UsedTrackCount = number;
    else
      usage.LaterTracks.push_back(number);
  }
  // The default score keeps every track up to the 16th when a later one
  // holds notes; without a note among them it has nothing to write.
  if (usage.UsedTrackCount > 0 && !usage.LaterTracks.empty())
    usage.UsedTrackCount = kMaxTracks;
  for (int track = 1; track <= usage.UsedTrackCount; ++track)
    if (tracks[track].Used) ++usage.Voices;
  return usage;
}

}  // namespace morvel
