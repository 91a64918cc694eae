// Chord spelling: a chord symbol's root and bass as letters in the song's
// key, and the symbol as lead-sheet text ("F#m", "Am7/G", "N.C.") and as
// LilyPond chord-mode text ("fis:m", "a:m7/g", "r"). A root the key's
// signature spells keeps that letter (F#m in D major, Gb in Eb minor,
// Ebdim7 in Db major); another takes the letter that leaves the fewest of
// the chord's notes off the signature, a double flat or sharp counting as
// ten, and the key's own spelling on a tie: Bb (not A#) and F#dim7 (not
// Gbdim7) in C major. A bass among the chord's notes is spelled as the
// chord spells it, another as the key does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "music/chord_naming.h"
#include "music/music_score.h"

namespace morvel::music {

/// A note's name without octave: step 0 to 6 (C to B) and alteration.
struct NoteName {
  int32_t Step = 0;
  int32_t Alter = 0;

  bool operator==(const NoteName&) const = default;
};

struct SpelledChord {
  ChordKind Kind = ChordKind::None;
  NoteName Root;
  NoteName Bass;       ///< the root's where the chord stands on it
  bool Slash = false;  ///< the bass is not the root

  bool operator==(const SpelledChord&) const = default;
};

/// `chord` spelled in `key`; a chord of kind None spells as C.
SpelledChord SpellChord(const ChordSymbol& chord, const Key& key);

/// Lead-sheet text: "F#m", "Bbmaj7", "Am7/G", "N.C." for no chord.
std::string ChordText(const ChordSymbol& chord, const Key& key);

/// LilyPond chord-mode text: "fis:m", "bes:maj7", "a:m7/g", "r" for no
/// chord; `duration` ("2.") stands after the root, where LilyPond reads it
/// ("a2.:m7/g").
std::string ChordModeText(const ChordSymbol& chord, const Key& key,
                          std::string_view duration = "");

}  // namespace morvel::music
