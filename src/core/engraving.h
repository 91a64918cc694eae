// How LilyPond is run on a score, shared by `morvel-convert --render` and
// the window's preview: where the program is, the arguments it is given and
// how its log is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.h"
#include "core/temporary_files.h"

namespace morvel {

inline constexpr std::string_view kLilyPondProgram = "lilypond";

/// What to tell a user who has no LilyPond.
inline constexpr std::string_view kLilyPondMissingMessage =
    "LilyPond is not installed: install the lilypond package "
    "(Debian: apt-get install lilypond)";

/// The full path of `program` found on PATH, or nothing.
std::optional<std::string> FindProgramOnPath(const std::string& program);

/// Variables LilyPond at `lilypond` is started with ("NAME=value"), beside
/// ours. LILYPOND_LIBDIR names the folder of its compiled Scheme files,
/// `<prefix>/lib[/<arch>]/lilypond/<version>`, when the user set none and
/// exactly one such folder matches the one version under
/// `<prefix>/share/lilypond`: Debian's LilyPond 2.24 looks for them under a
/// path it never expands, and without them every start compiles its Scheme
/// anew (2 s of a one-note score's 2.6 s here).
std::vector<std::string> LilyPondEnvironment(const std::string& lilypond);

/// Where LilyPond works while it engraves a score: in the score's folder,
/// writing into a folder of ours there, "./.morvel-<pid>-<start>-XXXXXX/",
/// under a base name of ours beside a link to the score. No byte of the
/// user's path reaches LilyPond's command line, where a name like
/// "-e(...)" would be read as an option, and LilyPond need not open a name
/// that is not UTF-8.
struct EngravingPlace {
  std::string Score;   ///< the score as the caller named it
  std::string Folder;  ///< the score's folder, LilyPond's working directory
  TemporaryDirectory Directory;  ///< ours, in `Folder`
  std::string Base;              ///< the path of our base name in it
};

/// Makes our folder with the link to `score` in it, registered for removal
/// on SIGINT and SIGTERM with all LilyPond writes there. Throws naming the
/// folder when it cannot write there.
EngravingPlace PrepareEngraving(const std::string& score);

/// LilyPond's arguments after the program name: engraves the place's link
/// into its base name's .pdf and .midi (MIDI alone when `midiOnly`),
/// logging errors only.
std::vector<std::string> EngravingArguments(const EngravingPlace& place,
                                            bool midiOnly);

/// Moves what LilyPond wrote to the score's own name with .pdf and .midi;
/// why not, when the file it had to make (the PDF, or the MIDI when
/// `midiOnly`) is missing or cannot be moved. A symbolic link at either name
/// is replaced, or with LinkPolicy::WriteThrough written through: the
/// regular file it leads to is replaced in its own folder.
std::optional<std::string> MoveEngravingIntoPlace(
    const EngravingPlace& place, bool midiOnly,
    LinkPolicy links = LinkPolicy::Replace);

/// Removes our folder with the link and every file LilyPond left in it.
/// What a finished engraving leaves goes without a new descriptor, so that
/// a run that has used up all it may open still removes it.
void RemoveEngravingTemporaries(EngravingPlace& place);

/// LilyPond's log with the link's name replaced by the score's.
std::string WithScoreName(std::string_view log, const EngravingPlace& place);

/// Why an engraving failed, from how LilyPond ended (`failure`, empty when
/// it exited with 0) and its log; empty when it succeeded. A time limit or a
/// signal comes first; the log's lines are the reasons, or the failure when
/// the log is empty.
std::vector<std::string> EngravingProblems(const std::string& failure,
                                           bool killed, std::string_view log);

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
