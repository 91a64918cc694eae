// What became of each song of a call, for the terminal and for --json.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/lilypond_runner.h"
#include "core/settings.h"
#include "run/unheard_notes.h"
#include "run/verify_song.h"

namespace morvel::cli {

enum class SongStatus {
  Converted,    ///< score written (and rendered, verified when asked)
  NoScore,      ///< an expected failure: the reason is the message
  CheckFailed,  ///< score written, but LilyPond failed or verify found
                ///< differences
  Error,        ///< an unexpected error: malformed song, unwritable file
};

/// A player's part written beside a readable score (--parts), and what
/// became of its checks.
struct PartReport {
  std::string Name;         ///< the player's
  std::string Score;        ///< where the part went
  std::vector<int> Tracks;  ///< every track it plays, its staff's first
  std::optional<EngraveOutcome> Render;
  std::string Pdf, Midi;  ///< written by --render
  std::optional<VerifyResult> Verify;
};

/// One staff (or staff pair) of a readable score.
struct StaffReport {
  int Track = 0;  ///< the first it plays
  std::string Name;
  std::vector<int> Tracks;  ///< every track it plays, Track first
};

struct SongReport {
  std::string Song;
  std::string Score;  ///< where the score went ("-": standard output)
  SongStatus Status = SongStatus::Error;
  std::string Message;  ///< statistics message, or the reason for no score
  std::optional<ConversionStatistics> Statistics;
  int32_t Numerator = 4;  ///< for the note density
  std::optional<EngraveOutcome> Render;
  std::string Pdf, Midi;  ///< written by --render
  std::optional<VerifyResult> Verify;
  /// Readable scores: each staff's track, name and every track it plays
  /// (a kit's several), in score order; the song's values the score could
  /// not use, and its notes the song does not sound.
  std::vector<StaffReport> Staves;
  std::vector<std::string> Notes;
  UnheardNotes Unheard;
  std::vector<PartReport> Parts;  ///< --parts, in score order
  /// --lead-sheet: its melody's part named, where a voice carries one.
  std::optional<PartReport> LeadSheet;
};

/// "converted", "no-score", "check-failed", "error".
const char* StatusName(SongStatus status);

/// 0 when every song converted; else 3 when any met an unexpected error, 1
/// otherwise.
int ExitStatus(const std::vector<SongReport>& reports);

/// "3 songs: 2 converted, 1 without a score (b.xrns)".
std::string SummaryLine(const std::vector<SongReport>& reports);

}  // namespace morvel::cli
