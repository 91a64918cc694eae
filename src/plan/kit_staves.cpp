#include "plan/kit_staves.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "music/drum_kit.h"

namespace morvel {
namespace {

// A line of a kit staff: a piece, or a sound without one (its instrument
// and sample), with no piece.
using KitLine = std::pair<std::optional<music::KitPiece>, std::string>;

// The lines a drum voice may strike: its pieces, one per sound without a
// piece, and the kick that stands in for an instrument without one.
std::set<KitLine> LinesOf(const ReadableVoice& voice) {
  std::set<KitLine> lines = {{music::DefaultDrum().Piece, {}}};
  for (const auto& [instrument, piece] : voice.DrumOfInstrument) {
    const auto sound = voice.DrumSounds.find(instrument);
    lines.insert(
        sound != voice.DrumSounds.end()
            ? KitLine{std::nullopt, instrument.substr(0, instrument.find(':')) +
                                        " " + sound->second}
            : KitLine{piece, {}});
  }
  return lines;
}

// A voice joins a kit when the kit keeps telling its sounds apart: no
// instrument of both strikes two pieces, and the lines stay few enough.
bool CanJoin(const ReadableVoice& kit, const ReadableVoice& voice) {
  for (const auto& [instrument, piece] : voice.DrumOfInstrument) {
    const auto found = kit.DrumOfInstrument.find(instrument);
    if (found != kit.DrumOfInstrument.end() &&
        (found->second != piece || kit.DrumSounds.count(instrument) !=
                                       voice.DrumSounds.count(instrument)))
      return false;
  }
  std::set<KitLine> lines = LinesOf(kit);
  const std::set<KitLine> more = LinesOf(voice);
  lines.insert(more.begin(), more.end());
  return lines.size() <= kMostKitPieces;
}

// The levels of two voices' rows as one kit's: by line, the loudest of a
// line struck by both.
std::vector<music::NoteLevel> MergeLevels(
    const std::vector<music::NoteLevel>& a,
    const std::vector<music::NoteLevel>& b) {
  std::vector<music::NoteLevel> merged;
  merged.reserve(a.size() + b.size());
  auto i = a.begin(), j = b.begin();
  while (i != a.end() || j != b.end()) {
    if (j == b.end() || (i != a.end() && i->Line < j->Line)) {
      merged.push_back(*i++);
    } else if (i == a.end() || j->Line < i->Line) {
      merged.push_back(*j++);
    } else {
      merged.push_back({i->Line, std::max(i->Volume, j->Volume)});
      ++i, ++j;
    }
  }
  return merged;
}

void Join(ReadableVoice& kit, const ReadableVoice& voice) {
  kit.KitTracks.push_back(voice.Track);
  kit.Levels = MergeLevels(kit.Levels, voice.Levels);
  kit.DrumOfInstrument.insert(voice.DrumOfInstrument.begin(),
                              voice.DrumOfInstrument.end());
  kit.DrumSounds.insert(voice.DrumSounds.begin(), voice.DrumSounds.end());
  if (voice.LowestKey <= voice.HighestKey) {
    const bool known = kit.LowestKey <= kit.HighestKey;
    kit.LowestKey =
        known ? std::min(kit.LowestKey, voice.LowestKey) : voice.LowestKey;
    kit.HighestKey =
        known ? std::max(kit.HighestKey, voice.HighestKey) : voice.HighestKey;
  }
}

}  // namespace

void ShareKitStaves(std::vector<ReadableVoice>& voices) {
  std::vector<size_t> kits;
  std::vector<bool> joined(voices.size(), false);
  for (size_t i = 0; i < voices.size(); ++i) {
    if (!voices[i].Drums) continue;
    const auto kit = std::find_if(kits.begin(), kits.end(), [&](size_t k) {
      return CanJoin(voices[k], voices[i]);
    });
    if (kit == kits.end()) {
      kits.push_back(i);
      continue;
    }
    Join(voices[*kit], voices[i]);
    joined[i] = true;
  }
  int shared = 0;
  for (const size_t k : kits)
    if (!voices[k].KitTracks.empty())
      voices[k].Name =
          ++shared == 1 ? "Drums" : "Drums " + std::to_string(shared);
  size_t kept = 0;
  for (size_t i = 0; i < voices.size(); ++i) {
    if (joined[i]) continue;
    if (kept != i) voices[kept] = std::move(voices[i]);
    ++kept;
  }
  voices.resize(kept);
}

bool JoinKit(ReadableVoice& kit, const ReadableVoice& voice) {
  if (!CanJoin(kit, voice)) return false;
  Join(kit, voice);
  return true;
}

std::vector<int> PlayedTracks(const ReadableVoice& voice) {
  std::vector<int> tracks{voice.Track};
  for (const int track : voice.KitTracks) {
    const auto share = voice.Shares.find(track);
    if (share == voice.Shares.end() || !share->second.Only)
      tracks.push_back(track);
  }
  return tracks;
}

}  // namespace morvel
