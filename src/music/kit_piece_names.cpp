#include "music/kit_piece_names.h"

#include <algorithm>
#include <cctype>

#include "music/drum_kit.h"
#include "music/name_words.h"

namespace morvel::music {
namespace {

// Keys of one or more words. Long ones may stand inside words ("Rapclap1",
// "basicbassdrum"); short ones only as whole words, which a change from
// letters to digits or a capital also ends ("ho066", "TranceBD055"), so
// that "ride" does not hide in "Override".
struct PieceKey {
  std::string_view Key;
  bool Inside;
  std::string_view Piece;  ///< empty: drums, but no particular piece
  bool Weak = false;
};

constexpr PieceKey kKeys[] = {
    // Bass drum; "basstromme" is Danish and Norwegian for it.
    {"bassdrum", true, "bd"},
    {"bass drum", false, "bd"},
    {"basstromme", true, "bd"},
    {"basstrommel", true, "bd"},
    {"kick", true, "bd"},
    {"kck", false, "bd"},
    {"kik", false, "bd"},
    {"bd", false, "bd"},
    // Snare and side stick.
    {"snare", true, "sn"},
    {"snr", false, "sn"},
    {"sn", false, "sn"},
    {"sd", false, "sn"},
    {"rimshot", true, "ss"},
    {"sidestick", true, "ss"},
    {"side stick", false, "ss"},
    {"rim", false, "ss"},
    {"rs", false, "ss"},
    {"clap", true, "hc"},
    {"clp", false, "hc"},
    {"cp", false, "hc"},
    // Hi-hats: open before closed, so that "Open Hihat" is open; old sample
    // names drop vowels ("OPNHIHAT", "clsHi").
    {"openhat", true, "hho"},
    {"openhh", true, "hho"},
    {"openhihat", true, "hho"},
    {"opnhihat", true, "hho"},
    {"opnhat", true, "hho"},
    {"opnhh", true, "hho"},
    {"open hat", false, "hho"},
    {"open hh", false, "hho"},
    {"open hi", false, "hho"},
    {"open hihat", false, "hho"},
    {"opn hi", false, "hho"},
    {"ohh", false, "hho"},
    {"oh", false, "hho"},
    {"ho", false, "hho"},
    {"pedal", false, "hhp", true},
    {"phh", false, "hhp"},
    {"ph", false, "hhp"},
    {"hihat", true, "hhc"},
    {"hi hat", false, "hhc"},
    {"clhat", true, "hhc"},
    {"cls hi", false, "hhc"},
    {"hats", false, "hhc"},
    {"hat", false, "hhc"},
    {"chh", false, "hhc"},
    {"hh", false, "hhc"},
    {"closed", false, "hhc", true},
    {"cls", false, "hhc", true},
    {"ch", false, "hhc", true},
    {"cl", false, "hhc", true},
    // Cymbals.
    {"crash", true, "cymc"},
    {"crsh", true, "cymc"},
    {"cymbal", true, "cymc"},
    {"cym", false, "cymc"},
    {"cy", false, "cymc"},
    {"cr", false, "cymc", true},
    {"ride", false, "cymr"},
    {"rd", false, "cymr"},
    {"china", false, "cymch"},
    {"splash", true, "cyms"},
    // Toms: the middle one unless the name says which.
    {"floor tom", false, "tomfl"},
    {"tom", false, "tommh"},
    {"toms", false, "tommh"},
    {"ft", false, "tomfl"},
    {"lt", false, "toml"},
    {"mt", false, "tommh"},
    {"ht", false, "tomh"},
    // Hand percussion, each only where the name says so.
    {"shaker", true, "mar"},
    {"shk", false, "mar"},
    {"maracas", true, "mar"},
    {"tamb", true, "tamb"},
    {"cowbell", true, "cb"},
    {"conga", true, "cgh"},
    {"bongo", true, "boh"},
    {"woodblock", true, "wbh"},
    {"wood block", false, "wbh"},
    {"claves", false, "cl"},
    {"clave", false, "cl"},
    {"cabasa", true, "cab"},
    {"guiro", true, "guis"},
    {"timbale", true, "timh"},
    {"agogo", true, "agh"},
    {"cuica", true, "cuim"},
    {"vibraslap", true, "vibs"},
    // Drums, but no piece the kit names.
    {"drum", true, ""},
    {"tromme", true, ""},
    {"trommel", true, ""},
    {"perc", true, ""},
    {"prc", false, ""},
    {"kit", false, ""},
    {"breakbeat", true, ""},
    {"break", false, ""},
    {"gong", false, ""},
};

struct Found {
  size_t At;
  const PieceKey* Key;
};

// Every key `joined` holds, by where it starts; of two at one place the
// longer, as the one that says more.
std::vector<Found> FoundKeys(std::string_view joined) {
  std::vector<Found> found;
  for (const PieceKey& key : kKeys) {
    const std::string sought = SoughtKey(key.Key, key.Inside);
    const size_t at = joined.find(sought);
    if (at != std::string_view::npos)
      found.push_back({key.Inside ? at : at + 1, &key});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) {
                     if (a.At != b.At) return a.At < b.At;
                     return a.Key->Key.size() > b.Key->Key.size();
                   });
  return found;
}

// The piece as the rest of the name refines it: "Tom High", "TomL", "Low
// Conga", "Hihat Open", "Hihat Pedal".
std::string_view Refined(std::string_view piece, std::string_view joined) {
  const auto has = [joined](std::string_view word) {
    return HasNameKey(joined, word, false);
  };
  const bool high = has("high") || has("hi") || has("h");
  const bool low = has("low") || has("lo") || has("l");
  if (piece == "tommh") {
    if (has("floor")) return "tomfl";
    if (high) return "tomh";
    if (low) return "toml";
  }
  if (piece == "hhc" && has("open")) return "hho";
  if (piece == "hhc" && has("pedal")) return "hhp";
  static constexpr std::pair<std::string_view, std::string_view> kLow[] = {
      {"cgh", "cgl"},
      {"boh", "bol"},
      {"wbh", "wbl"},
      {"timh", "timl"},
      {"agh", "agl"}};
  for (const auto& [higher, lower] : kLow)
    if (piece == higher && low) return lower;
  return piece;
}

// Drum machines' one-letter sample names: "k0" kick, "s1" snare, "h0"
// closed and "o0" open hi-hat.
const DrumPiece* KitLetter(std::string_view name) {
  if (name.size() < 2 || !std::all_of(name.begin() + 1, name.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
      }))
    return nullptr;
  switch (std::tolower(static_cast<unsigned char>(name[0]))) {
    case 'k':
      return FindDrum("bd");
    case 's':
      return FindDrum("sn");
    case 'h':
      return FindDrum("hhc");
    case 'o':
      return FindDrum("hho");
    default:
      return nullptr;
  }
}

}  // namespace

KitPieceGuess KitPieceOfName(std::string_view name) {
  const std::string joined = JoinedWords(name);
  const std::vector<Found> found = FoundKeys(joined);
  // A piece told plainly before one only hinted at ("Closed hihat").
  for (const bool weak : {false, true})
    for (const Found& f : found)
      if (!f.Key->Piece.empty() && f.Key->Weak == weak)
        return {true, &DrumNamed(Refined(f.Key->Piece, joined)), weak};
  if (const DrumPiece* letter = KitLetter(name)) return {true, letter, true};
  return {!found.empty(), nullptr, false};
}

std::vector<const DrumPiece*> KitPiecesOfName(std::string_view name) {
  const std::string joined = JoinedWords(name);
  std::vector<const DrumPiece*> pieces;
  for (const Found& f : FoundKeys(joined)) {
    if (f.Key->Piece.empty()) continue;
    const DrumPiece* piece = &DrumNamed(Refined(f.Key->Piece, joined));
    if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end())
      pieces.push_back(piece);
  }
  if (pieces.empty())
    if (const DrumPiece* letter = KitLetter(name)) pieces.push_back(letter);
  return pieces;
}

KitPieceGuess KitPieceOfSound(std::string_view instrument,
                              const std::vector<std::string>& samples) {
  std::vector<KitPieceGuess> guesses = {KitPieceOfName(instrument)};
  for (const std::string& sample : samples)
    guesses.push_back(KitPieceOfName(sample));
  for (const bool weak : {false, true})
    for (const KitPieceGuess& guess : guesses)
      if (guess.Piece != nullptr && guess.Weak == weak) return guess;
  for (const KitPieceGuess& guess : guesses)
    if (guess.Drum) return guess;
  return {};
}

KitPieceGuess KitPieceInTrack(std::string_view track,
                              std::string_view instrument,
                              const std::vector<std::string>& samples) {
  KitPieceGuess own = KitPieceOfSound(instrument, samples);
  own.Drum = true;
  if (own.Piece != nullptr && !own.Weak) return own;
  const std::vector<const DrumPiece*> named = KitPiecesOfName(track);
  if (named.size() == 1) return {true, named.front(), false};
  return own;
}

}  // namespace morvel::music
