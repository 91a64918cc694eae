/*
 * Checks the wording and the limits of the range report by collecting the lines of four calls in
 * one list.
 */
#include "plan/instrument_range.h"

#include <gtest/gtest.h>

namespace morvel {
namespace {

TEST(InstrumentRange, NamesTheNotesBeyondThePartsInstrument) {
  ReadableVoice voice;
  voice.Track = 2;
  voice.Name = "pad";
  voice.Instrument = "piano";  // A0 to C8
  std::vector<std::string> notes;
  // Keys 20 and 110 lie outside, and their counts 1 and 2 add up to the 3 notes reported.
  NoteKeysBeyondRange(voice, {{20, 1}, {60, 5}, {110, 2}}, notes);
  // Both ends of the range belong to it, so 21 and 108 add no line.
  NoteKeysBeyondRange(voice, {{21, 1}, {108, 5}}, notes);
  voice.Instrument = "synth-pad";  // C2 to C7
  NoteKeysBeyondRange(voice, {{60, 9}, {104, 1}}, notes);
  voice.Drums = true;
  NoteKeysBeyondRange(voice, {{0, 9}}, notes);
  const std::vector<std::string> expected = {
      "part \"pad\" (track 2): 3 notes beyond the Piano's range A0 to C8: "
      "G#0 to D8",
      "part \"pad\" (track 2): 1 note beyond the Synth Pad's range C2 to C7: "
      "G#7"};
  EXPECT_EQ(expected, notes);
}

}  // namespace
}  // namespace morvel
