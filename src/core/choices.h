// The values a user may choose for each setting, shared by the window's lists
// and the command line's checks so that both offer exactly the same ones.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace morvel {

inline constexpr int kMaxTracks = 16;

/// Upper number of the time signature.
inline constexpr int32_t kMinNumerator = 2;
inline constexpr int32_t kMaxNumerator = 16;

/// Lower number of the time signature.
inline constexpr std::array<int32_t, 4> kDenominators = {2, 4, 8, 16};

/// Note value of one pattern line, as 1/N of a whole note.
inline constexpr std::array<int32_t, 7> kLineNoteValues = {2,  4,  8,  16,
                                                           32, 64, 128};

/// The 21 key names the key list offers, in list order.
inline constexpr std::array<const char*, 21> kKeyNames = {
    "C",   "Cis", "Ces", "D",   "Dis", "Des", "E",  "Eis", "Ees", "F",  "Fis",
    "Fes", "G",   "Gis", "Ges", "A",   "Ais", "As", "B",   "Bis", "Bes"};

/// Clef numbers 1 to 4 and their names, as LilyPond spells them.
inline constexpr std::array<std::string_view, 4> kClefNames = {"treble", "alto",
                                                               "tenor", "bass"};

/// The name of clef number `clef`; treble for any number outside 1 to 4.
constexpr std::string_view ClefName(int32_t clef) {
  return clef >= 1 && clef <= 4 ? kClefNames[static_cast<size_t>(clef - 1)]
                                : kClefNames[0];
}

/// Octave shift of a track's voice opening, in whole octaves.
inline constexpr int32_t kMinOctaveShift = -3;
inline constexpr int32_t kMaxOctaveShift = 3;

}  // namespace morvel
