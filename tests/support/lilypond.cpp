/*
 * Runs outside programs through the shell and reads back their results, so that tests can engrave
 * scores with a real LilyPond. Engrave joins quoted pieces into one command line, passes it to
 * RunCommand and then reads the log that the command's own redirection wrote; EngraveErrors
 * filters such a log.
 */
#include "support/lilypond.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/engraving.h"
#include "support/song_builder.h"

namespace morvel::test {

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote in the text closes the string, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t got = 0;
  while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.Output.append(buffer.data(), got);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, as does a pipe that could not be
  // opened.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool LilyPondAvailable() {
  return RunCommand("lilypond --version >/dev/null 2>&1").ExitCode == 0;
}

EngraveResult Engrave(const std::filesystem::path& score,
                      const std::filesystem::path& outputDirectory) {
  const std::filesystem::path log = outputDirectory / "lilypond.log";
  // The variables the program sets for LilyPond, so that the tests engrave
  // as it does (and as fast).
  std::string variables;
  for (const std::string& variable : LilyPondEnvironment(
           FindProgramOnPath("lilypond").value_or("lilypond"))) {
    // Only the value is quoted: with its name in quotes, NAME=value would be a command word to the
    // shell, not an assignment.
    const size_t equals = variable.find('=');
    variables += variable.substr(0, equals + 1) +
                 ShellQuote(variable.substr(equals + 1)) + " ";
  }
  const std::string command =
      variables + "lilypond --loglevel=WARNING -o " +
      ShellQuote((outputDirectory / score.stem()).string()) + " " +
      ShellQuote(score.string()) + " 2>" + ShellQuote(log.string());
  EngraveResult result;
  result.ExitCode = RunCommand(command).ExitCode;
  result.Log = ReadFile(log);
  return result;
}

std::vector<std::string> EngraveErrors(const std::string& log) {
  std::vector<std::string> errors;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
    if (line.find("error:") != std::string::npos) errors.push_back(line);
  return errors;
}

std::vector<std::filesystem::path> CorpusSongs() {
  std::vector<std::filesystem::path> songs;
  std::error_code error;
  for (const auto& item :
       std::filesystem::directory_iterator(MORVEL_CORPUS_DIR, error))
    if (item.path().extension() == ".xrns") songs.push_back(item.path());
  // Directory order is unspecified; sorting gives every run the same order.
  std::sort(songs.begin(), songs.end());
  return songs;
}

bool CorpusRequired() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

}  // namespace morvel::test
