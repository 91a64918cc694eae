// Rehearsal marks: where a score's sections start, so that a band can say
// "from B". The song's own section names come first; a song without them
// gets letters where music not heard before begins, spaced so that a song
// of many short patterns is not covered in letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace morvel::music {

/// Where a sequence entry starts to play, counted in lines from the song's
/// start, and what the sequence says of it.
struct EntryStart {
  int64_t Line = 0;
  int32_t Pattern = 0;
  bool SectionStart = false;
  std::string SectionName;  ///< empty or Renoise's "Untitled Section": none
};

/// A rehearsal mark at the first bar line at or after `Line`.
struct RehearsalMark {
  int64_t Line = 0;
  std::string Text;

  bool operator==(const RehearsalMark&) const = default;
};

/// The fewest bars between two letters; a named section is always marked.
inline constexpr int64_t kBarsBetweenLetters = 8;

/// The marks of a song whose entries start as `entries` (in play order),
/// with bars of `linesPerBar` lines:
/// - Where the song marks sections, each section start after the song's
///   first line is marked: by its name, or by the next letter when it has
///   none. A named section at the start is marked too.
/// - Otherwise a letter stands where a pattern is first heard, unless that
///   is the song's start or less than kBarsBetweenLetters bars after the
///   mark before.
/// Letters run A to Z without I, then AA, AB and on, as columns of a sheet
/// do.
std::vector<RehearsalMark> PlanRehearsalMarks(
    const std::vector<EntryStart>& entries, int64_t linesPerBar);

}  // namespace morvel::music
