// The formats a run writes, in one table: each row names the format, the
// file endings that ask for it, the writer that renders the music model in
// it and the program that plays it for --verify. Options, score targets,
// the pipeline, the batch, the verification and the window all read it; a
// new format is one row here plus its writer.
#pragma once

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "music/music_score.h"
#include "notation/musicxml_writer.h"
#include "notation/readable_score.h"

namespace morvel {

/// The kind of score a run writes: MusicXML as text or in its compressed
/// container (.mxl).
enum class ScoreFormat { LilyPond, MusicXml, Mxl };

/// The family of a format's text. The default LilyPond score is the one
/// form not rendered from the music model: it streams on its own path.
enum class ScoreWriter { LilyPond, MusicXml };

/// Renders a built score to `out` (named `outName` in error texts), taking
/// each part's measures from `measures` as it goes.
using ScoreRenderer = void (*)(const music::Score& score,
                               const music::PartMeasures& measures,
                               std::ostream& out, const std::string& outName);

struct FormatRow {
  ScoreFormat Format;
  std::string_view Name;         ///< as --format takes it
  std::string_view Ending;       ///< of the files this program writes
  std::string_view OtherEnding;  ///< also asks for it in an -o name, or ""
  ScoreWriter Writer;
  ScoreRenderer Render;
  bool OctavesZeroToNine;   ///< the format holds no pitch outside them
  bool Container;           ///< the text goes into a ZIP container
  std::string_view Player;  ///< the program --verify plays it with
  /// The measures are built on a second thread while the text is written.
  /// It pays where writing weighs as much as building: MusicXML. LilyPond's
  /// text is light, and a container's compression takes the second core.
  bool BuildAhead;
};

inline constexpr std::array<FormatRow, 3> kScoreFormats = {{
    {ScoreFormat::LilyPond, "lilypond", ".ly", "", ScoreWriter::LilyPond,
     &WriteReadableScore, false, false, "lilypond", false},
    {ScoreFormat::MusicXml, "musicxml", ".musicxml", ".xml",
     ScoreWriter::MusicXml, &WriteMusicXml, true, false, "mscore3", true},
    {ScoreFormat::Mxl, "mxl", ".mxl", "", ScoreWriter::MusicXml,
     &WriteCompactMusicXml, true, true, "mscore3", false},
}};

/// The row of `format`.
const FormatRow& FormatOf(ScoreFormat format);

/// Whether `format` is MusicXML, in either form.
inline bool IsMusicXml(ScoreFormat format) {
  return FormatOf(format).Writer == ScoreWriter::MusicXml;
}

/// The format --format names `name`, or nothing.
std::optional<ScoreFormat> FormatNamed(std::string_view name);

/// The format a file name asks for by its ending, in any letter case, or
/// nothing.
std::optional<ScoreFormat> FormatOfName(const std::string& path);

}  // namespace morvel
