// Small song documents and archives made inside tests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace morvel::test {

struct FixtureRow {
  int Line = 0;
  std::vector<std::string> Cells;  ///< note column texts, e.g. "C-4", "OFF"
};
struct FixtureTrack {
  std::vector<FixtureRow> Rows;
};
struct FixturePattern {
  int Lines = 64;
  std::vector<FixtureTrack> Tracks;
};

/// A song document in the layout Renoise writes: pattern pool, then sequence.
std::string MakeSongDocument(const std::vector<FixturePattern>& patterns,
                             const std::vector<int>& sequence);

/// One pattern of `lines` lines played once, track 1 holding `rows`.
std::string OneTrackSong(const std::vector<FixtureRow>& rows, int lines = 16);

/// What a song document holds before its patterns.
struct SongHead {
  std::string Name = "Untitled", Artist = "By Somebody";
  int Tempo = 125, LinesPerBeat = 4;
  std::vector<std::string> Tracks, Instruments;
};

/// A song of one pattern of `lines` lines with `head` before its patterns,
/// as Renoise writes it: song data in 4/4, instruments, sequencer tracks and
/// a master track.
std::string SongWithHead(const SongHead& head,
                         const std::vector<FixtureTrack>& tracks,
                         int lines = 16);

/// An effect command on a line of a pattern: its code and value as the
/// song writes them ("ZT", "8C").
struct FixtureEffect {
  int Track = 1;  ///< 1 for the first track; 0: the master track
  int Line = 0;
  std::string Number, Value;
};

/// A song as Renoise plays it (a cell may name its volume and delay:
/// "C-4 40", "C-4 .. 90"; an empty cell is an empty note column,
/// "<NoteColumn/>"):
/// header speed, effect commands per pattern,
/// and per sequence entry the tracks it mutes (counted from 0 over the
/// song's tracks, as the document does).
struct PlayedSong {
  int DocumentVersion = 63;
  int Tempo = 125, LinesPerBeat = 4;  ///< LinesPerBeat 0: none written
  /// PlaybackEngineVersion and TicksPerLine; none: not written.
  std::optional<int> EngineVersion, TicksPerLine;
  std::vector<FixturePattern> Patterns;
  std::vector<std::vector<FixtureEffect>> Effects;  ///< by pattern
  std::vector<int> Sequence;
  std::vector<std::vector<int>> Muted;  ///< by sequence entry
  /// By sequence entry: the section it starts, by its name; none: it
  /// starts none.
  std::vector<std::optional<std::string>> Sections;
};

/// The document of `song`, with a header, sequencer tracks named "T1"..
/// and a master track.
std::string MakePlayedSong(const PlayedSong& song);

/// `document` (from the builders above) with each pattern track that holds
/// no line written as the one tag `tag`, as old documents write an empty
/// track ("<PatternTrack type="PatternTrack"/>").
std::string EmptyTracksAsOneTag(
    std::string document,
    const std::string& tag = "<PatternTrack type=\"PatternTrack\"/>");

struct ZipEntry {
  std::string Name;
  std::string Data;
  bool Deflate = true;
};

/// Writes a ZIP archive with libzip; throws on failure.
void WriteZip(const std::filesystem::path& path,
              const std::vector<ZipEntry>& entries);

/// The entries of the ZIP archive `bytes`, in order, read with libzip
/// (Deflate: compressed at all); throws naming libzip's reason.
std::vector<ZipEntry> ReadZip(const std::string& bytes);

/// A song archive holding `document` as "Song.xml".
void WriteSong(const std::filesystem::path& path, const std::string& document);

/// A fresh directory removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  /// The path with a trailing separator, as the application directory is.
  std::string Directory() const { return (path_ / "").string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace morvel::test
