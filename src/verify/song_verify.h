// Verification: plays a score into MIDI (LilyPond engraves it, MuseScore
// plays MusicXML) and compares the MIDI with the notes the song sounds. A
// readable score is held to the song as it plays, read here on its own:
// nothing of it asks the plan or the builder what they decided, so a fault
// in their rules shows as a difference.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "music/line_grid.h"
#include "song/playback.h"
#include "song/song_reading.h"
#include "song/track_shares.h"
#include "verify/song_notes.h"
#include "verify/song_timing.h"
#include "verify/voice_range.h"
#include "verify/written_score.h"

namespace morvel {

struct VerifyResult {
  bool Passed = false;
  std::string Player = "LilyPond";  ///< the program that made the MIDI
  int VoicesCompared = 0;
  std::vector<RangeShift> Shifts;     ///< verified with these octaves instead
  std::vector<std::string> Notes;     ///< what could not be compared, and why
  std::vector<std::string> Problems;  ///< LilyPond errors and differences
};

/// How a score is played into MIDI, as its format's row says: by which
/// program, read as what.
struct ScorePlay {
  std::string Program;         ///< LilyPond, or MuseScore for MusicXML
  bool MusicXml = false;       ///< MuseScore plays the score as MusicXML
  std::string Ending = ".ly";  ///< MuseScore tells a container by it
  /// The score holds no pitch outside MusicXML's octaves 0 to 9.
  bool OctavesZeroToNine = false;
};

/// Engraves `scoreText` with LilyPond at `lilypond` (unless `midi` is given)
/// and compares its MIDI with `voices`, its tempo with `quarterTempo`
/// (quarter notes a minute) when given, and its tempo map with `timing`.
/// `timeLimit` replaces the one that grows with the score. `midiScale`: how
/// many times longer the MIDI plays each note than written (see
/// notation/midi_tempo.h).
VerifyResult VerifyScore(const std::string& scoreText,
                         const std::vector<VoiceNotes>& voices,
                         const ConversionSettings& settings,
                         const std::string& lilypond,
                         const std::optional<std::string>& midi,
                         std::optional<double> quarterTempo = std::nullopt,
                         std::optional<std::chrono::seconds> timeLimit = {},
                         const std::vector<TimingPoint>& timing = {},
                         int32_t midiScale = 1);

/// Plays the MusicXML `score` into MIDI with `museScore` and compares it
/// with `voices`: the score's text, or the bytes of its compressed
/// container when `ending` is a container's, as MuseScore reads either.
VerifyResult VerifyMusicXml(const std::string& score,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const std::string& museScore,
                            const std::string& ending = ".musicxml",
                            std::optional<std::chrono::seconds> timeLimit = {},
                            const std::vector<TimingPoint>& timing = {});

/// Plays `scoreText` with `player` and compares the MIDI with `voices`.
VerifyResult PlayAndCompare(const std::string& scoreText,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const ScorePlay& player,
                            std::optional<std::chrono::seconds> timeLimit);

/// Verifies the readable score `scoreText` (or, when given, the MIDI made
/// of it) of the song `model` against how the song plays: each voice's
/// onsets, keys and lengths, its tempo and the moments it reaches.
/// `settings` are the ones the score was written with.
VerifyResult VerifyReadableScore(const SongReading& model,
                                 const WrittenScore& written,
                                 const ConversionSettings& settings,
                                 const std::string& scoreText,
                                 const ScorePlay& player,
                                 const std::optional<std::string>& midi,
                                 std::optional<std::chrono::seconds> timeLimit);

}  // namespace morvel
