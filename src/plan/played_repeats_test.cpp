// Which passages of small songs become repeats: the song's sequence
// proposes, and every track's rows, held notes and marks decide.
#include "plan/played_repeats.h"

#include <gtest/gtest.h>

#include <sstream>

#include "run/pipeline.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

using music::RepeatSpan;
using test::FixturePattern;
using test::FixtureTrack;
using test::PlayedSong;

std::vector<RepeatSpan> RepeatsOf(const PlayedSong& song) {
  ReadableRequest request;
  request.Enabled = true;
  request.FileTitle = "song";
  std::ostringstream out;
  return ConvertDocument(test::MakePlayedSong(song),
                         OpenRun({}, {}, request).Choices, {2026, "x"},
                         {"memory", [&out]() -> std::ostream& { return out; }})
      .Readable.Repeats;
}

// Bars of 16 lines (4/4 in sixteenths), one track.
const FixturePattern kTwoNotes{16,
                               {FixtureTrack{{{0, {"C-4"}}, {8, {"E-4"}}}}}};
const FixturePattern kOther{16, {FixtureTrack{{{0, {"G-4"}}}}}};
// A note from the middle of the bar sounds on into the next pattern.
const FixturePattern kHeldOn{16, {FixtureTrack{{{8, {"C-4"}}}}}};
const FixturePattern kHeldAfterFour{16, {FixtureTrack{{{4, {"C-4"}}}}}};
const FixturePattern kOtherAfterFour{16, {FixtureTrack{{{4, {"E-4"}}}}}};

TEST(PlanRepeats, RepeatsEntriesThatPlayAlikeAndNothingElse) {
  struct Case {
    const char* Name;
    PlayedSong Song;
    std::vector<RepeatSpan> Expected;
  };
  const auto song = [](std::vector<FixturePattern> patterns,
                       std::vector<int> sequence) {
    PlayedSong played;
    played.Patterns = std::move(patterns);
    played.Sequence = std::move(sequence);
    return played;
  };
  std::vector<Case> cases = {
      {"one pattern twice", song({kTwoNotes, kOther}, {0, 0, 1}), {{0, 16, 2}}},
      {"a pattern and its clone",
       song({kTwoNotes, kOther, kTwoNotes}, {0, 2, 1}),
       {{0, 16, 2}}},
      {"three times after another",
       song({kTwoNotes, kOther}, {1, 0, 0, 0, 1}),
       {{16, 16, 3}}},
      {"a note held into the second play only",
       song({kHeldOn, kOther}, {0, 0, 1}),
       {}},
      // Held over into the second, third and fourth entry alike: the
      // second and third play alike, the first is entered from silence.
      {"a note held over every bound alike",
       song({kHeldAfterFour, kOtherAfterFour}, {0, 0, 0, 1}),
       {{16, 16, 2}}},
      // Entered holding another note, so the first play is written out;
      // the last play ends where the next entry strikes, so its end holds
      // no note and it is written out too.
      {"held alike over the inner bounds only",
       song({kHeldAfterFour, kOtherAfterFour, kOther}, {1, 0, 0, 0, 0, 2}),
       {{32, 16, 2}}},
      {"bars that do not fit the pattern",
       song({{12, kTwoNotes.Tracks}, kOther}, {0, 0, 1}),
       {}},
  };
  Case muted{"muted in one play", song({kTwoNotes, kOther}, {0, 0, 1}), {}};
  muted.Song.Muted = {{}, {0}, {}};
  cases.push_back(muted);
  Case tempo{"a tempo change within", song({kTwoNotes, kOther}, {0, 0, 1}), {}};
  tempo.Song.Effects = {{{0, 8, "ZT", "A0"}}, {}};
  cases.push_back(tempo);
  Case section{"a section starts at the second play",
               song({kTwoNotes, kOther}, {0, 0, 1}),
               {}};
  section.Song.Sections = {std::nullopt, "Verse", std::nullopt};
  cases.push_back(section);
  // A break after the first bar: each play is that bar.
  Case whole{"a break after whole bars",
             song({{32, kTwoNotes.Tracks}, kOther}, {0, 0, 1}),
             {{0, 16, 2}}};
  whole.Song.Effects = {{{1, 15, "ZB", "00"}}, {}};
  cases.push_back(whole);
  Case cut{"a break within a bar",
           song({{32, kTwoNotes.Tracks}, kOther}, {0, 0, 1}),
           {}};
  cut.Song.Effects = {{{1, 11, "ZB", "00"}}, {}};
  cases.push_back(cut);
  Case soft{
      "a soft passage under one mark",
      song({{16, {FixtureTrack{{{0, {"C-4 30"}}, {8, {"E-4 30"}}}}}}, kOther},
           {0, 0, 1}),
      {{0, 16, 2}}};
  cases.push_back(soft);
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, RepeatsOf(c.Song)) << c.Name;
}

}  // namespace
}  // namespace morvel
