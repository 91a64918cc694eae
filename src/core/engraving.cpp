#include "core/engraving.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/temporary_files.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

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

std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty())
    return std::nullopt;
  return value;
}

// Copies `from` over the file the link `to` leads to, in that file's folder,
// which may lie on another file system than ours.
std::optional<std::string> CopyThroughLink(const std::string& from,
                                           const std::string& to) {
  try {
    std::ifstream in(from, std::ios::binary);
    if (!in) return "cannot read " + from + ": " + std::strerror(errno);
    AtomicFile file(to, {}, LinkPolicy::WriteThrough);
    file.Stream() << in.rdbuf();
    file.Commit();
  } catch (const std::runtime_error& error) {
    return std::string(error.what());
  }
  return std::nullopt;
}

// "file:line:col" — the file itself may hold colons, so the numbers are
// taken from the right.
void ParseLocation(std::string_view location, LilyPondError& error) {
  const size_t columnColon = location.rfind(':');
  if (columnColon == std::string_view::npos) return;
  const size_t lineColon = location.rfind(':', columnColon - 1);
  if (columnColon == 0 || lineColon == std::string_view::npos) return;
  const auto line =
      ParseNumber(location.substr(lineColon + 1, columnColon - lineColon - 1));
  const auto column = ParseNumber(location.substr(columnColon + 1));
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
    if (folder.empty()) folder.push_back('.');
    const std::filesystem::path candidate =
        std::filesystem::path(folder) / program;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate.string();
  }
  return std::nullopt;
}

std::vector<std::string> LilyPondEnvironment(const std::string& lilypond) {
  constexpr char kLibraryVariable[] = "LILYPOND_LIBDIR";
  if (std::getenv(kLibraryVariable) != nullptr) return {};
  std::error_code error;
  const fs::path program = fs::canonical(lilypond, error);
  if (error) return {};
  const fs::path prefix = program.parent_path().parent_path();
  std::vector<fs::path> versions;
  for (fs::directory_iterator entry(prefix / "share" / "lilypond", error), end;
       !error && entry != end; entry.increment(error))
    if (entry->is_directory(error))
      versions.push_back(entry->path().filename());
  if (versions.size() != 1) return {};
  const auto compiled = [&versions](const fs::path& lib) {
    std::error_code ignored;
    const fs::path folder = lib / "lilypond" / versions.front();
    return fs::is_directory(folder / "ccache" / "lily", ignored)
               ? std::optional<fs::path>(folder)
               : std::nullopt;
  };
  std::vector<fs::path> found;
  const fs::path lib = prefix / "lib";
  if (const auto folder = compiled(lib)) found.push_back(*folder);
  for (fs::directory_iterator entry(lib, error), end; !error && entry != end;
       entry.increment(error))
    if (const auto folder = compiled(entry->path())) found.push_back(*folder);
  if (found.size() != 1) return {};
  return {std::string(kLibraryVariable) + "=" + found.front().string()};
}

EngravingPlace PrepareEngraving(const std::string& score) {
  EngravingPlace place;
  place.Score = score;
  const fs::path scorePath(score);
  place.Folder = scorePath.has_parent_path() ? scorePath.parent_path().string()
                                             : std::string(".");
  // LilyPond writes scratch files of its own beside its output
  // ("lilypond-tmp-…"): in a folder of ours they go with it. Not kept open:
  // each of many songs engraved at once would hold one more descriptor, and
  // what we know is removed by name.
  place.Directory = CreateTemporaryDirectory(place.Folder, ".morvel-", false);
  place.Base = place.Directory.Path + "/score";
  // Relative, so that the link holds however the folder is named.
  const std::string link = place.Base + ".ly";
  const std::string target = "../" + scorePath.filename().string();
  if (::symlink(target.c_str(), link.c_str()) != 0) {
    const int error = errno;
    RemoveEngravingTemporaries(place);
    throw std::runtime_error("cannot write in " + place.Folder + ": " +
                             std::strerror(error));
  }
  return place;
}

namespace {

// The base name as LilyPond is given it, from the score's folder.
std::string BaseFromFolder(const EngravingPlace& place) {
  return "./" + fs::path(place.Directory.Path).filename().string() + "/" +
         fs::path(place.Base).filename().string();
}

}  // namespace

std::vector<std::string> EngravingArguments(const EngravingPlace& place,
                                            bool midiOnly) {
  const std::string base = BaseFromFolder(place);
  std::vector<std::string> arguments = {"--loglevel=ERROR"};
  if (midiOnly) arguments.push_back("-dno-print-pages");
  arguments.insert(arguments.end(), {"-o", base, base + ".ly"});
  return arguments;
}

std::optional<std::string> MoveEngravingIntoPlace(const EngravingPlace& place,
                                                  bool midiOnly,
                                                  LinkPolicy links) {
  const std::string target = fs::path(place.Score).replace_extension().string();
  const std::string pdf = place.Base + ".pdf";
  const std::string midi = place.Base + ".midi";
  std::error_code ignored;
  if (!midiOnly && !fs::is_regular_file(pdf, ignored))
    return std::string("LilyPond ended without writing a PDF");
  if (midiOnly && !fs::is_regular_file(midi, ignored))
    return std::string("LilyPond ended without writing a MIDI file");
  // rename() replaces the old file in one step, never leaving half of one.
  for (const auto& [from, to] :
       {std::pair(pdf, target + ".pdf"), std::pair(midi, target + ".midi")}) {
    if (!fs::is_regular_file(from, ignored)) continue;
    if (links == LinkPolicy::WriteThrough && fs::is_symlink(to, ignored)) {
      if (auto why = CopyThroughLink(from, to)) return why;
      continue;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0)
      return "cannot write " + to + ": " + std::strerror(errno);
  }
  return std::nullopt;
}

void RemoveEngravingTemporaries(EngravingPlace& place) {
  if (place.Directory.Path.empty()) return;
  // By name first, which takes no descriptor: a run may have used up all it
  // may open. What LilyPond left besides is found by a listing.
  for (const char* ending : {".ly", ".pdf", ".midi"})
    ::unlink((place.Base + ending).c_str());
  RemoveTemporaryDirectory(place.Directory);
  place.Directory = {};
}

std::string WithScoreName(std::string_view log, const EngravingPlace& place) {
  const std::string link = BaseFromFolder(place) + ".ly";
  std::string named(log);
  for (size_t at = named.find(link); at != std::string::npos;
       at = named.find(link, at + place.Score.size()))
    named.replace(at, link.size(), place.Score);
  return named;
}

std::vector<std::string> EngravingProblems(const std::string& failure,
                                           bool killed, std::string_view log) {
  // LilyPond logs errors only, and may still exit with 0 after one.
  std::vector<std::string> problems = NonEmptyLines(log);
  if (!failure.empty() && (killed || problems.empty()))
    problems.insert(problems.begin(), failure);
  return problems;
}

std::optional<LilyPondError> FirstLilyPondError(std::string_view log) {
  constexpr std::string_view kMark = "error: ";
  for (const std::string& line : NonEmptyLines(log)) {
    const size_t mark = line.find(kMark);
    if (mark == std::string::npos) continue;
    LilyPondError error;
    error.Text = line;
    error.Message = line.substr(mark + kMark.size());
    // "file:line:col: error: ..."; "fatal error: ..." names no place.
    if (mark >= 2 && line.compare(mark - 2, 2, ": ") == 0)
      ParseLocation(std::string_view(line).substr(0, mark - 2), error);
    return error;
  }
  return std::nullopt;
}

}  // namespace morvel
