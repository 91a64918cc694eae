/*
 * Checks how names are read as drum kit pieces, from a single name up to an instrument with its
 * samples inside a named track. The tests mostly run tables of real-looking names and compare
 * percussion keys, with KeyOf folding a guess into one number. The first two tables also check
 * whether the piece was told only weakly, since that decides whether a track's name may replace
 * it.
 */
#include "music/kit_piece_names.h"

#include <gtest/gtest.h>

#include "music/drum_kit.h"

namespace morvel::music {
namespace {

constexpr int kNoDrum = -1;  // the name says no drum
constexpr int kUnknown = 0;  // drums, but no piece the name tells

// Drum is looked at before Piece, so that a drum without a known piece stays apart from a name
// that says no drum at all.
int KeyOf(const KitPieceGuess& guess) {
  if (!guess.Drum) return kNoDrum;
  return guess.Piece != nullptr ? guess.Piece->Key : kUnknown;
}

struct Case {
  const char* name;
  int key;  // General MIDI percussion key
  bool weak = false;
};

// Instrument and sample names of the corpus songs.
TEST(KitPieceOfName, ReadsTheCorpusSampleNames) {
  // The earliest plain key in a name wins, and the longer one at the same place. "OPNHIHAT" is
  // open because "opnhihat" starts before the "hihat" inside it; "closed hat" is not weak because
  // the plain "hat" beats the weak "closed". "k0" holds no key and falls to the one-letter names,
  // which are weak.
  const Case cases[] = {
      {"ho066", 46},
      {"ho089", 46},
      {"hh019", 42},
      {"TranceBD055", 36},
      {"cl024", 42, true},
      {"DM5-Cymbal-003", 49},
      {"28-prc13", kUnknown},
      {"DM-ProcessedEthnPerc01", kUnknown},
      {"roughslices-120bpm-056 0046", kNoDrum},
      {"Rapclap1", 39},
      {"crash", 49},
      {"white_noise_whoosh_down", kNoDrum},
      {"kick", 36},
      {"snare", 38},
      {"CRSHCYM1", 49},
      {"Tom High", 50},
      {"Tom Mid", 48},
      {"Tom Low", 45},
      {"TomH", 50},
      {"TomL", 45},
      {"OPNHIHAT", 46},
      {"CLSHIHAT", 42},
      {"kick + clsHi", 36},
      {"snare + opnHi", 38},
      {"instruments name)", kNoDrum},
      {"ech_kick_nicevinyl", 36},
      {"dh_clhat_loose_girl", 42},
      {"ech_snare_double", 38},
      {"dh_clap_lay_classichouse", 39},
      {"chip_triangle_C1", kNoDrum},  // a waveform, no triangle
      {"bd+oh", 36},                  // the first piece it names
      {"ch-mini", 42, true},
      {"closed hat", 42},
      {"909 bd", 36},
      {"Closed hihat", 42},
      {"Basstromme", 36},
      {"hihat", 42},
      {"snare1", 38},
      {"basicbassdrum", 36},
      {"k0", 36, true},
      {"s0", 38, true},
      {"h0", 42, true},
      {"o0", 46, true},
      {"cymbal", 49},
      {"gong", kUnknown},
      {"drums", kUnknown},
      {"VST: IL Drumaxx (Dance 23  MC)", kUnknown},
      {"VST: surge (Default)", kNoDrum},
      {"Smattestoy", kNoDrum},
      {"tenda bass 01", kNoDrum},
  };
  for (const Case& c : cases) {
    const KitPieceGuess guess = KitPieceOfName(c.name);
    EXPECT_EQ(c.key, KeyOf(guess)) << c.name;
    EXPECT_EQ(c.weak, guess.Weak) << c.name;
  }
}

// Sample packs' abbreviations, alone and glued to digits; each piece only
// where a name says so.
TEST(KitPieceOfName, ReadsSamplePackAbbreviations) {
  // "Hihat Open" and "Low Conga" are first found as the closed hi-hat and the high conga, then
  // refined by the other word. "Override", "Hatch" and "Tomato" guard the short keys that count
  // only as whole words.
  const Case cases[] = {
      {"bd_01", 36},       {"KCK 2", 36},
      {"sd3", 38},         {"SN_Tight", 38},
      {"snr", 38},         {"clp", 39},
      {"cp 909", 39},      {"Rim", 37},
      {"rs01", 37},        {"chh", 42},
      {"Hi-Hat", 42},      {"Hihat Open", 46},
      {"oh 2", 46},        {"OHH", 46},
      {"Open Hat", 46},    {"ph", 44},
      {"Hihat Pedal", 44}, {"pedal", 44, true},
      {"cy 1", 49},        {"cr1", 49, true},
      {"rd", 51},          {"Ride", 51},
      {"China", 52},       {"splash", 55},
      {"lt", 45},          {"mt", 48},
      {"ht 2", 50},        {"Floor Tom", 41},
      {"ft", 41},          {"shaker", 70},
      {"shk_02", 70},      {"tamb", 54},
      {"Tambourine", 54},  {"Cowbell", 56},
      {"conga", 63},       {"Low Conga", 64},
      {"bongo", 60},       {"Woodblock", 76},
      {"Claves", 75},      {"Bass Drum", 36},
      {"drum", kUnknown},  {"Percussion", kUnknown},
      {"subway", kNoDrum}, {"Override", kNoDrum},
      {"Hatch", kNoDrum},  {"Tomato", kNoDrum},
      {"Lead", kNoDrum},   {"", kNoDrum},
  };
  for (const Case& c : cases) {
    const KitPieceGuess guess = KitPieceOfName(c.name);
    EXPECT_EQ(c.key, KeyOf(guess)) << c.name;
    EXPECT_EQ(c.weak, guess.Weak) << c.name;
  }
}

TEST(KitPiecesOfName, ListsEachPieceOnce) {
  // Turns the pointers into piece values, so that a failure compares pieces and their order.
  const auto names = [](std::string_view name) {
    std::vector<KitPiece> found;
    for (const DrumPiece* piece : KitPiecesOfName(name))
      found.push_back(piece->Piece);
    return found;
  };
  using Names = std::vector<KitPiece>;
  EXPECT_EQ((Names{KitPiece::ClosedHiHat, KitPiece::CrashCymbal}),
            names("Hats & Cymbal"));
  EXPECT_EQ((Names{KitPiece::BassDrum, KitPiece::OpenHiHat}), names("bd+oh"));
  // "closed" and "hihat" are two keys for one piece, which is listed once.
  EXPECT_EQ((Names{KitPiece::ClosedHiHat}), names("closed hihat"));
  // "drum" names no piece, and the one-letter names need digits right after the first letter, so
  // the list is empty.
  EXPECT_EQ((Names{}), names("drums (h c)"));
}

TEST(KitPieceOfSound, TakesTheInstrumentsNameThenItsSamples) {
  struct SoundCase {
    const char* instrument;
    std::vector<std::string> samples;
    int key;
  };
  // Plain pieces are sought through all the names before weak ones, so "Snare 2" wins although
  // "cl024" comes first twice.
  const SoundCase cases[] = {
      {"instruments name)", {"CLSHIHAT"}, 42},  // a credit, the sample tells
      {"closed hihat", {"closed hat"}, 42},
      {"BD 909", {"909 bd"}, 36},
      {"cl024", {"cl024", "Snare 2"}, 38},  // a plain piece before a weak one
      {"28-prc13", {"28-prc13"}, kUnknown},
      {"tenda bass 01", {"tenda bass 01"}, kNoDrum},
      {"", {}, kNoDrum},
  };
  for (const SoundCase& c : cases)
    EXPECT_EQ(c.key, KeyOf(KitPieceOfSound(c.instrument, c.samples)))
        << c.instrument;
}

// A track named for one piece names its weakly or not at all named sounds;
// a track named for several leaves each sound its own.
TEST(KitPieceInTrack, LetsATrackOfOnePieceNameItsUnnamedSounds) {
  struct TrackCase {
    const char* track;
    const char* instrument;
    int key;
  };
  // No case expects kNoDrum, because a sound in a drum track counts as a drum whatever its name.
  // "Hats & Cymbal" gives two pieces and "Track 01" none, so neither overrides: "28-prc13" stays
  // unknown and the weak "k0" stays the bass drum.
  const TrackCase cases[] = {
      {"Clap", "cl024", 39},
      {"Clap", "VST: Adultery (Default)", 39},
      {"hihat", "VST_Clinkster (Basic)", 42},
      {"Kick", "TranceBD055", 36},
      {"Kick", "snare", 38},  // a plain name is the sound's own
      {"Hats & Cymbal", "ho066", 46},
      {"Hats & Cymbal", "hh019", 42},
      {"Hats & Cymbal", "28-prc13", kUnknown},
      {"drum", "VST_Clinkster (Basic)", kUnknown},
      {"Track 01", "k0", 36},
  };
  // The instrument's name serves as its one sample's name too, so the track's name is the only
  // other source of a piece.
  for (const TrackCase& c : cases)
    EXPECT_EQ(c.key,
              KeyOf(KitPieceInTrack(c.track, c.instrument, {c.instrument})))
        << c.track << " / " << c.instrument;
}

}  // namespace
}  // namespace morvel::music
