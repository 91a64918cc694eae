#include "music/key_finding.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "song/note_cell.h"

namespace morvel::music {
namespace {

// Krumhansl and Kessler's probe-tone ratings of each degree above the
// tonic, in major and in minor.
constexpr std::array<double, 12> kMajorProfile = {
    6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
constexpr std::array<double, 12> kMinorProfile = {
    6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};

// The tonic of each pitch class as a key is named: Db major but C# minor,
// F# in both, D# minor rather than Eb minor.
constexpr std::array<std::array<int32_t, 2>, 12> kMajorTonics = {{{0, 0},
                                                                  {1, -1},
                                                                  {1, 0},
                                                                  {2, -1},
                                                                  {2, 0},
                                                                  {3, 0},
                                                                  {3, 1},
                                                                  {4, 0},
                                                                  {5, -1},
                                                                  {5, 0},
                                                                  {6, -1},
                                                                  {6, 0}}};
constexpr std::array<std::array<int32_t, 2>, 12> kMinorTonics = {{{0, 0},
                                                                  {0, 1},
                                                                  {1, 0},
                                                                  {1, 1},
                                                                  {2, 0},
                                                                  {3, 0},
                                                                  {3, 1},
                                                                  {4, 0},
                                                                  {4, 1},
                                                                  {5, 0},
                                                                  {6, -1},
                                                                  {6, 0}}};

double Correlation(const std::array<double, 12>& x,
                   const std::array<double, 12>& profile, int32_t tonic) {
  const double meanX = std::accumulate(x.begin(), x.end(), 0.0) / 12;
  const double meanY =
      std::accumulate(profile.begin(), profile.end(), 0.0) / 12;
  double xy = 0, xx = 0, yy = 0;
  for (int32_t pc = 0; pc < 12; ++pc) {
    const double dx = x[static_cast<size_t>(pc)] - meanX;
    const double dy =
        profile[static_cast<size_t>((pc - tonic + 12) % 12)] - meanY;
    xy += dx * dy;
    xx += dx * dx;
    yy += dy * dy;
  }
  return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

// Note heads off the major scale on `tonic`: those its signature leaves
// to accidentals.
int64_t HeadsOffScale(const PitchClassUse& use, int32_t tonic) {
  int64_t off = 0;
  for (int32_t pc = 0; pc < 12; ++pc) {
    bool on = false;
    for (const int32_t degree : kLetterSemitones)
      on = on || (tonic + degree) % 12 == pc;
    if (!on) off += use.Heads[static_cast<size_t>(pc)];
  }
  return off;
}

}  // namespace

std::optional<Key> FindKey(const PitchClassUse& use) {
  const int64_t heads =
      std::accumulate(use.Heads.begin(), use.Heads.end(), int64_t{0});
  if (heads == 0) return std::nullopt;
  std::array<double, 12> lines{};
  for (size_t pc = 0; pc < 12; ++pc)
    lines[pc] = static_cast<double>(use.Lines[pc]);
  std::array<int64_t, 12> off{};
  int64_t fewest = heads;
  for (int32_t tonic = 0; tonic < 12; ++tonic) {
    off[static_cast<size_t>(tonic)] = HeadsOffScale(use, tonic);
    fewest = std::min(fewest, off[static_cast<size_t>(tonic)]);
  }
  // Half a point of the heads: a signature that costs more accidentals
  // than that is no fit, however the durations correlate.
  const double allowed = static_cast<double>(fewest) + 0.005 * heads;
  std::optional<Key> best;
  double bestCorrelation = -2;
  for (const bool major : {true, false})
    for (int32_t tonic = 0; tonic < 12; ++tonic) {
      // A minor key shares the signature of the major a minor third up.
      const int32_t signature = major ? tonic : (tonic + 3) % 12;
      if (static_cast<double>(off[static_cast<size_t>(signature)]) > allowed)
        continue;
      const double r =
          Correlation(lines, major ? kMajorProfile : kMinorProfile, tonic);
      if (r <= bestCorrelation) continue;
      bestCorrelation = r;
      const auto& [step, alter] =
          (major ? kMajorTonics : kMinorTonics)[static_cast<size_t>(tonic)];
      best = Key{step, alter, major};
    }
  return best;
}

}  // namespace morvel::music
