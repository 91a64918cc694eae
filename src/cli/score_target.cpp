#include "cli/score_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "run/lead_sheet.h"
#include "run/score_parts.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;

// The path a write reaches, links followed; as typed when it cannot be
// resolved.
std::string KeyOf(const fs::path& path) {
  std::error_code ignored;
  const fs::path key =
      fs::weakly_canonical(fs::absolute(path, ignored), ignored);
  return key.empty() ? path.string() : key.string();
}

// The folder a file is named in, links in the name itself not followed:
// parts go beside the name the user gave.
std::string FolderKeyOf(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return KeyOf(folder.empty() ? fs::path(".") : folder);
}

struct Written {
  std::string Path;
  std::string Key;
  size_t Song = 0;
  bool IsScore = false;
};

std::vector<Written> EveryFileWritten(const CliOptions& options) {
  std::vector<Written> files;
  for (size_t i = 0; i < options.Songs.size(); ++i) {
    const std::vector<std::string> paths =
        FilesWrittenFor(options, options.Songs[i]);
    for (size_t j = 0; j < paths.size(); ++j)
      files.push_back({paths[j], KeyOf(paths[j]), i, j == 0});
  }
  return files;
}

// Files of another song named as a part of song `i`'s score, and another
// song whose parts would be named as its are (long names cut alike).
void FindPartCollisions(const CliOptions& options,
                        const std::vector<Written>& files,
                        std::vector<std::string>& problems) {
  for (const Written& score : files) {
    if (!score.IsScore) continue;
    const std::string folder = FolderKeyOf(score.Path);
    const std::string& song = options.Songs[score.Song];
    for (const Written& other : files) {
      if (other.Song == score.Song) continue;
      const std::string& otherSong = options.Songs[other.Song];
      const std::string name = fs::path(other.Path).filename().string();
      if (IsPartFileName(score.Path, name) && FolderKeyOf(other.Path) == folder)
        problems.push_back(other.Path + " of " + otherSong +
                           " would pass for a part of " + song + " (--parts)");
      else if (other.IsScore && other.Song > score.Song &&
               FolderKeyOf(other.Path) == folder &&
               IsPartFileName(score.Path,
                              fs::path(PartPath(other.Path, 0, "part"))
                                  .filename()
                                  .string()))
        problems.push_back("the parts of " + otherSong + " and " + song +
                           " would be named alike beside " + score.Path +
                           " (--parts)");
    }
  }
}

// A file a run writes for a song, and the option that asks for it ("" for
// the score).
struct WrittenFile {
  std::string Path;
  std::string Option;
};

std::vector<WrittenFile> WrittenFilesFor(const CliOptions& options,
                                         const std::string& song);

}  // namespace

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

TargetKind KindOfTarget(const std::string& target) {
  if (target == "-") return TargetKind::StandardOutput;
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0) return TargetKind::File;
  struct stat out {};
  // "/dev/stdout" and "/proc/self/fd/1" name it without saying so.
  if (!S_ISREG(info.st_mode) && ::fstat(STDOUT_FILENO, &out) == 0 &&
      out.st_dev == info.st_dev && out.st_ino == info.st_ino)
    return TargetKind::StandardOutput;
  if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode))
    return TargetKind::Stream;
  return TargetKind::File;
}

std::vector<std::string> FilesWrittenFor(const CliOptions& options,
                                         const std::string& song) {
  std::vector<std::string> files;
  for (WrittenFile& file : WrittenFilesFor(options, song))
    files.push_back(std::move(file.Path));
  return files;
}

std::vector<std::string> CollidingTargets(const CliOptions& options) {
  std::vector<std::string> problems;
  const std::vector<Written> files = EveryFileWritten(options);
  std::map<std::string, const Written*> writerOf;
  for (const Written& file : files) {
    const auto [place, added] = writerOf.emplace(file.Key, &file);
    if (!added)
      problems.push_back(options.Songs[file.Song] + " and " +
                         options.Songs[place->second->Song] +
                         " would both be written to " + file.Path);
  }
  // A score over its own song is refused as it is written, with the
  // song's name; anything else over a song of the run is refused here.
  for (size_t i = 0; i < options.Songs.size(); ++i) {
    const auto found = writerOf.find(KeyOf(options.Songs[i]));
    if (found == writerOf.end()) continue;
    const Written& file = *found->second;
    if (file.Song != i || !file.IsScore)
      problems.push_back(file.Path + " of " + options.Songs[file.Song] +
                         " would replace the song " + options.Songs[i]);
  }
  if (options.Parts) FindPartCollisions(options, files, problems);
  return problems;
}

namespace {

// The score and, with --render, its engravings; the same for the lead
// sheet with --lead-sheet.
std::vector<WrittenFile> WrittenFilesFor(const CliOptions& options,
                                         const std::string& song) {
  const std::string score = ScoreTargetFor(options, song);
  if (KindOfTarget(score) != TargetKind::File) return {};
  std::vector<WrittenFile> files;
  const auto add = [&](const std::string& path, const std::string& option) {
    files.push_back({path, option});
    if (!options.Render) return;
    const std::string base = fs::path(path).replace_extension().string();
    const std::string also = option.empty() ? "" : option + ", ";
    files.push_back({base + ".pdf", also + "--render"});
    files.push_back({base + ".midi", also + "--render"});
  };
  add(score, "");
  if (options.Readable.LeadSheet)
    add(LeadSheetPath(score, options.Format), "--lead-sheet");
  return files;
}

}  // namespace

std::vector<std::string> OverlongTargets(const CliOptions& options) {
  std::vector<std::string> problems;
  for (const std::string& song : options.Songs)
    for (const WrittenFile& file : WrittenFilesFor(options, song)) {
      const size_t bytes = fs::path(file.Path).filename().string().size();
      if (bytes <= kLongestPartFileName) continue;
      std::string problem = file.Path + " would need a file name of " +
                            std::to_string(bytes) + " bytes, longer than the " +
                            std::to_string(kLongestPartFileName) +
                            " a folder takes";
      if (!file.Option.empty()) {
        problem += " (";
        problem += file.Option;
        problem += ")";
      }
      problems.push_back(std::move(problem));
    }
  return problems;
}

}  // namespace morvel::cli
