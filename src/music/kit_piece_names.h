// Which piece of the drum kit (music/drum_kit.h) a track, instrument or
// sample name asks for, in the words and abbreviations of sample packs:
// "bd", "kick", "TranceBD055" the bass drum, "ho066" the open hi-hat,
// "cl024" the closed one. A name that says drums but no piece ("Perc01",
// "drums") gives a drum without a piece: one the kit has no name for,
// never a stand-in such as a woodblock.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel::music {

struct DrumPiece;  // music/drum_kit.h

/// What a name says of the drum kit.
struct KitPieceGuess {
  bool Drum = false;  ///< the name says a drum or percussion sound
  /// The piece; null: none, or with Drum one the name does not tell.
  const DrumPiece* Piece = nullptr;
  /// Told only by an abbreviation of several meanings ("cl": closed hat,
  /// clap or claves; "k0"), which a track's own name overrides.
  bool Weak = false;

  bool operator==(const KitPieceGuess&) const = default;
};

/// The piece `name` asks for: the first the name gives plainly, else the
/// first it hints at; in any letter case, abbreviations as whole words
/// (also glued to digits: "hh019").
KitPieceGuess KitPieceOfName(std::string_view name);

/// The distinct pieces `name` gives, in the order the name gives them
/// ("Hats & Cymbal": closed hi-hat, crash).
std::vector<const DrumPiece*> KitPiecesOfName(std::string_view name);

/// The piece of an instrument: its own name's, else the first of its
/// samples' names that gives one; a piece told plainly before a weak one.
KitPieceGuess KitPieceOfSound(std::string_view instrument,
                              const std::vector<std::string>& samples);

/// The piece of an instrument that a track plays as a drum: the sound's
/// own, unless it names none or only a weak one and the track's name names
/// exactly one piece ("Clap" playing "cl024" or a plugin's default patch).
/// Always a drum; without a piece, one the names do not tell.
KitPieceGuess KitPieceInTrack(std::string_view track,
                              std::string_view instrument,
                              const std::vector<std::string>& samples);

}  // namespace morvel::music
