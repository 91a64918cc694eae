// Chord naming: the symbol of a chord struck note for note, by its pitch
// classes and its lowest note. Where one set of pitch classes is two
// chords (C6 is Am7 over C), the chord whose root is in the bass wins,
// then the simpler kind (the earlier template): C E G A over C is C6, over
// A Am7, over E or G Am7/E or Am7/G. A chord played without its fifth is
// named only as a seventh or ninth, and only where no chord names the notes
// as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "music/chord_templates.h"

namespace morvel::music {

/// A chord symbol as plain data; its spelling follows the key it is
/// written in (music/chord_spelling.h).
struct ChordSymbol {
  ChordKind Kind = ChordKind::None;
  int32_t Root = 0;  ///< pitch class, 0 is C
  int32_t Bass = 0;  ///< pitch class of the lowest note; Root if none other
  bool FifthOmitted = false;  ///< sounds without the fifth its kind has

  bool operator==(const ChordSymbol&) const = default;
};

struct ChordNaming {
  /// Two pitch classes a fifth apart name a power chord ("E5"); otherwise
  /// two classes name no chord.
  bool PowerChords = false;
};

/// The symbol of the MIDI keys `keys` struck together; none where they
/// hold fewer than three pitch classes (two for a power chord) or no
/// template names them.
std::optional<ChordSymbol> NameChord(std::span<const int32_t> keys,
                                     const ChordNaming& naming = {});

/// "No chord".
inline constexpr ChordSymbol kNoChord{};

}  // namespace morvel::music
