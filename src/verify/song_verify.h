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
#include "song/score_model.h"
#include "song/track_shares.h"
#include "verify/song_notes.h"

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

/// How a score is played into MIDI, as its format's row says: by which
/// program, read as what.
struct ScorePlay {
  std::string Program;         ///< LilyPond, or MuseScore for MusicXML
  bool MusicXml = false;       ///< MuseScore plays the score as MusicXML
  std::string Ending = ".ly";  ///< MuseScore tells a container by it
  /// The score holds no pitch outside MusicXML's octaves 0 to 9.
  bool OctavesZeroToNine = false;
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

/// Voices whose keys MuseScore cannot play from MusicXML whole are left
/// out of the comparison; one note for each.
std::vector<std::string> LeaveOutWideVoices(std::vector<VoiceNotes>& voices);

/// One staff (or pair of staves) of a readable score, as the score writes
/// it: facts the written score carries, not rules to derive them by.
struct WrittenVoice {
  int Track = 0;               ///< the track it plays
  std::vector<int> KitTracks;  ///< further tracks on its staff
  /// Tracks it shares with another staff, by the instruments each takes.
  TrackShares Shares;
  bool Kit = false;  ///< a drum staff
  /// A kit: the MIDI key the score writes for the hits of each instrument
  /// ("0A"), or of one pitch of a drum machine ("0B:36").
  std::map<std::string, int> KeyOfInstrument;
  int OtherKey = 36;    ///< a kit: the key of an instrument named nowhere
  int OctaveShift = 0;  ///< octaves the voice is written above the song
  int Staves = 1;       ///< two for a voice split over two staves
  /// Semitones the notes are written above their sound; the score's MIDI
  /// sounds them at their sound all the same, which is what is compared.
  int Transposition = 0;
};

/// A readable score as written, beside the song and the user's choices.
struct WrittenScore {
  std::vector<WrittenVoice> Voices;  ///< in score order
  /// Where a line changes its note value, how the song's lines map onto
  /// the score's units; no sections: a unit is a line.
  music::LineGrid Grid;
  /// Lines (from the song's start) where the score begins its bars again,
  /// as a pattern break makes it.
  std::vector<int64_t> BarCuts;
  bool TempoMarked = false;  ///< the score marks the song's tempo
};

/// Verifies the readable score `scoreText` (or, when given, the MIDI made
/// of it) of the song `model` against how the song plays: each voice's
/// onsets, keys and lengths, its tempo and the moments it reaches.
/// `settings` are the ones the score was written with.
VerifyResult VerifyReadableScore(const ScoreModel& model,
                                 const WrittenScore& written,
                                 const ConversionSettings& settings,
                                 const std::string& scoreText,
                                 const ScorePlay& player,
                                 const std::optional<std::string>& midi,
                                 std::optional<std::chrono::seconds> timeLimit);

/// "StimmeB (track 2)".
std::string VoiceLabel(int track);

/// "StimmeB": the voice of `track` as the default score names it, for
/// reports that name the voice apart from its track.
std::string TrackVoiceName(int track);

}  // namespace morvel
