// How LilyPond is run on a score, shared by `morvel-convert --render` and
// the window's preview: where the program is, the arguments it is given and
// how its log is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

inline constexpr std::string_view kLilyPondProgram = "lilypond";

/// What to tell a user who has no LilyPond.
inline constexpr std::string_view kLilyPondMissingMessage =
    "LilyPond is not installed: install the lilypond package "
    "(Debian: apt-get install lilypond)";

/// The full path of `program` found on PATH, or nothing.
std::optional<std::string> FindProgramOnPath(const std::string& program);

/// LilyPond's arguments after the program name: engraves `score` into
/// `outputBase`.pdf and `outputBase`.midi (MIDI alone when `midiOnly`),
/// logging errors only.
std::vector<std::string> EngravingArguments(const std::string& score,
                                            const std::string& outputBase,
                                            bool midiOnly);

/// Whole notes of music engraved at most for a first page shown early.
inline constexpr int kFirstPageWholeNotes = 16;

/// The LilyPond score `openingBars` (a score's first bars alone) made to
/// engrave no more than its first `wholeNotes` whole notes, for a first page
/// long before the whole score: a song's first pattern may be long.
std::string FirstPageScore(std::string_view openingBars, int wholeNotes);

/// Why an engraving failed, from LilyPond's exit status and its log; empty
/// when it succeeded. The log's lines are the reasons, or the status when
/// the log is empty.
std::vector<std::string> EngravingProblems(int exitStatus,
                                           std::string_view log);

/// One error LilyPond reported.
struct LilyPondError {
  std::string Text;         ///< the whole line as LilyPond printed it
  std::string Message;      ///< after "error: "
  std::optional<int> Line;  ///< line in the score, from "file:line:col:"
  std::optional<int> Column;
};

/// The first line of `log` that reports an error, or nothing.
std::optional<LilyPondError> FirstLilyPondError(std::string_view log);

}  // namespace morvel
