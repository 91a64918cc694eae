// --verify: engraves a song's score with LilyPond (or plays a MusicXML score
// with MuseScore) and compares the MIDI it makes with the notes the
// converter read from the song.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "run/direct_conversion.h"
#include "run/song_notes.h"

namespace morvel {

/// A voice whose keys would leave MIDI's 0..127 as LilyPond places it.
struct RangeShift {
  int Track = 0;
  int LowKey = 0;  ///< keys the voice spans at its chosen octave
  int HighKey = 0;
  std::optional<int> OctaveShift;  ///< the start octave that fits; none fits
};

struct VerifyResult {
  bool Passed = false;
  std::string Player = "LilyPond";  ///< the program that made the MIDI
  int VoicesCompared = 0;
  std::vector<RangeShift> Shifts;     ///< verified with these octaves instead
  std::vector<std::string> Notes;     ///< what could not be compared, and why
  std::vector<std::string> Problems;  ///< LilyPond errors and differences
};

/// Voices that leave the MIDI key range at the octaves of `tracks`.
std::vector<RangeShift> OutOfRangeVoices(const std::vector<VoiceNotes>& voices,
                                         const TrackSettings& tracks,
                                         bool sharpAccidentals);

/// A moment the score must reach at the song's time: a change of speed,
/// or the end.
struct TimingPoint {
  double Quarters = 0;  ///< quarter notes into the score
  double Seconds = 0;   ///< when the song plays it
  std::string Where;    ///< "bar 12", for the report
};

/// Verifies the score of `conversion` (made with `recordEvents`), or of
/// its readable score's part `part` (see score_parts.h); `lilypond` is
/// MuseScore for a MusicXML score. Uses `renderedMidi` when given and no
/// voice needs another octave; else engraves a copy in a temporary
/// directory, with the octaves of out-of-range voices moved into range.
VerifyResult VerifySong(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const SongConversion& conversion,
                        const std::string& lilypond,
                        const std::optional<std::string>& renderedMidi,
                        std::optional<std::chrono::seconds> timeLimit = {},
                        std::optional<size_t> part = {});

/// Engraves `scoreText` (unless `midi` is given) and compares its MIDI with
/// `voices`, its tempo with `quarterTempo` (quarter notes a minute) when
/// given, and its tempo map with `timing`. `timeLimit` replaces the one
/// that grows with the score. `midiScale`: how many times longer the MIDI
/// plays each note than written (see notation/midi_tempo.h).
VerifyResult VerifyScore(const std::string& scoreText,
                         const std::vector<VoiceNotes>& voices,
                         const ConversionSettings& settings,
                         const std::string& lilypond,
                         const std::optional<std::string>& midi,
                         std::optional<double> quarterTempo = std::nullopt,
                         std::optional<std::chrono::seconds> timeLimit = {},
                         const std::vector<TimingPoint>& timing = {},
                         int32_t midiScale = 1);

/// The MuseScore program that plays a MusicXML score into MIDI.
inline const std::string kMuseScore(PlayerOf(ScorePlayer::MuseScore).Program);

/// Plays the MusicXML `score` into MIDI with `museScore` and compares it
/// with `voices`: the score's text, or the bytes of its compressed
/// container when `format` is Mxl, as MuseScore reads either.
VerifyResult VerifyMusicXml(const std::string& score,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const std::string& museScore,
                            ScoreFormat format = ScoreFormat::MusicXml,
                            std::optional<std::chrono::seconds> timeLimit = {},
                            const std::vector<TimingPoint>& timing = {});

/// "StimmeB (track 2)".
std::string VoiceLabel(int track);

/// "StimmeB": the voice of `track` as the default score names it, for
/// reports that name the voice apart from its track.
std::string TrackVoiceName(int track);

}  // namespace morvel
