// The MusicXML writer: a MusicXML 4.0 partwise score of the score model, one
// part per voice, bars split and tied exactly as the LilyPond writers split
// them. The default form sounds as the default LilyPond score (each voice in
// the octave LilyPond's relative placement gives it); the readable form
// follows the readable plan: the song's names, true octaves, planned clefs
// and drum parts of unpitched notes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "notation/conversion_state.h"
#include "notation/readable_score.h"
#include "notation/score_model.h"

namespace morvel {

/// Writes the default form: state.Settings and state.Tracks give meter,
/// line value, key, accidentals, clefs and start octaves. Counts into
/// state.Statistics as the default LilyPond writer does. A voice whose notes
/// would leave MusicXML's octaves 0 to 9 is moved by whole octaves into
/// them; returns a note for each one moved. Throws std::runtime_error when
/// writing fails or a voice spans more than ten octaves, SongDocumentError
/// for a malformed pattern.
std::vector<std::string> WriteDefaultMusicXml(ConversionState& state,
                                              const ScoreModel& model,
                                              std::ostream& out,
                                              const std::string& outName);

/// Writes the readable form of `plan`, as WriteDefaultMusicXml does.
std::vector<std::string> WriteReadableMusicXml(ConversionState& state,
                                               const ScoreModel& model,
                                               const ReadableScore& plan,
                                               std::ostream& out,
                                               const std::string& outName);

/// Fifths of the key signature of a key name of the key list ("Fis" is 6,
/// "Bes" -2), minor keys three fewer; std::invalid_argument for another name.
int KeyFifths(std::string_view keyName, bool majorMode);

/// The document type line of a partwise MusicXML 4.0 score.
inline constexpr std::string_view kMusicXmlDoctype =
    "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 4.0 "
    "Partwise//EN\" \"http://www.musicxml.org/dtds/partwise.dtd\">";

}  // namespace morvel
