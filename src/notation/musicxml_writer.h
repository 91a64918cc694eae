// The MusicXML writer: renders the music model as a MusicXML 4.0 partwise
// score, one part per model part. Every musical decision is the model's;
// this file knows MusicXML's elements alone.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "music/music_score.h"

namespace morvel {

/// Writes `score` to `out`, taking each part's measures from `measures` as
/// it goes; `outName` names the output in error texts. Throws what
/// `measures` throws, std::logic_error for a pitch outside MusicXML's
/// octaves 0 to 9, std::runtime_error when writing fails.
void WriteMusicXml(const music::Score& score,
                   const music::PartMeasures& measures, std::ostream& out,
                   const std::string& outName);

/// As WriteMusicXml, with no indentation: for the compressed container,
/// whose text only programs read. Indentation is a third of a big score's
/// text, and deflating it cost a quarter of the run.
void WriteCompactMusicXml(const music::Score& score,
                          const music::PartMeasures& measures,
                          std::ostream& out, const std::string& outName);

/// The document type line of a partwise MusicXML 4.0 score.
inline constexpr std::string_view kMusicXmlDoctype =
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
    "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">";

}  // namespace morvel
