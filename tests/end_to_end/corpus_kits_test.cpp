// The kits of the real songs: every sound strikes the piece its names ask
// for, and no stand-in; the corpus song whose hats once played as
// woodblocks plays them as hi-hats.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "core/text.h"
#include "music/drum_kit.h"
#include "run/direct_conversion.h"
#include "song/song_data.h"
#include "support/lilypond.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using music::KitPiece;

struct Planned {
  SongData Song;
  ReadablePlan Plan;
};

std::optional<Planned> PlanOf(const fs::path& song) {
  ReadableRequest readable;
  readable.Enabled = true;
  const SongConversion conversion =
      ConvertSong(song.string(), {}, {}, {}, false, readable);
  if (!conversion.HasScore) return std::nullopt;
  return Planned{ReadSongData(conversion.Model.Lines), conversion.Readable};
}

// The instrument's name and its samples' names, in lower case.
std::string NamesOf(const SongData& song, const std::string& key) {
  const std::optional<int32_t> number = ParseHexNumber(key.substr(0, 2));
  if (!number) return {};
  const auto at = static_cast<size_t>(*number);
  std::string names =
      at < song.InstrumentNames.size() ? song.InstrumentNames[at] : "";
  if (at < song.InstrumentSamples.size())
    for (const std::string& sample : song.InstrumentSamples[at].Names)
      names += " " + sample;
  return LowerCase(names);
}

// Hand percussion a drum kit's track stands in with only where a name asks.
TEST(CorpusKits, StrikeNoHandPercussionThatNoNameAsksFor) {
  const std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  const std::pair<KitPiece, const char*> asked[] = {
      {KitPiece::HighWoodBlock, "wood"},
      {KitPiece::LowWoodBlock, "wood"},
      {KitPiece::HighBongo, "bongo"},
      {KitPiece::LowBongo, "bongo"},
      {KitPiece::Cabasa, "cabasa"}};
  for (const fs::path& song : songs) {
    const std::optional<Planned> planned = PlanOf(song);
    if (!planned) continue;
    for (const ReadableVoice& voice : planned->Plan.Voices)
      for (const auto& [key, piece] : voice.DrumOfInstrument)
        for (const auto& [stand, word] : asked)
          if (piece == stand) {
            EXPECT_NE(std::string::npos, NamesOf(planned->Song, key).find(word))
                << song.stem() << " " << voice.Name << ": " << key << " ("
                << NamesOf(planned->Song, key) << ") strikes "
                << music::DrumOf(piece).Title;
          }
  }
}

// dac514's open and closed hats sound and show as General MIDI's hi-hats,
// and the kick its break track plays as a bass drum.
TEST(CorpusKits, PlayTheHatsAsHiHatsAndTheKickAsAKick) {
  const fs::path song =
      fs::path(MORVEL_CORPUS_DIR) / "dac514__xrns-php__test1.xrns";
  if (!fs::exists(song)) GTEST_SKIP() << "no " << song;
  const std::optional<Planned> planned = PlanOf(song);
  ASSERT_TRUE(planned);
  const std::pair<const char*, int> sounds[] = {
      {"ho066", 46}, {"ho089", 46}, {"hh019", 42}, {"TranceBD055", 36}};
  for (const auto& [name, key] : sounds) {
    bool struck = false;
    for (const ReadableVoice& voice : planned->Plan.Voices)
      for (const auto& [instrument, piece] : voice.DrumOfInstrument)
        if (NamesOf(planned->Song, instrument).find(LowerCase(name)) !=
            std::string::npos) {
          struck = true;
          EXPECT_TRUE(voice.Drums) << name << " on " << voice.Name;
          EXPECT_EQ(key, music::DrumOf(piece).Key)
              << name << " on " << voice.Name;
        }
    EXPECT_TRUE(struck) << name << " strikes no kit piece";
  }
  // The break track is a kit, its kick among its pieces.
  bool breakKit = false;
  for (const ReadableVoice& voice : planned->Plan.Voices)
    if (voice.Name == "LoFi Break") {
      breakKit = voice.Drums;
      bool kick = false;
      for (const auto& [instrument, piece] : voice.DrumOfInstrument)
        kick = kick || (piece == KitPiece::BassDrum &&
                        NamesOf(planned->Song, instrument).find("trancebd") !=
                            std::string::npos);
      EXPECT_TRUE(kick) << "the break's kick";
    }
  EXPECT_TRUE(breakKit) << "LoFi Break on a kit staff";
  // The kick among the bass line's and the pad's notes is struck on a kit,
  // and their staves leave it out.
  int16_t kick = -1;
  for (size_t at = 0; at < planned->Song.InstrumentNames.size(); ++at)
    if (planned->Song.InstrumentNames[at] == "TranceBD055")
      kick = static_cast<int16_t>(at);
  for (const ReadableVoice& voice : planned->Plan.Voices) {
    if (voice.Name != "bassline" && voice.Name != "pad") continue;
    const auto share = voice.Shares.find(voice.Track);
    ASSERT_NE(voice.Shares.end(), share) << voice.Name;
    EXPECT_FALSE(share->second.Only);
    EXPECT_EQ(1u, share->second.Instruments.count(kick)) << voice.Name;
    const bool struck = std::any_of(
        planned->Plan.Voices.begin(), planned->Plan.Voices.end(),
        [&](const ReadableVoice& kit) {
          const auto taken = kit.Shares.find(voice.Track);
          return kit.Drums && taken != kit.Shares.end() && taken->second.Only &&
                 taken->second.Instruments.count(kick);
        });
    EXPECT_TRUE(struck) << voice.Name << "'s kick on no kit";
  }
}

}  // namespace
}  // namespace morvel
