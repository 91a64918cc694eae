// Where each song's score is written in direct mode.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace morvel::cli {

/// "-" for standard output; else the path of the score of `song`: the -o
/// file, or the song's name with ".ly" (".musicxml", ".mxl") in
/// --output-dir or beside the song.
std::string ScoreTargetFor(const CliOptions& options, const std::string& song);

/// One text per pair of songs whose scores would land on the same path.
std::vector<std::string> CollidingTargets(const CliOptions& options);

}  // namespace morvel::cli
