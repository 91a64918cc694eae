// Where each song's score, its engravings and its parts are written in
// direct mode, and which of those places two songs of one run would share.
#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

namespace morvel::cli {

/// "-" for standard output; else the path of the score of `song`: the -o
/// file, or the song's name with ".ly" (".musicxml", ".mxl") in
/// --output-dir or beside the song.
std::string ScoreTargetFor(const CliOptions& options, const std::string& song);

/// How a score's target takes it.
enum class TargetKind {
  File,            ///< replaced atomically; a link, where it leads
  StandardOutput,  ///< "-", or a name of our standard output (no file)
  Stream,          ///< a FIFO, character device or socket: written into
};

/// What `target` is, following symbolic links.
TargetKind KindOfTarget(const std::string& target);

/// The files a run of `options` writes for `song`: its score and, with
/// --render, its PDF and MIDI file, and with --lead-sheet the lead sheet
/// (and its engravings); none when the score is streamed. Parts are left
/// out: their names come from the song.
std::vector<std::string> FilesWrittenFor(const CliOptions& options,
                                         const std::string& song);

/// One text per file two songs of `options` would both write, per file that
/// would replace another song of the run, and, with --parts, per file of
/// one song named as a part of another's score is: a part could replace
/// it, and a later run would remove it as a part of that score's.
std::vector<std::string> CollidingTargets(const CliOptions& options);

/// One text per file of FilesWrittenFor whose name (without its folder)
/// would be longer than a file system's name takes, naming that file: a
/// score's name may fit where its ".midi" does not.
std::vector<std::string> OverlongTargets(const CliOptions& options);

}  // namespace morvel::cli
