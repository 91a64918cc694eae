// The formats a run writes, in one table: each row names the format, the
// file endings that ask for it, the writer that makes it and the program
// that plays it for --verify. Options, score targets, the batch, the
// verification and the window all read it; a new format is one row here
// plus its writer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace morvel {

/// The kind of score a run writes: MusicXML as text or in its compressed
/// container (.mxl).
enum class ScoreFormat { LilyPond, MusicXml, Mxl };

/// The writer that makes a format's text.
enum class ScoreWriter { LilyPond, MusicXml };

struct FormatRow {
  ScoreFormat Format;
  std::string_view Name;         ///< as --format takes it
  std::string_view Ending;       ///< of the files this program writes
  std::string_view OtherEnding;  ///< also asks for it in an -o name, or ""
  ScoreWriter Writer;
  bool Container;           ///< the text goes into a ZIP container
  std::string_view Player;  ///< the program --verify plays it with
};

inline constexpr std::array<FormatRow, 3> kScoreFormats = {{
    {ScoreFormat::LilyPond, "lilypond", ".ly", "", ScoreWriter::LilyPond, false,
     "lilypond"},
    {ScoreFormat::MusicXml, "musicxml", ".musicxml", ".xml",
     ScoreWriter::MusicXml, false, "mscore3"},
    {ScoreFormat::Mxl, "mxl", ".mxl", "", ScoreWriter::MusicXml, true,
     "mscore3"},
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
