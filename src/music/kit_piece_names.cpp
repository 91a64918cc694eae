#include "music/kit_piece_names.h"

#include <algorithm>
#include <cctype>
#include <optional>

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
  std::optional<KitPiece> Piece;  ///< none: drums, but no particular piece
  bool Weak = false;
};

constexpr PieceKey kKeys[] = {
    // Bass drum; "basstromme" is Danish and Norwegian for it.
    {"bassdrum", true, KitPiece::BassDrum},
    {"bass drum", false, KitPiece::BassDrum},
    {"basstromme", true, KitPiece::BassDrum},
    {"basstrommel", true, KitPiece::BassDrum},
    {"kick", true, KitPiece::BassDrum},
    {"kck", false, KitPiece::BassDrum},
    {"kik", false, KitPiece::BassDrum},
    {"bd", false, KitPiece::BassDrum},
    // Snare and side stick.
    {"snare", true, KitPiece::Snare},
    {"snr", false, KitPiece::Snare},
    {"sn", false, KitPiece::Snare},
    {"sd", false, KitPiece::Snare},
    {"rimshot", true, KitPiece::SideStick},
    {"sidestick", true, KitPiece::SideStick},
    {"side stick", false, KitPiece::SideStick},
    {"rim", false, KitPiece::SideStick},
    {"rs", false, KitPiece::SideStick},
    {"clap", true, KitPiece::HandClap},
    {"clp", false, KitPiece::HandClap},
    {"cp", false, KitPiece::HandClap},
    // Hi-hats: open before closed, so that "Open Hihat" is open; old sample
    // names drop vowels ("OPNHIHAT", "clsHi").
    {"openhat", true, KitPiece::OpenHiHat},
    {"openhh", true, KitPiece::OpenHiHat},
    {"openhihat", true, KitPiece::OpenHiHat},
    {"opnhihat", true, KitPiece::OpenHiHat},
    {"opnhat", true, KitPiece::OpenHiHat},
    {"opnhh", true, KitPiece::OpenHiHat},
    {"open hat", false, KitPiece::OpenHiHat},
    {"open hh", false, KitPiece::OpenHiHat},
    {"open hi", false, KitPiece::OpenHiHat},
    {"open hihat", false, KitPiece::OpenHiHat},
    {"opn hi", false, KitPiece::OpenHiHat},
    {"ohh", false, KitPiece::OpenHiHat},
    {"oh", false, KitPiece::OpenHiHat},
    {"ho", false, KitPiece::OpenHiHat},
    {"pedal", false, KitPiece::PedalHiHat, true},
    {"phh", false, KitPiece::PedalHiHat},
    {"ph", false, KitPiece::PedalHiHat},
    {"hihat", true, KitPiece::ClosedHiHat},
    {"hi hat", false, KitPiece::ClosedHiHat},
    {"clhat", true, KitPiece::ClosedHiHat},
    {"cls hi", false, KitPiece::ClosedHiHat},
    {"hats", false, KitPiece::ClosedHiHat},
    {"hat", false, KitPiece::ClosedHiHat},
    {"chh", false, KitPiece::ClosedHiHat},
    {"hh", false, KitPiece::ClosedHiHat},
    {"closed", false, KitPiece::ClosedHiHat, true},
    {"cls", false, KitPiece::ClosedHiHat, true},
    {"ch", false, KitPiece::ClosedHiHat, true},
    {"cl", false, KitPiece::ClosedHiHat, true},
    // Cymbals.
    {"crash", true, KitPiece::CrashCymbal},
    {"crsh", true, KitPiece::CrashCymbal},
    {"cymbal", true, KitPiece::CrashCymbal},
    {"cym", false, KitPiece::CrashCymbal},
    {"cy", false, KitPiece::CrashCymbal},
    {"cr", false, KitPiece::CrashCymbal, true},
    {"ride", false, KitPiece::RideCymbal},
    {"rd", false, KitPiece::RideCymbal},
    {"china", false, KitPiece::ChineseCymbal},
    {"splash", true, KitPiece::SplashCymbal},
    // Toms: the middle one unless the name says which.
    {"floor tom", false, KitPiece::LowFloorTom},
    {"tom", false, KitPiece::HiMidTom},
    {"toms", false, KitPiece::HiMidTom},
    {"ft", false, KitPiece::LowFloorTom},
    {"lt", false, KitPiece::LowTom},
    {"mt", false, KitPiece::HiMidTom},
    {"ht", false, KitPiece::HighTom},
    // Hand percussion, each only where the name says so.
    {"shaker", true, KitPiece::Maracas},
    {"shk", false, KitPiece::Maracas},
    {"maracas", true, KitPiece::Maracas},
    {"tamb", true, KitPiece::Tambourine},
    {"cowbell", true, KitPiece::Cowbell},
    {"conga", true, KitPiece::HighConga},
    {"bongo", true, KitPiece::HighBongo},
    {"woodblock", true, KitPiece::HighWoodBlock},
    {"wood block", false, KitPiece::HighWoodBlock},
    {"claves", false, KitPiece::Claves},
    {"clave", false, KitPiece::Claves},
    {"cabasa", true, KitPiece::Cabasa},
    {"guiro", true, KitPiece::ShortGuiro},
    {"timbale", true, KitPiece::HighTimbale},
    {"agogo", true, KitPiece::HighAgogo},
    {"cuica", true, KitPiece::MuteCuica},
    {"vibraslap", true, KitPiece::Vibraslap},
    // Drums, but no piece the kit names.
    {"drum", true, std::nullopt},
    {"tromme", true, std::nullopt},
    {"trommel", true, std::nullopt},
    {"perc", true, std::nullopt},
    {"prc", false, std::nullopt},
    {"kit", false, std::nullopt},
    {"breakbeat", true, std::nullopt},
    {"break", false, std::nullopt},
    {"gong", false, std::nullopt},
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
KitPiece Refined(KitPiece piece, std::string_view joined) {
  const auto has = [joined](std::string_view word) {
    return HasNameKey(joined, word, false);
  };
  const bool high = has("high") || has("hi") || has("h");
  const bool low = has("low") || has("lo") || has("l");
  if (piece == KitPiece::HiMidTom) {
    if (has("floor")) return KitPiece::LowFloorTom;
    if (high) return KitPiece::HighTom;
    if (low) return KitPiece::LowTom;
  }
  if (piece == KitPiece::ClosedHiHat && has("open")) return KitPiece::OpenHiHat;
  if (piece == KitPiece::ClosedHiHat && has("pedal"))
    return KitPiece::PedalHiHat;
  static constexpr std::pair<KitPiece, KitPiece> kLow[] = {
      {KitPiece::HighConga, KitPiece::LowConga},
      {KitPiece::HighBongo, KitPiece::LowBongo},
      {KitPiece::HighWoodBlock, KitPiece::LowWoodBlock},
      {KitPiece::HighTimbale, KitPiece::LowTimbale},
      {KitPiece::HighAgogo, KitPiece::LowAgogo}};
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
      return &DrumOf(KitPiece::BassDrum);
    case 's':
      return &DrumOf(KitPiece::Snare);
    case 'h':
      return &DrumOf(KitPiece::ClosedHiHat);
    case 'o':
      return &DrumOf(KitPiece::OpenHiHat);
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
      if (f.Key->Piece && f.Key->Weak == weak)
        return {true, &DrumOf(Refined(*f.Key->Piece, joined)), weak};
  if (const DrumPiece* letter = KitLetter(name)) return {true, letter, true};
  return {!found.empty(), nullptr, false};
}

std::vector<const DrumPiece*> KitPiecesOfName(std::string_view name) {
  const std::string joined = JoinedWords(name);
  std::vector<const DrumPiece*> pieces;
  for (const Found& f : FoundKeys(joined)) {
    if (!f.Key->Piece) continue;
    const DrumPiece* piece = &DrumOf(Refined(*f.Key->Piece, joined));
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
