#include "plan/lead_voice.h"

#include <algorithm>
#include <tuple>

#include "music/instruments.h"
#include "plan/kit_staves.h"
#include "song/note_cell.h"

namespace morvel {
namespace {

// Middle C as CellPitch counts it.
constexpr int kMiddleC = 48;

struct VoiceRows {
  int64_t Rows = 0;       // rows that sound a note
  int64_t ChordRows = 0;  // of those, rows of two notes or more
  int64_t PitchSum = 0;   // over every note sounded
  int64_t Notes = 0;
};

VoiceRows CountRows(const SongReading& model, const ReadableVoice& voice) {
  VoiceRows counted;
  for (const int track : PlayedTracks(voice))
    WalkVoice(model, {track, {}}, [&counted](std::string_view text, int64_t) {
      int notes = 0;
      for (const std::string_view cell : SoundingCells(text))
        if (const std::optional<NoteCell> note = ParseNoteCell(cell)) {
          ++notes;
          counted.PitchSum += CellPitch(*note);
        }
      if (notes == 0) return;
      ++counted.Rows;
      counted.Notes += notes;
      if (notes > 1) ++counted.ChordRows;
    });
  return counted;
}

std::optional<size_t> ArrangedLead(const ReadablePlan& plan,
                                   const Arrangement& arrangement) {
  for (const ArrangementPart& part : arrangement.Parts) {
    if (!part.Lead.value_or(false) || part.Tracks.empty()) continue;
    for (size_t i = 0; i < plan.Voices.size(); ++i) {
      const std::vector<int> tracks = PlayedTracks(plan.Voices[i]);
      if (std::find(tracks.begin(), tracks.end(), part.Tracks.front()) !=
          tracks.end())
        return i;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<size_t> LeadVoice(const SongReading& model,
                                const ReadablePlan& plan,
                                const Arrangement* arrangement) {
  if (arrangement != nullptr)
    if (const std::optional<size_t> chosen = ArrangedLead(plan, *arrangement))
      return chosen;
  // Ranked by: sings (not mostly chords), high, busy; the earlier voice on
  // a tie.
  std::optional<size_t> best;
  std::tuple<bool, bool, int64_t> bestRank{};
  for (size_t i = 0; i < plan.Voices.size(); ++i) {
    if (plan.Voices[i].Drums) continue;
    const VoiceRows rows = CountRows(model, plan.Voices[i]);
    const bool sings = 2 * rows.ChordRows <= rows.Rows;
    // A bass is no high part, wherever its track's octave puts it.
    const music::Instrument* plays =
        music::FindInstrument(plan.Voices[i].Instrument);
    const bool high =
        rows.Notes > 0 && rows.PitchSum >= kMiddleC * rows.Notes &&
        (plays == nullptr || plays->Family != music::InstrumentFamily::Bass);
    const std::tuple<bool, bool, int64_t> rank{sings, high, rows.Rows};
    if (!best || rank > bestRank) {
      best = i;
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace morvel
