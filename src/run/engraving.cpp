/*
 * Prepares LilyPond runs and reads their results, without starting the program itself. One half
 * finds the executable on PATH, builds the argument list and cuts a score down to a quick first
 * page. The other half takes the finished run's exit status and log and turns them into reasons
 * for failure or a located first error. Both log readers split the text through NonEmptyLines, so
 * they agree on what counts as a line.
 */
#include "run/engraving.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace morvel {
namespace {

// Drops lines of nothing but spaces and tabs, and one trailing carriage return, so logs with
// Windows line ends read alike. Leading blanks of kept lines remain.
std::vector<std::string> NonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") != std::string::npos)
      lines.push_back(line);
  }
  return lines;
}

// The whole text has to be the number: "12" gives 12, while "", "3x" and a value too large for int
// give nothing.
std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

// "file:line:col" — the file itself may hold colons, so the numbers are
// taken from the right.
void ParseLocation(std::string_view location, LilyPondError& error) {
  // For "/tmp/a:b/score.ly:12:1" the last colon precedes 1 and the one before it precedes 12; the
  // colon in the folder name is never reached.
  const size_t columnColon = location.rfind(':');
  if (columnColon == std::string_view::npos) return;
  const size_t lineColon = location.rfind(':', columnColon - 1);
  // With the colon at position 0 the subtraction above wraps round and searches the whole text, so
  // that case is turned away here before the lengths are computed.
  if (columnColon == 0 || lineColon == std::string_view::npos) return;
  const auto line =
      ParseNumber(location.substr(lineColon + 1, columnColon - lineColon - 1));
  const auto column = ParseNumber(location.substr(columnColon + 1));
  // Line and column are set together or not at all, so "score.ly:x:2" leaves both empty.
  if (!line || !column) return;
  error.Line = line;
  error.Column = column;
}

}  // namespace

std::optional<std::string> FindProgramOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  std::istringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty entry in PATH stands for the current directory.
    if (folder.empty()) folder = ".";
    const std::filesystem::path candidate =
        std::filesystem::path(folder) / program;
    std::error_code ignored;
    // Both tests are needed: a folder can pass the X_OK check, and a regular file may lack the
    // right to run. The error code keeps a missing PATH folder from throwing.
    if (std::filesystem::is_regular_file(candidate, ignored) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
  }
  return std::nullopt;
}

std::vector<std::string> EngravingArguments(const std::string& score,
                                            const std::string& outputBase,
                                            bool midiOnly) {
  std::vector<std::string> arguments = {"--loglevel=ERROR"};
  if (midiOnly) arguments.push_back("-dno-print-pages");
  arguments.insert(arguments.end(), {"-o", outputBase, score});
  return arguments;
}

std::string FirstPageScore(std::string_view openingBars, int wholeNotes) {
  // LilyPond reads the length before the score it cuts.
  return "\\version \"2.24.0\"\nshowFirstLength = R1*" +
         std::to_string(wholeNotes) + "\n" + std::string(openingBars);
}

std::vector<std::string> EngravingProblems(int exitStatus,
                                           std::string_view log) {
  // LilyPond logs errors only, and may still exit with 0 after one.
  std::vector<std::string> problems = NonEmptyLines(log);
  // The status is reported only where the log gives no reason, so a failed run never yields an
  // empty list.
  if (exitStatus != 0 && problems.empty())
    problems.push_back("lilypond ended with status " +
                       std::to_string(exitStatus));
  return problems;
}

std::optional<LilyPondError> FirstLilyPondError(std::string_view log) {
  constexpr std::string_view kMark = "error: ";
  for (const std::string& line : NonEmptyLines(log)) {
    const size_t mark = line.find(kMark);
    if (mark == std::string::npos) continue;
    LilyPondError error;
    error.Text = line;
    // In "score.ly:3:6: error: bad" the mark is found at 14; the two characters before it are ":
    // ", so the place is the first 12 characters. In "fatal error: " they are "l ", and no place
    // is parsed.
    error.Message = line.substr(mark + kMark.size());
    // "file:line:col: error: ..."; "fatal error: ..." names no place.
    if (mark >= 2 && line.compare(mark - 2, 2, ": ") == 0)
      ParseLocation(std::string_view(line).substr(0, mark - 2), error);
    return error;
  }
  return std::nullopt;
}

}  // namespace morvel
