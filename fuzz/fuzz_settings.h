// Conversion choices taken from the first bytes of a fuzz input, limited to
// what the window and morvel-convert offer: the settings, then the kind of
// score (readable or default, LilyPond, MusicXML or .mxl, beat rhythm, drum
// staves forced either way, the players' parts) and what the readable score
// hears (tracks turned off, note columns switched off).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/readable_request.h"
#include "core/settings.h"
#include "run/pipeline.h"

namespace morvel::fuzz {

/// Bytes at the start of an input that choose the settings.
inline constexpr size_t kSettingsBytes = 22;
/// Bytes after them that choose the kind of score.
inline constexpr size_t kScoreChoiceBytes = 8;
/// Bytes in front of the song document.
inline constexpr size_t kHeadBytes = kSettingsBytes + kScoreChoiceBytes;

/// Bits of the first score choice byte; bits 1 and 2 together give the
/// format (neither, or both: LilyPond).
enum ScoreChoiceBit : uint8_t {
  kReadable = 1,
  kMusicXml = 2,
  kMxl = 4,
  kBeatRhythm = 8,
  kUserMeter = 16,       ///< as if the user chose the meter
  kUserLineValue = 32,   ///< as if the user chose the line value
  kParts = 64,           ///< a readable LilyPond score's parts too
  kLongScoreName = 128,  ///< parts of a score whose name nearly fills one
};

/// Bits of the last score choice byte: the newer fields of a request.
enum HearingChoiceBit : uint8_t {
  kInactiveTracks = 1,   ///< tracks the song turns off sound too
  kOffColumns = 2,       ///< note columns the song switches off sound too
  kUserKey = 4,          ///< as if the user chose key or mode
  kUserAccidentals = 8,  ///< as if the user chose sharps or flats
};

/// What a fuzz input asks for beyond the run's request.
struct ScoreChoices {
  ScoreFormat Format = ScoreFormat::LilyPond;
  bool Parts = false;          ///< only with a readable LilyPond score
  bool LongScoreName = false;  ///< the parts' score is named at length
};

/// Fills `settings` and `tracks` from `bytes` (kSettingsBytes of them);
/// every byte value maps to a choice the window offers.
void TakeSettings(const uint8_t* bytes, ConversionSettings& settings,
                  TrackSettings& tracks);

/// Fills `readable` and `choices` from `bytes` (kScoreChoiceBytes of them):
/// the choice bits, three masks of tracks (bit 0 is track 1): forced onto
/// a drum staff, kept pitched, clef and octave chosen by the user; then the
/// hearing bits. As the faces do, the user's own choices count only in a
/// readable score, and parts are written of a readable LilyPond score only.
void TakeScoreChoices(const uint8_t* bytes, ReadableRequest& readable,
                      ScoreChoices& choices);

/// The kHeadBytes of the window's defaults with the score choice bits
/// `choices` and the hearing bits `hearing`, for seed inputs.
std::string HeadBytes(uint8_t choices = 0, uint8_t hearing = 0);

}  // namespace morvel::fuzz
