/*
 * Checks the harmony finder against short passages written out by hand on a fixed grid of sixteen
 * lines to a bar. Small helpers append chords and runs to a note list, giving each note the metric
 * weight of its onset, and supply matching bars. The changes that come back are spread over the
 * beats as chord text and compared with a musician's label for each beat. Smaller tests pin where
 * symbols are written, which spans name no chord, the power chord option and the metric weights.
 */
#include "music/harmony_spans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "music/chord_spelling.h"
#include "music/key_signature.h"

namespace morvel::music {
namespace {

// Four lines to a beat, four beats to a bar.
constexpr int64_t kBeat = 4;
// Four times kBeat. The label test rounds up to bars with its own 4, and several notes below get a
// length of 16 outright, so a change here must reach those too.
constexpr int64_t kBar = 16;

// MIDI keys: C4 is 60.
constexpr int32_t Bb1 = 34, C2 = 36, D2 = 38, E2 = 40, F2 = 41, Gb2 = 42,
                  G2 = 43, A2 = 45, B2 = 47;
constexpr int32_t C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55, A3 = 57, B3 = 59;
constexpr int32_t C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69,
                  Bb4 = 70;
constexpr int32_t C5 = 72, D5 = 74;

SoundingNote Note(int32_t key, int64_t onset, int64_t length) {
  return {key, onset, length, MetricWeight(onset % kBar, kBeat, kBar)};
}

// `keys` struck together at beat `beat` (from 0) for `beats` beats.
void Block(std::vector<SoundingNote>& notes, std::vector<int32_t> keys,
           int64_t beat, int64_t beats) {
  for (const int32_t key : keys)
    notes.push_back(Note(key, beat * kBeat, beats * kBeat));
}

// `keys` one after another from beat `beat`, each `lines` long.
void Run(std::vector<SoundingNote>& notes, std::vector<int32_t> keys,
         int64_t beat, int64_t lines) {
  // `beat` counts beats but `lines` counts pattern lines, so eight keys of 2 lines fill one bar.
  int64_t onset = beat * kBeat;
  for (const int32_t key : keys) {
    notes.push_back(Note(key, onset, lines));
    onset += lines;
  }
}

std::vector<BarSpan> Bars(int64_t count) {
  std::vector<BarSpan> bars;
  for (int64_t bar = 0; bar < count; ++bar) bars.push_back({bar * kBar, kBar});
  return bars;
}

// The chord in force on each beat, as lead-sheet text.
std::vector<std::string> BeatChords(const std::vector<HarmonyChange>& changes,
                                    int64_t beats, const Key& key) {
  std::vector<std::string> chords;
  // Moves only forward through the beats, so `changes` must ascend by line.
  size_t next = 0;
  // Beats before the first change read as no chord, and so do all beats when the list is empty.
  ChordSymbol current = kNoChord;
  for (int64_t beat = 0; beat < beats; ++beat) {
    for (; next < changes.size() && changes[next].At <= beat * kBeat; ++next)
      current = changes[next].Chord;
    chords.push_back(ChordText(current, key));
  }
  return chords;
}

// The key serves only to spell the chords as text; the harmony finder is not given it.
struct Fixture {
  const char* what;
  const char* key;
  bool major;
  std::vector<SoundingNote> notes;
  std::vector<std::string> labels;  ///< one per beat, by hand
};

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> fixtures;
  {
    Fixture f{"block chords, a bar or half a bar each", "C", true, {}, {}};
    Block(f.notes, {C3, E4, G4, C5}, 0, 4);
    Block(f.notes, {A2, A3, C4, E4}, 4, 4);
    Block(f.notes, {F2, F3, A3, C4}, 8, 2);
    Block(f.notes, {G2, G3, B3, D4}, 10, 2);
    Block(f.notes, {C3, C4, E4, G4}, 12, 4);
    f.labels = {"C", "C", "C", "C", "Am", "Am", "Am", "Am",
                "F", "F", "G", "G", "C",  "C",  "C",  "C"};
    fixtures.push_back(f);
  }
  {
    Fixture f{"block chords: an inversion and sevenths", "C", true, {}, {}};
    for (int64_t beat = 0; beat < 4; ++beat)
      Block(f.notes, {E3, C4, E4, G4}, beat, 1);
    Block(f.notes, {F3, A3, C4}, 4, 2);
    Block(f.notes, {G3, B3, D4, F4}, 6, 2);
    Block(f.notes, {A3, C4, E4, G4}, 8, 4);
    Block(f.notes, {D3, F3, A3, C4}, 12, 2);
    Block(f.notes, {G2, B3, D4, F4}, 14, 2);
    f.labels = {"C/E", "C/E", "C/E", "C/E", "F",   "F",   "G7", "G7",
                "Am7", "Am7", "Am7", "Am7", "Dm7", "Dm7", "G7", "G7"};
    fixtures.push_back(f);
  }
  {
    Fixture f{"arpeggios in eighths and an Alberti bass", "A", false, {}, {}};
    Run(f.notes, {A2, E3, A3, C4, E4, C4, A3, E3}, 0, 2);
    Run(f.notes, {F2, C3, F3, A3, C4, A3, F3, C3}, 4, 2);
    Run(f.notes, {C3, G3, E3, G3, C3, G3, E3, G3}, 8, 2);
    // No D sounds here; the label takes B, G and F for a G7 over its third.
    Run(f.notes, {B2, G3, F3, G3, B2, G3, F3, G3}, 12, 2);
    Run(f.notes, {A2, E3, A3, C4}, 16, 2);
    // Gb2 + 26 is key 68, the G sharp that makes this an E major chord.
    Run(f.notes, {E2, B2, E3, Gb2 + 26, B3, Gb2 + 26, E3, B2}, 18, 1);
    f.labels = {"Am",   "Am",   "Am", "Am", "F", "F",    "F",
                "F",    "C",    "C",  "C",  "C", "G7/B", "G7/B",
                "G7/B", "G7/B", "Am", "Am", "E", "E"};
    fixtures.push_back(f);
  }
  {
    Fixture f{
        "a melody with passing notes over a bass line", "F", true, {}, {}};
    Block(f.notes, {F2}, 0, 4);
    Run(f.notes, {A4, G4, F4, A4}, 0, kBeat);
    Block(f.notes, {D2}, 4, 4);
    Run(f.notes, {F4, E4, D4, A4}, 4, kBeat);
    Block(f.notes, {Bb1}, 8, 4);
    Run(f.notes, {D5, C5, Bb4, F4}, 8, kBeat);
    Block(f.notes, {C2}, 12, 2);
    Run(f.notes, {G4, Bb4}, 12, kBeat);
    Block(f.notes, {F2}, 14, 2);
    Run(f.notes, {A4, G4, A4, C5}, 14, 2);
    Block(f.notes, {C3}, 16, 4);
    Run(f.notes, {E4, F4, G4, A4, Bb4, A4, G4, E4}, 16, 2);
    f.labels = {"F",  "F",  "F",  "F",  "Dm", "Dm", "Dm", "Dm", "Bb", "Bb",
                "Bb", "Bb", "C7", "C7", "F",  "F",  "C",  "C",  "C",  "C"};
    fixtures.push_back(f);
  }
  {
    Fixture f{
        "silence and a chromatic unison line are no chord", "E", false, {}, {}};
    Run(f.notes, {E2, F2, Gb2, G2}, 4, kBeat);
    Block(f.notes, {E3, G3, B3 + 12}, 8, 4);
    f.labels = {"N.C.", "N.C.", "N.C.", "N.C.", "N.C.", "N.C.", "N.C.", "N.C.",
                "Em",   "Em",   "Em",   "Em",   "N.C.", "N.C.", "N.C.", "N.C."};
    fixtures.push_back(f);
  }
  return fixtures;
}

TEST(HarmonyChanges, LabelsHandLabelledPassagesBeatForBeat) {
  // Counted over all passages together: of 88 labels at least 80 must match, since 0.9 of 88 is
  // 79.2. Misses are gathered in `wrong` so that a failure lists them all.
  size_t right = 0, all = 0;
  std::string wrong;
  for (const Fixture& f : Fixtures()) {
    const auto beats = static_cast<int64_t>(f.labels.size());
    // Rounds up to whole bars: 20 labels give 23 / 4, or 5 bars.
    const std::vector<BarSpan> bars = Bars((beats + 3) / 4);
    const std::vector<std::string> found = BeatChords(
        HarmonyChanges(f.notes, bars, kBeat), beats, KeyNamed(f.key, f.major));
    for (size_t beat = 0; beat < f.labels.size(); ++beat) {
      ++all;
      if (found[beat] == f.labels[beat]) {
        ++right;
        continue;
      }
      wrong += std::string("\n  ") + f.what + ", beat " +
               std::to_string(beat + 1) + ": " + found[beat] + " for " +
               f.labels[beat];
    }
  }
  // The labels are a musician's, not the algorithm's: a few may differ.
  EXPECT_GE(static_cast<double>(right), 0.9 * static_cast<double>(all))
      << right << " of " << all << " beats right:" << wrong;
}

TEST(HarmonyChanges, WritesASymbolOnlyWhereTheHarmonyChanges) {
  std::vector<SoundingNote> notes;
  Block(notes, {C3, E4, G4}, 0, 4);
  Block(notes, {C3, E4, G4}, 4, 2);
  Block(notes, {C3, F4, A4}, 6, 2);
  Block(notes, {F3, A3, C4}, 8, 4);
  const std::vector<HarmonyChange> changes =
      HarmonyChanges(notes, Bars(4), kBeat);
  const Key cMajor = KeyNamed("C", true);
  std::vector<std::string> written;
  for (const HarmonyChange& change : changes)
    written.push_back(std::to_string(change.At) + " " +
                      ChordText(change.Chord, cMajor));
  EXPECT_EQ((std::vector<std::string>{"0 C", "24 F/C", "32 F", "48 N.C."}),
            written);
}

TEST(HarmonyOfSpan, NamesNoChordWhereNothingFits) {
  const struct {
    const char* what;
    std::vector<SoundingNote> notes;
  } cases[] = {
      {"silence", {}},
      {"notes outside the span", {Note(C4, 16, 4), Note(E4, 16, 4)}},
      {"one note", {Note(C4, 0, 16)}},
      {"one note in octaves", {Note(C3, 0, 16), Note(C4, 0, 16)}},
      {"a chromatic cluster",
       {Note(C4, 0, 16), Note(C4 + 1, 0, 16), Note(D4, 0, 16),
        Note(D4 + 1, 0, 16)}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kNoChord, HarmonyOfSpan(c.notes, 0, kBar).Chord) << c.what;
}

TEST(HarmonyOfSpan, PowerChordsOnlyWhenAsked) {
  const std::vector<SoundingNote> fifth = {Note(E2, 0, 16), Note(B2, 0, 16)};
  EXPECT_EQ((ChordSymbol{ChordKind::Power, 4, 4, false}),
            HarmonyOfSpan(fifth, 0, kBar, {.PowerChords = true}).Chord);
  // Without the option the bare fifth is still named, as a major chord lacking its third.
  EXPECT_EQ(ChordKind::Major, HarmonyOfSpan(fifth, 0, kBar).Chord.Kind);
}

TEST(MetricWeight, WeighsDownbeatHalfBarBeatsAndOffbeats) {
  const struct {
    int64_t line, linesPerBeat, barLines;
    double weight;
  } cases[] = {
      {0, 4, 16, 1},    {8, 4, 16, 0.75}, {4, 4, 16, 0.5},
      {12, 4, 16, 0.5}, {2, 4, 16, 0.25}, {3, 4, 16, 0.125},
      {6, 4, 12, 0.25}, {4, 4, 12, 0.5},  {2, 2, 6, 0.5},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.weight, MetricWeight(c.line, c.linesPerBeat, c.barLines))
        << c.line << " of " << c.barLines;
}

}  // namespace
}  // namespace morvel::music
