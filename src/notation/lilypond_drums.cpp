#include "notation/lilypond_drums.h"

#include <array>

namespace morvel {
namespace {

// In the order of music::KitPiece.
constexpr std::array<std::string_view, 44> kNames = {
    "bd",     // BassDrum
    "sn",     // Snare
    "hhc",    // ClosedHiHat
    "hho",    // OpenHiHat
    "cymc",   // CrashCymbal
    "cymr",   // RideCymbal
    "cymch",  // ChineseCymbal
    "cyms",   // SplashCymbal
    "hc",     // HandClap
    "ss",     // SideStick
    "toml",   // LowTom
    "tomh",   // HighTom
    "tommh",  // HiMidTom
    "mar",    // Maracas
    "tamb",   // Tambourine
    "cb",     // Cowbell
    "cgh",    // HighConga
    "cgl",    // LowConga
    "boh",    // HighBongo
    "bol",    // LowBongo
    "wbh",    // HighWoodBlock
    "wbl",    // LowWoodBlock
    "cab",    // Cabasa
    "guis",   // ShortGuiro
    "cl",     // Claves
    "tri",    // OpenTriangle
    "timh",   // HighTimbale
    "timl",   // LowTimbale
    "agh",    // HighAgogo
    "agl",    // LowAgogo
    "cuim",   // MuteCuica
    "cuio",   // OpenCuica
    "vibs",   // Vibraslap
    "whs",    // ShortWhistle
    "hhp",    // PedalHiHat
    "tomfl",  // LowFloorTom
    "perca",  // Percussion1
    "percb",  // Percussion2
    "percc",  // Percussion3
    "percd",  // Percussion4
    "perce",  // Percussion5
    "percf",  // Percussion6
    "percg",  // Percussion7
    "perch",  // Percussion8
};
static_assert(kNames.size() ==
                  static_cast<size_t>(music::KitPiece::Percussion8) + 1,
              "one name for each piece");

}  // namespace

std::string_view LilyPondDrumName(music::KitPiece piece) {
  return kNames[static_cast<size_t>(piece)];
}

}  // namespace morvel
