// The records one conversion works on: the user's choices, the per-track
// staff choices, the run's counters and the state of the voice being written.
// Everything lives in one ConversionState that each phase takes by reference.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/choices.h"
#include "song/song_lines.h"

namespace morvel {

/// Choices for the whole song; defaults are those the window shows at start.
struct ConversionSettings {
  int32_t TimeSignatureNumerator = 4;
  int32_t TimeSignatureDenominator = 4;
  int32_t LineNoteValue = 16;  ///< one pattern line is 1/LineNoteValue of a whole
  bool DottedNotes = true;
  bool TieNotes = true;
  bool SharpAccidentals = true;  ///< off: black keys are written as flats
  bool IndentFirstBar = true;
  bool BraceGroup = false;
  bool BracketGroup = false;
  std::string KeyName = "C";
  bool MajorMode = true;
  std::string KeySignatureText;  ///< built at run start, e.g. "fis \minor"
  std::string SongFilePath;
  std::string ApplicationDirectory;  ///< ends with the path separator

  bool operator==(const ConversionSettings&) const = default;
};

/// Staff choices of one track.
struct TrackSetting {
  bool Used = true;
  int32_t Clef = 1;  ///< 1 treble, 2 alto, 3 tenor, 4 bass
  int32_t OctaveShift = 1;

  bool operator==(const TrackSetting&) const = default;
};

/// Staff choices of tracks 1 to kMaxTracks, indexed by track number.
class TrackSettings {
 public:
  TrackSetting& operator[](int track) { return entries_.at(Slot(track)); }
  const TrackSetting& operator[](int track) const {
    return entries_.at(Slot(track));
  }

  bool operator==(const TrackSettings&) const = default;

 private:
  static size_t Slot(int track) {
    if (track < 1 || track > kMaxTracks)
      throw std::out_of_range("track number " + std::to_string(track) +
                              " is outside 1 to 16");
    return static_cast<size_t>(track - 1);
  }
  std::array<TrackSetting, kMaxTracks> entries_{};
};

/// Counters a run accumulates for its final message.
struct ConversionStatistics {
  int32_t SoundingEvents = 0;
  int32_t Rests = 0;
  int32_t ChordEvents = 0;
  int32_t NoteTies = 0;
  int32_t ChordTies = 0;
  int32_t Bars = 0;
  int32_t Voices = 0;
};

/// The bar being filled for the voice being written.
struct VoiceCursor {
  std::string BarText;
  int32_t BarPosition = 0;
  int32_t LinesPerBar = 0;
  std::string LastDuration;
  std::string PreviousPitch;
};

/// Where each pattern starts, how long it is, and the play order.
struct SongIndex {
  std::vector<int32_t> PatternStartLines;
  std::vector<int32_t> PatternLineCounts;
  std::vector<int32_t> SequencePatterns;
};

/// Date written into the score header.
struct ScoreDate {
  int Year = 0;
  std::string ShortDate;  ///< the regional short date format
};

/// Everything one conversion reads and writes, handed to every phase.
struct ConversionState {
  ConversionSettings Settings;
  TrackSettings Tracks;
  ConversionStatistics Statistics;
  int32_t CurrentVoice = 0;
  bool EventIsRest = false;
  bool EventIsChord = false;
  VoiceCursor Cursor;
  std::optional<SongLines> Lines;  ///< exists while a run holds the document
  SongIndex Index;
  int32_t UsedTrackCount = 0;
  std::optional<ScoreDate> FixedDate;  ///< set by tests; else the local date
  /// Sees every event the walker hands to the measure writer (track number,
  /// row text or "OFF", length in lines); for checks against the song.
  std::function<void(int track, std::string_view text, int64_t lines)> OnEvent;
};

/// Pattern lines in one bar, the fraction of a line dropped; may be 0.
int32_t ComputeLinesPerBar(const ConversionSettings& settings);

/// "fis \minor" for key "Fis" in minor.
std::string BuildKeySignatureText(const std::string& keyName, bool majorMode);

/// Copies the user's choices from `choices` into `settings`, leaving its
/// two paths (song and application directory) as they are.
void CopyChoices(const ConversionSettings& choices,
                 ConversionSettings& settings);

/// Sets the six counters to 0; Voices is left alone.
void ResetStatistics(ConversionStatistics& statistics);

}  // namespace morvel
