/*
 * Derives a score's path from the options and the song's own path, then files every song under its
 * resolved path in a map to find songs that share one.
 */
#include "cli/score_target.h"

#include <filesystem>
#include <map>

namespace morvel::cli {

namespace fs = std::filesystem;

std::string ScoreTargetFor(const CliOptions& options, const std::string& song) {
  if (!options.OutputFile.empty()) return options.OutputFile;
  const std::string ending(FormatOf(options.Format).Ending);
  // Dropping the song's directory means a/x.xrns and b/x.xrns both become x.ly in one output
  // directory.
  const fs::path name = fs::path(song).filename().replace_extension(ending);
  if (!options.OutputDirectory.empty())
    return (fs::path(options.OutputDirectory) / name).string();
  return fs::path(song).replace_extension(ending).string();
}

std::vector<std::string> CollidingTargets(const CliOptions& options) {
  std::vector<std::string> problems;
  std::map<std::string, std::string> songOfTarget;
  for (const std::string& song : options.Songs) {
    const std::string target = ScoreTargetFor(options, song);
    std::error_code ignored;  // a path that cannot be resolved stays as typed
    fs::path key = fs::weakly_canonical(target, ignored);
    if (key.empty()) key = target;
    // emplace keeps the first song of a path, so three songs on one path give two texts, both
    // naming the first.
    const auto [place, added] = songOfTarget.emplace(key.string(), song);
    if (!added)
      problems.push_back(song + " and " + place->second +
                         " would both be written to " + target);
  }
  return problems;
}

}  // namespace morvel::cli
