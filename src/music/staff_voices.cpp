/*
 * Arranges the voices that share a staff. MergeMovingTogether folds a voice into an earlier one
 * with the same rhythm, so that both are written as chords, and StemOrder lists the remaining
 * voices from highest to lowest. A merged voice is emptied but keeps its place, so voice indices
 * stay valid, and StemOrder passes over it. HideTrailingRests works on a single voice.
 */
#include "music/staff_voices.h"

#include <algorithm>
#include <utility>

namespace morvel::music {
namespace {

// The mean staff step of a voice's heads (7 × octave + step), and whether
// it has any.
std::pair<double, bool> MeanStep(const VoiceEvents& events) {
  double sum = 0;
  size_t heads = 0;
  for (const Event& event : events)
    for (const Note& note : event.Notes) {
      sum += 7.0 * note.Sound.Octave + note.Sound.Step;
      ++heads;
    }
  if (heads == 0) return {0, false};
  return {sum / static_cast<double>(heads), true};
}

// Whether `later` may be written as chords of `earlier`.
bool MovesWith(const VoiceEvents& earlier, const VoiceEvents& later) {
  if (earlier.size() != later.size() || later.empty()) return false;
  if (later.front().TiedIn || later.back().TiedOut) return false;
  for (size_t i = 0; i < later.size(); ++i) {
    const Event& a = earlier[i];
    const Event& b = later[i];
    // Only the notes move in a merge, so a mark, accent, bracket or wedge on the later voice would
    // be lost and forbids it. Rests must coincide too, and two voices of identical rests do match.
    if (a.Length != b.Length || a.Values != b.Values ||
        a.Notes.empty() != b.Notes.empty() || a.TiedIn != b.TiedIn ||
        a.TiedOut != b.TiedOut || a.Velocity != b.Velocity || b.Mark ||
        b.Accent || b.Ottava || b.WedgeStarts || b.WedgeEnds ||
        a.Hidden != b.Hidden)
      return false;
    for (const Note& note : b.Notes) {
      if (note.Ends) return false;
      for (const Note& other : a.Notes)
        if (other.Ends || other.Sound == note.Sound) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<size_t> StemOrder(const std::vector<VoiceEvents>& voices,
                              size_t first, size_t count) {
  struct Line {
    size_t Voice;
    double Step;
    bool Heads;
  };
  std::vector<Line> lines;
  const size_t end = std::min(first + count, voices.size());
  for (size_t v = first; v < end; ++v) {
    if (voices[v].empty()) continue;
    const auto [step, heads] = MeanStep(voices[v]);
    lines.push_back({v, step, heads});
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Line& a, const Line& b) {
                     // Voices without heads go last whatever their mean, which is a mere 0 for
                     // them. Equal means keep the voices' order.
                     if (a.Heads != b.Heads) return a.Heads;
                     return a.Step > b.Step;
                   });
  std::vector<size_t> order;
  order.reserve(lines.size());
  for (const Line& line : lines) order.push_back(line.Voice);
  return order;
}

void MergeMovingTogether(std::vector<VoiceEvents>& voices, size_t first,
                         size_t count) {
  const size_t end = std::min(first + count, voices.size());
  for (size_t later = first + 1; later < end; ++later)
    for (size_t earlier = first; earlier < later; ++earlier) {
      // The earlier voice is compared with what it has already taken in, so a third voice that
      // doubles a pitch merged from the second stays separate. A voice emptied before never
      // matches.
      if (!MovesWith(voices[earlier], voices[later])) continue;
      for (size_t i = 0; i < voices[later].size(); ++i) {
        std::vector<Note>& notes = voices[earlier][i].Notes;
        for (Note& note : voices[later][i].Notes)
          notes.push_back(std::move(note));
      }
      voices[later].clear();
      break;
    }
}

void HideTrailingRests(VoiceEvents& events) {
  // Stops at the last event with notes: note, rest, note, rest, rest hides only the final two. A
  // voice of rests alone is hidden whole.
  for (auto event = events.rbegin();
       event != events.rend() && event->Notes.empty(); ++event)
    event->Hidden = true;
}

}  // namespace morvel::music
