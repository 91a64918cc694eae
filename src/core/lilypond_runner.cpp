/*
 * Runs one engraving from start to end and reports failures as text in the outcome. The score's
 * folder is prepared, LilyPond runs there under a time limit, and its ending and log are turned
 * into problems; only when there are none are the results moved into place.
 */
#include "core/lilypond_runner.h"

#include <filesystem>
#include <stdexcept>

#include "core/child_process.h"
#include "core/engraving.h"

namespace morvel {

EngraveOutcome Engrave(const std::string& lilypond, const std::string& score,
                       bool midiOnly,
                       std::optional<std::chrono::seconds> timeLimit,
                       LinkPolicy links) {
  EngraveOutcome outcome;
  EngravingPlace place;
  try {
    place = PrepareEngraving(score);
  } catch (const std::runtime_error& error) {
    outcome.Errors.push_back(error.what());
    return outcome;
  }
  std::error_code unknown;
  const uintmax_t bytes = std::filesystem::file_size(score, unknown);
  ProgramLimits limits;
  // Without a limit from the caller, one is derived from the score's size, taken as 0 when it
  // can't be read.
  limits.TimeLimit =
      timeLimit ? *timeLimit : DefaultTimeLimit(unknown ? 0 : bytes);
  limits.WorkingDirectory = place.Folder;
  limits.Environment = LilyPondEnvironment(lilypond);
  std::vector<std::string> arguments = {lilypond};
  for (std::string& argument : EngravingArguments(place, midiOnly))
    arguments.push_back(std::move(argument));
  const ProgramOutcome ran = RunProgram(arguments, limits);
  outcome.Errors = EngravingProblems(ProgramFailure("lilypond", ran, limits),
                                     ran.TimedOut || ran.Signal != 0,
                                     WithScoreName(ran.Errors, place));
  if (outcome.Errors.empty())
    if (const auto why = MoveEngravingIntoPlace(place, midiOnly, links))
      outcome.Errors.push_back(*why);
  // Reached after failed runs too, and only once the log's names are translated, which needs the
  // place's paths.
  RemoveEngravingTemporaries(place);
  outcome.Succeeded = outcome.Errors.empty();
  return outcome;
}

}  // namespace morvel
