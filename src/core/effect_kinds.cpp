/*
 * Answers how reports name each kind of effect and whether a readable score shows it, by picking
 * one row of a constant table and returning one of its columns.
 */
#include "core/effect_kinds.h"

namespace morvel {
namespace {

struct KindRow {
  std::string_view Name;
  std::string_view Key;
  bool Shown;
};

// In the order of EffectKind.
constexpr std::array<KindRow, kEffectKinds> kKinds = {{
    {"glides", "glides", true},
    {"volume slides up", "volumeSlidesUp", false},
    {"volume slides down", "volumeSlidesDown", false},
    {"cuts", "cuts", true},
    {"retriggers", "retriggers", true},
    {"pitch slides up", "pitchSlidesUp", true},
    {"pitch slides down", "pitchSlidesDown", true},
    {"vibratos", "vibratos", true},
    {"backwards samples", "backwardsSamples", true},
    {"arpeggios", "arpeggios", true},
    {"notes under volume automation", "volumeAutomation", true},
    {"notes under the groove", "groove", true},
    {"sample offsets", "sampleOffsets", false},
    {"tremolos", "tremolos", false},
    {"panning commands", "panningCommands", false},
    {"volume commands", "volumeCommands", false},
    {"device commands", "deviceCommands", false},
    {"other commands", "otherCommands", false},
}};

// The enumerator's value is the row index, unchecked: Cut is 3, so it gets the fourth row, "cuts".
// A row left out of the table still compiles, but shifts the later kinds and leaves the last with
// empty names.
const KindRow& RowOf(EffectKind kind) {
  return kKinds[static_cast<size_t>(kind)];
}

}  // namespace

std::string_view EffectKindName(EffectKind kind) { return RowOf(kind).Name; }

std::string_view EffectKindKey(EffectKind kind) { return RowOf(kind).Key; }

bool ReadableScoreShows(EffectKind kind) { return RowOf(kind).Shown; }

}  // namespace morvel
