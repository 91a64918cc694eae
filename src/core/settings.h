// The user's choices for one conversion: song-wide settings and the staff
// choices of each track, with the values derived from them at a run's start.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/choices.h"

namespace morvel {

/// Choices for the whole song; defaults are those the window shows at start.
struct ConversionSettings {
  int32_t TimeSignatureNumerator = 4;
  int32_t TimeSignatureDenominator = 4;
  int32_t LineNoteValue =
      16;  ///< one pattern line is 1/LineNoteValue of a whole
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

/// Staff choices of tracks 1 to kMaxTracks, indexed by track number. The
/// tracks after them, which scores rendered from the music model take but
/// no choice reaches, read as the defaults.
class TrackSettings {
 public:
  TrackSetting& operator[](int track) { return entries_.at(Slot(track)); }
  const TrackSetting& operator[](int track) const {
    static constexpr TrackSetting kDefaults{};
    return track > kMaxTracks ? kDefaults : entries_.at(Slot(track));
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

/// Pattern lines in one bar, the fraction of a line dropped; may be 0.
int32_t ComputeLinesPerBar(const ConversionSettings& settings);

/// "fis \minor" for key "Fis" in minor.
std::string BuildKeySignatureText(const std::string& keyName, bool majorMode);

/// Copies the user's choices from `choices` into `settings`, leaving its
/// two paths (song and application directory) as they are.
void CopyChoices(const ConversionSettings& choices,
                 ConversionSettings& settings);

/// The message shown when settings give no whole pattern line per bar, or
/// empty when they give at least one.
std::string LinesPerBarProblem(const ConversionSettings& settings);

}  // namespace morvel
