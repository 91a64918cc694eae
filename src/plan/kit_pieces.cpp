#include "plan/kit_pieces.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/text.h"
#include "music/drum_kit.h"
#include "music/kit_piece_names.h"

namespace morvel {
namespace {

const SampleMap* SamplesOf(const SongData& song, const std::string& hex) {
  const std::optional<int32_t> parsed = ParseHexNumber(hex);
  if (!parsed || *parsed < 0) return nullptr;
  const auto number = static_cast<size_t>(*parsed);
  return number < song.InstrumentSamples.size()
             ? &song.InstrumentSamples[number]
             : nullptr;
}

// The sample `pitch` plays, or the instrument's name where none is named.
std::string SoundOfPitch(const SampleMap* samples, const std::string& name,
                         int pitch) {
  std::string sample = samples != nullptr ? samples->NameOfKey(pitch) : "";
  return Trim(sample).empty() ? name : sample;
}

// General MIDI's first key of Latin percussion (the high bongo); the keys
// below are the drum kit's.
constexpr int kFirstLatinKey = 60;

// A drum machine: its names ask for no piece, and it is played at several
// pitches, some of them General MIDI drum keys ("C-3" is 36, the kick).
bool IsDrumMachine(const music::KitPieceGuess& guess,
                   const std::set<int>& pitches) {
  return guess.Piece == nullptr && pitches.size() > 1 &&
         std::any_of(pitches.begin(), pitches.end(),
                     [](int pitch) { return music::DrumOfKey(pitch); });
}

// Strikes `piece` for `key`, or a line for `sound` when it is null.
void Strike(const std::string& key, const music::DrumPiece* piece,
            const std::string& sound, ReadableVoice& voice) {
  if (piece != nullptr) {
    voice.DrumOfInstrument[key] = piece->Piece;
    return;
  }
  // A placeholder: PlaceUnknownDrums gives each sound its line once the
  // kit is known.
  voice.DrumOfInstrument[key] = music::UnknownDrums().front()->Piece;
  voice.DrumSounds[key] = sound;
}

// The piece the drum map of `arrangement` gives the sample `sample` of
// instrument `instrument`: the sample's, else the instrument's; none.
std::optional<music::KitPiece> MappedPiece(const Arrangement& arrangement,
                                           int32_t instrument,
                                           const std::string& sample) {
  if (!sample.empty())
    if (const auto found =
            arrangement.DrumsBySample.find(ArrangementName(sample));
        found != arrangement.DrumsBySample.end())
      return music::KitPieceNamed(found->second.Piece);
  if (const auto found = arrangement.DrumsByInstrument.find(instrument);
      found != arrangement.DrumsByInstrument.end())
    return music::KitPieceNamed(found->second.Piece);
  return std::nullopt;
}

// Lays the drum map of `arrangement` over the guessed pieces of instrument
// `hex`, played at `pitches`: where the map names a piece for any of its
// samples, each pitch strikes its own, the map's or the guess's.
void FollowDrumMap(const SongData& song, const Arrangement& arrangement,
                   const std::string& hex, const std::set<int>& pitches,
                   ReadableVoice& voice) {
  const std::optional<int32_t> number = ParseHexNumber(hex);
  if (!number) return;
  const SampleMap* samples = SamplesOf(song, hex);
  std::map<int, music::KitPiece> mapped;
  for (const int pitch : pitches)
    if (const std::optional<music::KitPiece> piece = MappedPiece(
            arrangement, *number,
            samples != nullptr ? samples->NameOfKey(pitch) : std::string()))
      mapped[pitch] = *piece;
  if (mapped.empty()) return;
  for (const int pitch : pitches) {
    const std::string key = music::KitPitchName(hex, pitch);
    if (!voice.DrumOfInstrument.count(key)) {
      // The instrument's guess, now its pitch's.
      voice.DrumOfInstrument[key] = voice.DrumOfInstrument.at(hex);
      if (const auto sound = voice.DrumSounds.find(hex);
          sound != voice.DrumSounds.end())
        voice.DrumSounds[key] = sound->second;
    }
    if (const auto piece = mapped.find(pitch); piece != mapped.end()) {
      voice.DrumOfInstrument[key] = piece->second;
      voice.DrumSounds.erase(key);
    }
  }
  voice.DrumOfInstrument.erase(hex);
  voice.DrumSounds.erase(hex);
}

}  // namespace

std::string InstrumentNameOf(const SongData& song, const std::string& hex) {
  const std::optional<int32_t> parsed = ParseHexNumber(hex);
  if (!parsed || *parsed < 0) return {};
  const auto number = static_cast<size_t>(*parsed);
  return number < song.InstrumentNames.size() ? song.InstrumentNames[number]
                                              : std::string();
}

bool SoundsAsDrum(const SongData& song, const std::string& hex) {
  const SampleMap* samples = SamplesOf(song, hex);
  return music::KitPieceOfSound(
             InstrumentNameOf(song, hex),
             samples != nullptr ? samples->Names : std::vector<std::string>{})
      .Drum;
}

void PlanKitPieces(const SongData& song, const std::string& trackName,
                   const std::map<std::string, std::set<int>>& pitches,
                   const Arrangement* arrangement, ReadableVoice& voice) {
  GuessKitPieces(song, trackName, pitches, voice);
  if (arrangement == nullptr) return;
  for (const auto& [instrument, played] : pitches)
    FollowDrumMap(song, *arrangement, instrument, played, voice);
}

void GuessKitPieces(const SongData& song, const std::string& trackName,
                    const std::map<std::string, std::set<int>>& pitches,
                    ReadableVoice& voice) {
  for (const auto& [instrument, played] : pitches) {
    std::string name = InstrumentNameOf(song, instrument);
    // Unnamed instruments are sounds apart all the same.
    if (Trim(name).empty()) name = "Instrument " + instrument;
    const SampleMap* samples = SamplesOf(song, instrument);
    std::vector<std::string> sounds;
    for (const int pitch : played) {
      std::string sound = SoundOfPitch(samples, name, pitch);
      if (std::find(sounds.begin(), sounds.end(), sound) == sounds.end())
        sounds.push_back(std::move(sound));
    }
    const music::KitPieceGuess whole =
        music::KitPieceInTrack(trackName, name, sounds);
    if (IsDrumMachine(whole, played)) {
      // Its pitches strike the pieces of their keys; a pitch without one
      // is a sound of its own, and so is one of the Latin percussion's
      // keys, which a pitch alone does not make a bongo or a woodblock.
      for (const int pitch : played)
        Strike(music::KitPitchName(instrument, pitch),
               pitch < kFirstLatinKey ? music::DrumOfKey(pitch) : nullptr,
               name + " " + std::to_string(pitch), voice);
      continue;
    }
    if (sounds.size() > 1) {
      // Samples of different pieces: each note strikes its sample's.
      std::map<int, const music::DrumPiece*> ofPitch;
      std::set<const music::DrumPiece*> distinct;
      for (const int pitch : played) {
        const music::KitPieceGuess own =
            music::KitPieceOfName(SoundOfPitch(samples, name, pitch));
        ofPitch[pitch] =
            own.Piece != nullptr && !own.Weak ? own.Piece : whole.Piece;
        distinct.insert(ofPitch[pitch]);
      }
      if (distinct.size() > 1) {
        for (const auto& [pitch, piece] : ofPitch)
          Strike(music::KitPitchName(instrument, pitch), piece,
                 SoundOfPitch(samples, name, pitch), voice);
        continue;
      }
    }
    Strike(instrument, whole.Piece, sounds.size() == 1 ? sounds.front() : name,
           voice);
  }
}

void PlaceUnknownDrums(ReadableVoice& voice) {
  const auto placeOf = [](const music::DrumPiece& piece) {
    return std::pair{piece.DisplayStep, piece.DisplayOctave};
  };
  std::set<std::pair<char, int>> taken = {placeOf(music::DefaultDrum())};
  for (const auto& [key, piece] : voice.DrumOfInstrument)
    if (!voice.DrumSounds.count(key))
      taken.insert(placeOf(music::DrumOf(piece)));
  // Each sound its line, the sounds in the order of their instruments.
  std::map<std::string, const music::DrumPiece*> lineOf;
  const std::vector<const music::DrumPiece*>& lines = music::UnknownDrums();
  size_t next = 0;
  for (const auto& [key, title] : voice.DrumSounds) {
    // One instrument's one sample: instruments of alike sample names
    // ("Sample 01") need not sound alike.
    const std::string sound = key.substr(0, key.find(':')) + " " + title;
    auto found = lineOf.find(sound);
    if (found == lineOf.end()) {
      while (next + 1 < lines.size() && taken.count(placeOf(*lines[next])))
        ++next;
      // More sounds than free lines: the last ones share one.
      found = lineOf.emplace(sound, lines[next]).first;
      taken.insert(placeOf(*lines[next]));
    }
    voice.DrumOfInstrument[key] = found->second->Piece;
  }
}

}  // namespace morvel
