// What the user says a song's parts are, as its arrangement file holds it:
// which tracks each player plays, the part's names and instrument, how it is
// written, and which drum piece each drum instrument or sample strikes.
// Every choice is optional: a value left out keeps the converter's own guess.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// The format version this program reads and writes.
inline constexpr int32_t kArrangementVersion = 1;
/// Track numbers a part may name, from 1.
inline constexpr int32_t kMaxArrangementTrack = 999;
/// Drum map instrument numbers, 00 to FE (FF is Renoise's "no instrument").
inline constexpr int32_t kMaxArrangementInstrument = 0xFE;
/// A file beyond this is refused before it is read.
inline constexpr size_t kMaxArrangementBytes = size_t{1} << 20;

/// The clefs a part may ask for, spelled as the music layer reads them.
inline constexpr std::array<std::string_view, 21> kArrangementClefs = {
    "treble",   "treble^8", "treble_8",  "treble^15", "treble_15", "bass",
    "bass^8",   "bass_8",   "bass^15",   "bass_15",   "alto",      "alto^8",
    "alto_8",   "alto^15",  "alto_15",   "tenor",     "tenor^8",   "tenor_8",
    "tenor^15", "tenor_15", "percussion"};

/// Where a value stands in the file it was read from, for the messages of
/// later checks. Where a choice was written says nothing about the choice,
/// so any two positions compare equal.
struct FilePosition {
  int32_t Line = 0;  ///< from 1; 0 when not read from a file

  bool operator==(const FilePosition&) const { return true; }
};

/// One player's part.
struct ArrangementPart {
  /// The song's tracks (from 1) the part plays, at least one; no track is
  /// in two parts.
  std::vector<int32_t> Tracks;
  std::optional<std::string> Name;
  std::optional<std::string> ShortName;   ///< the name on later systems
  std::optional<std::string> Instrument;  ///< an instrument's name
  std::optional<int32_t> Octave;          ///< octaves the notes move, -3 to 3
  std::optional<int32_t> Staves;          ///< 1 or 2
  /// One of kArrangementClefs; only with one staff.
  std::optional<std::string> Clef;
  /// Written at the instrument's transposition rather than sounding pitch.
  std::optional<bool> Transposed;
  /// The part a lead sheet takes its melody from; one part at most.
  std::optional<bool> Lead;
  FilePosition Where;            ///< the part's "[[parts]]" line
  FilePosition InstrumentWhere;  ///< the "instrument" line

  bool operator==(const ArrangementPart&) const = default;
};

/// The drum piece one instrument or sample strikes.
struct DrumChoice {
  std::string Piece;  ///< a kit piece's name, never empty
  FilePosition Where;
  /// The key it was read from ("drums.samples.ho066"), for the messages of
  /// later checks; as Where, it says nothing about the choice.
  std::string Key;

  bool operator==(const DrumChoice& other) const {
    return Piece == other.Piece;
  }
};

struct Arrangement {
  std::optional<std::string> Title;
  std::optional<std::string> Composer;
  std::vector<ArrangementPart> Parts;  ///< in score order
  /// By instrument number, 0 to kMaxArrangementInstrument.
  std::map<int32_t, DrumChoice> DrumsByInstrument;
  /// By sample name, as ArrangementName gives it.
  std::map<std::string, DrumChoice> DrumsBySample;

  bool operator==(const Arrangement&) const = default;
};

/// A bad arrangement file: "FILE:LINE: KEY: PROBLEM", the line counted from
/// 1 and left out when 0, the key (such as "parts[2].octave") when not empty.
class ArrangementError : public std::runtime_error {
 public:
  ArrangementError(std::string_view file, int32_t line, std::string_view key,
                   std::string_view problem);

  int32_t Line() const { return line_; }

 private:
  int32_t line_ = 0;
};

/// The key of a part's field in messages: "parts[2].octave" for `field`
/// "octave" of the second part (`index` 1); "parts[2]" for no field.
std::string ArrangementPartKey(size_t index, std::string_view field = {});

/// `text` as an arrangement keeps it: each byte that starts no UTF-8
/// sequence becomes U+FFFD, since a TOML file holds text only. Compare a
/// song's names with the file's through this.
std::string ArrangementName(std::string_view text);

}  // namespace morvel
