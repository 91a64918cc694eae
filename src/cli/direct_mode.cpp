/*
 * Converts one song entirely in memory and, as a separate step, puts finished bytes on disk. A
 * single ConversionState passes through the phases, each building on the one before: settings,
 * document lines, index, track usage, score. Foreseen failures come back as a result with a
 * message, while others leave as exceptions. The file writer knows nothing of songs and replaces
 * its target only once every byte is written.
 */
#include "cli/direct_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "core/run.h"
#include "notation/score_file.h"
#include "notation/track_walker.h"
#include "song/song_archive.h"
#include "song/song_index.h"
#include "song/track_usage.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;

SongConversion WithoutScore(std::string reason) {
  SongConversion result;
  result.Message = std::move(reason);
  return result;
}

// Tracks count from 1 and the last is included: with UsedTrackCount 3 and track 2 unused, the
// result is 1, 3.
std::vector<int> ConvertedTracks(const ConversionState& state) {
  std::vector<int> tracks;
  for (int track = 1; track <= state.UsedTrackCount; ++track)
    if (state.Tracks[track].Used) tracks.push_back(track);
  return tracks;
}

// The text is built before the stack unwinds, so the close and unlink of ~TemporaryFile cannot
// change the error reported.
std::runtime_error FileError(const std::string& what, const std::string& path,
                             int error) {
  return std::runtime_error("cannot " + what + " " + path + ": " +
                            std::strerror(error));
}

// Closes the descriptor and removes the temporary file unless released.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  // Forgets the descriptor even when close fails, so that the destructor never closes it a second
  // time.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }
  void Release() { path_.clear(); }

 private:
  std::string path_;
  int fd_;
};

}  // namespace

SongConversion ConvertSong(const std::string& songPath,
                           const ConversionSettings& settings,
                           const TrackSettings& tracks, bool recordEvents) {
  std::error_code ignored;
  if (!fs::is_regular_file(songPath, ignored))
    return WithoutScore(std::string(kSongNotFoundMessage));
  if (std::string problem = LinesPerBarProblem(settings); !problem.empty())
    return WithoutScore(std::move(problem));

  ConversionState state;
  state.Settings = settings;
  state.Settings.SongFilePath = songPath;
  state.Settings.ApplicationDirectory.clear();
  state.Settings.KeySignatureText =
      BuildKeySignatureText(settings.KeyName, settings.MajorMode);
  state.Tracks = tracks;
  ResetStatistics(state.Statistics);

  std::string document;
  // Only reading the archive is guarded. What the later phases throw over a malformed document
  // goes on to the caller.
  try {
    document = ReadSongDocument(songPath);
  } catch (const std::runtime_error& error) {
    return WithoutScore(error.what());
  }
  state.Lines.emplace(std::move(document));
  IndexSongLines(*state.Lines, state.Index);

  SongConversion result;
  if (!AnalyseTrackUsage(state)) {
    result.Message = std::string(kNoNotesMessage);
    result.Statistics = state.Statistics;
    return result;
  }
  // Must be set before WriteScore, which walks the tracks. The text is copied, as a view need not
  // outlive the call.
  if (recordEvents)
    state.OnEvent = [&result](int track, std::string_view text, int64_t lines) {
      result.Events.push_back({track, std::string(text), lines});
    };
  std::ostringstream score;
  ScoreFile file(score, songPath + " (score in memory)");
  WriteScore(state, file);
  result.HasScore = true;
  result.Score = std::move(score).str();
  result.Statistics = state.Statistics;
  result.VoiceTracks = ConvertedTracks(state);
  result.Message = BuildStatisticsMessage(
      state.Statistics, state.Settings.TimeSignatureNumerator);
  return result;
}

void WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const fs::path target(path);
  const fs::path directory =
      target.has_parent_path() ? target.parent_path() : fs::path(".");
  // The file lies beside its target because rename cannot cross file systems. mkstemp fills in the
  // X's in place, so pattern then holds the real name.
  std::string pattern =
      (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) throw FileError("create a temporary file for", path, errno);
  TemporaryFile temporary(pattern, fd);
  // mkstemp makes the file private; a score is as readable as any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A umask of 022 gives mode 0644.
  if (::fchmod(fd, 0666 & ~mask) != 0)
    throw FileError("set the mode of", path, errno);
  // write may take fewer bytes than offered, so the loop goes on from where it stopped.
  for (size_t written = 0; written < bytes.size();) {
    const ssize_t n =
        ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError("write", path, errno);
    written += static_cast<size_t>(n);
  }
  // Closing can still report a failed write, so it must come before the rename, while the earlier
  // file is untouched.
  if (temporary.Close() != 0) throw FileError("write", path, errno);
  if (::rename(temporary.Path().c_str(), path.c_str()) != 0)
    throw FileError("replace", path, errno);
  // The temporary name is gone after the rename; until here, every failure removes the file.
  temporary.Release();
}

}  // namespace morvel::cli
