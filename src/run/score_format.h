// The formats a run writes, in one table: each row names the format, the
// file endings that ask for it, the writer that renders the music model in
// it (or writes the song straight from its playback), the program that
// plays it for --verify, whether --render, --parts and --workdir apply to
// it and what --help says of it. Options, score targets, the pipeline, the
// batch, the verification and the window all read it; a new format is one
// row here plus its writer.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "music/music_score.h"
#include "notation/musicxml_writer.h"
#include "notation/readable_score.h"
#include "run/song_midi.h"

namespace morvel {

/// The kind of score a run writes: MusicXML as text or in its compressed
/// container (.mxl), or the song itself as a Standard MIDI File.
enum class ScoreFormat { LilyPond, MusicXml, Mxl, Midi };

/// The family of a format's text. The default LilyPond score is the one
/// form not rendered from the music model: it streams on its own path.
enum class ScoreWriter { LilyPond, MusicXml, Midi };

/// The program that plays a score into MIDI for --verify; None where no
/// program does, and --verify refuses the format; Itself where the file is
/// MIDI already, and --verify holds it to the song as it is.
enum class ScorePlayer { None, LilyPond, MuseScore, Itself };

/// Renders a built score to `out` (named `outName` in error texts), taking
/// each part's measures from `measures` as it goes.
using ScoreRenderer = void (*)(const music::Score& score,
                               const music::PartMeasures& measures,
                               std::ostream& out, const std::string& outName);

/// Writes the song of `model` straight from its playback reading, a track
/// for each part of `plan`, to `out` (named `outName` in error texts);
/// adds to `notes` what it could not write as the song asks.
using PlayedWriter = ConversionStatistics (*)(
    const SongReading& model, const ReadablePlan& plan,
    const ConversionSettings& settings, std::ostream& out,
    const std::string& outName, std::vector<std::string>& notes);

struct FormatRow {
  ScoreFormat Format;
  std::string_view Name;         ///< as --format takes it
  std::string_view Title;        ///< as messages name it: "MusicXML"
  std::string_view Note;         ///< said of it in --format's help, or ""
  std::string_view Ending;       ///< of the files this program writes
  std::string_view OtherEnding;  ///< also asks for it in an -o name, or ""
  ScoreWriter Writer;
  /// Renders the music model; null where Play writes the format.
  ScoreRenderer Render;
  /// Writes the song as it plays, with a readable plan's parts: a run of
  /// it reads the song as --readable does, asked or not. Null where Render
  /// writes the format.
  PlayedWriter Play;
  bool OctavesZeroToNine;  ///< the format holds no pitch outside them
  bool Container;          ///< the text goes into a (binary) ZIP container
  /// What the file is, where it is binary and no terminal should show it
  /// ("the compressed MusicXML container"); "" for text.
  std::string_view Binary;
  ScorePlayer Player;  ///< plays it for --verify
  bool Engraved;       ///< --render engraves it into PDF and MIDI beside it
  /// Why --parts does not apply to it, or "" where it writes the parts.
  std::string_view NoParts;
  /// The measures are built on a second thread while the text is written.
  /// It pays where writing weighs as much as building: MusicXML, in its
  /// container too, whose compression takes a third thread and about as
  /// long again. LilyPond's text is light.
  bool BuildAhead;
  /// The text goes to its target from a thread of its own: a file of tens
  /// of megabytes keeps the system busy a third as long as its writing.
  bool WriteBehind;
  /// Why --workdir (which writes what the window writes: the LilyPond
  /// score, MusicXML beside it) does not write it, or "" where it does.
  std::string_view NoWorkDirectory = "";
};

/// The formats; the first is the one written when nothing asks for another.
inline constexpr std::array<FormatRow, 4> kScoreFormats = {{
    {.Format = ScoreFormat::LilyPond,
     .Name = "lilypond",
     .Title = "LilyPond",
     .Note = "",
     .Ending = ".ly",
     .OtherEnding = "",
     .Writer = ScoreWriter::LilyPond,
     .Render = &WriteReadableScore,
     .Play = nullptr,
     .OctavesZeroToNine = false,
     .Container = false,
     .Binary = "",
     .Player = ScorePlayer::LilyPond,
     .Engraved = true,
     .NoParts = "",
     .BuildAhead = false,
     .WriteBehind = false,
     .NoWorkDirectory = ""},
    {.Format = ScoreFormat::MusicXml,
     .Name = "musicxml",
     .Title = "MusicXML",
     .Note = "",
     .Ending = ".musicxml",
     .OtherEnding = ".xml",
     .Writer = ScoreWriter::MusicXml,
     .Render = &WriteMusicXml,
     .Play = nullptr,
     .OctavesZeroToNine = true,
     .Container = false,
     .Binary = "",
     .Player = ScorePlayer::MuseScore,
     .Engraved = false,
     .NoParts = "a MusicXML score holds its parts already, and notation "
                "programs print each of them",
     .BuildAhead = true,
     .WriteBehind = true,
     .NoWorkDirectory = ""},
    {.Format = ScoreFormat::Mxl,
     .Name = "mxl",
     .Title = "MusicXML",
     .Note = "compressed",
     .Ending = ".mxl",
     .OtherEnding = "",
     .Writer = ScoreWriter::MusicXml,
     .Render = &WriteCompactMusicXml,
     .Play = nullptr,
     .OctavesZeroToNine = true,
     .Container = true,
     .Binary = "the compressed MusicXML container",
     .Player = ScorePlayer::MuseScore,
     .Engraved = false,
     .NoParts = "a MusicXML score holds its parts already, and notation "
                "programs print each of them",
     .BuildAhead = true,
     .WriteBehind = false,
     .NoWorkDirectory = "mxl belongs to the direct form"},
    // The song itself, not a score of it: no notation in between, so
    // nothing to engrave or to split into parts; --verify reads the file
    // and holds it to the song's playback.
    {.Format = ScoreFormat::Midi,
     .Name = "midi",
     .Title = "MIDI",
     .Note = "the song as it plays",
     .Ending = ".mid",
     .OtherEnding = ".midi",
     .Writer = ScoreWriter::Midi,
     .Render = nullptr,
     .Play = &WriteSongMidi,
     .OctavesZeroToNine = false,
     .Container = false,
     .Binary = "a Standard MIDI File",
     .Player = ScorePlayer::Itself,
     .Engraved = false,
     .NoParts = "a MIDI file holds a track for each part already",
     .BuildAhead = false,
     .WriteBehind = false,
     .NoWorkDirectory = "midi belongs to the direct form"},
}};

/// The formats a lookup searches: the table above, or a test's own.
using FormatTable = std::span<const FormatRow>;

struct PlayerRow {
  ScorePlayer Player;
  std::string_view Program;  ///< looked up on PATH
  std::string_view Title;    ///< as reports name it
  std::string_view Package;  ///< the Debian package that brings it
};

inline constexpr std::array<PlayerRow, 2> kScorePlayers = {{
    {ScorePlayer::LilyPond, "lilypond", "LilyPond", "lilypond"},
    {ScorePlayer::MuseScore, "mscore3", "MuseScore", "musescore3"},
}};

/// The row of `format`; the first row where `formats` holds none.
const FormatRow& FormatOf(ScoreFormat format,
                          FormatTable formats = kScoreFormats);

/// The format --format names `name`, or nothing.
std::optional<ScoreFormat> FormatNamed(std::string_view name,
                                       FormatTable formats = kScoreFormats);

/// The format a file name asks for by its ending, in any letter case, or
/// nothing.
std::optional<ScoreFormat> FormatOfName(const std::string& path,
                                        FormatTable formats = kScoreFormats);

/// The program that plays scores as `player` names; `player` is neither
/// None nor Itself.
const PlayerRow& PlayerOf(ScorePlayer player);

}  // namespace morvel
