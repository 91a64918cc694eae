/*
 * Checks the reading of volume envelopes and the levels built from them against a small song text
 * made in memory. The helpers nest: points go into envelopes, envelopes into automation blocks,
 * and those into a two-pattern pool that the tests read and then play as two entries.
 */
#include "song/volume_automation.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

// The reader works line by line, so the tags it looks for stand on lines of their own; the
// indentation also puts its trimming to use.
std::string Envelope(int device, int parameter, const std::string& mode,
                     const std::string& points) {
  return "            <Envelope>\n"
         "              <DeviceIndex>" +
         std::to_string(device) +
         "</DeviceIndex>\n"
         "              <ParameterIndex>" +
         std::to_string(parameter) +
         "</ParameterIndex>\n"
         "              <Envelope>\n"
         "                <PlayMode>" +
         mode +
         "</PlayMode>\n"
         "                <Points>\n" +
         points +
         "                </Points>\n"
         "              </Envelope>\n"
         "            </Envelope>\n";
}

std::string Point(int at, double value) {
  return "                  <Point>" + std::to_string(at) + "," +
         std::to_string(value) + "</Point>\n";
}

std::string Automations(const std::string& envelopes) {
  return "          <Automations>\n          <Envelopes>\n" + envelopes +
         "          </Envelopes>\n          </Automations>\n";
}

// A pool of two 16-line patterns of two tracks and the master: the first
// pattern fades track 2 from 0 dB to -6 dB (with a panning envelope beside
// it that is no volume), the second fades the master to silence; positions
// in `unit`s of a line.
std::string Pool(int unit) {
  // The inverse of the top gain, so this value reads back as gain 1 and half of it as 0.5, about
  // -6.02 dB.
  const double zero = 1 / 1.4125375446227544;
  // The version written in the text stays 37 for either unit; the reader goes by the version
  // passed to it.
  return "<RenoiseSong doc_version=\"37\">\n<PatternPool>\n<Patterns>\n"
         "<Pattern>\n<NumberOfLines>16</NumberOfLines>\n<Tracks>\n"
         "        <PatternTrack type=\"PatternTrack\">\n"
         "        </PatternTrack>\n"
         "        <PatternTrack type=\"PatternTrack\">\n" +
         Automations(Envelope(0, 0, "Linear", Point(0, 0.1)) +
                     Envelope(0, 1, "Linear",
                              Point(0, zero) + Point(8 * unit, zero / 2))) +
         "        </PatternTrack>\n"
         "        <PatternMasterTrack type=\"PatternMasterTrack\">\n"
         "        </PatternMasterTrack>\n"
         "</Tracks>\n</Pattern>\n"
         "<Pattern>\n<NumberOfLines>16</NumberOfLines>\n<Tracks>\n"
         "        <PatternTrack type=\"PatternTrack\"/>\n"
         "        <PatternTrack type=\"PatternTrack\"/>\n"
         "        <PatternMasterTrack type=\"PatternMasterTrack\">\n" +
         Automations(
             Envelope(0, 1, "Linear", Point(0, zero) + Point(16 * unit, 0))) +
         "        </PatternMasterTrack>\n"
         "</Tracks>\n</Pattern>\n"
         "</Patterns>\n</PatternPool>\n<PatternSequence>\n"
         "</PatternSequence>\n</RenoiseSong>\n";
}

TEST(ReadVolumeAutomation, ReadsTrackAndMasterVolumeInLinesOrTheirSixteenths) {
  struct Case {
    int32_t Version;
    int Unit;
  };
  for (const Case c : {Case{22, 1}, Case{37, 256}, Case{63, 256}}) {
    const SongLines lines(Pool(c.Unit));
    const VolumeAutomation automation = ReadVolumeAutomation(lines, c.Version);
    // Two of the three envelopes: the panning one, parameter 0, is dropped.
    ASSERT_EQ(automation.Envelopes.size(), 2u) << c.Version;
    const VolumeEnvelope& track = automation.Envelopes[0];
    EXPECT_EQ(track.Pattern, 0) << c.Version;
    EXPECT_EQ(track.Track, 2) << c.Version;
    ASSERT_EQ(track.Points.size(), 2u) << c.Version;
    // to_string writes six decimals, so the gain comes back near 1 rather than equal to it.
    EXPECT_NEAR(track.Points[0].Gain, 1.0, 1e-5) << c.Version;
    EXPECT_DOUBLE_EQ(track.Points[1].Line, 8) << c.Version;
    const VolumeEnvelope& master = automation.Envelopes[1];
    EXPECT_EQ(master.Pattern, 1) << c.Version;
    EXPECT_EQ(master.Track, 0) << c.Version;
    EXPECT_DOUBLE_EQ(master.Points[1].Line, 16) << c.Version;
  }
}

Playback TwoEntries() {
  Playback playback;
  playback.Entries = {{0, 16}, {0, 16}};
  playback.Lines = 32;
  return playback;
}

TEST(LevelOfTrack, FollowsItsOwnFaderThenTheMastersAndHoldsBetween) {
  const SongLines lines(Pool(256));
  const VolumeAutomation automation = ReadVolumeAutomation(lines, 37);
  SongIndex index;
  index.SequencePatterns = {0, 1};
  const std::vector<LevelSpan> two =
      LevelOfTrack(automation, TwoEntries(), index, 2);
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[0].Start, 0);
  EXPECT_EQ(two[0].End, 8);
  EXPECT_NEAR(two[0].StartGain, 1, 1e-5);
  EXPECT_NEAR(DecibelsAt(two, 8), -6.02, 0.01);
  // Held at -6 dB to the pattern's end, then the master fades it out.
  EXPECT_EQ(two[1].End, 16);
  EXPECT_NEAR(two[1].EndGain, 0.5, 1e-5);
  EXPECT_EQ(two[2].Start, 16);
  // Track 2 has no envelope in the second pattern: its held 0.5 is multiplied by the master's
  // first gain, 1.
  EXPECT_NEAR(two[2].StartGain, 0.5, 1e-5);
  EXPECT_LT(DecibelsOfGain(two[2].EndGain), kSilentDecibels);
  // Track 1 has no fader of its own: only the master's fade.
  const std::vector<LevelSpan> one =
      LevelOfTrack(automation, TwoEntries(), index, 1);
  // The master is held at its first point's gain through the first entry, which gives one flat
  // span before the fade.
  ASSERT_EQ(one.size(), 2u);
  EXPECT_NEAR(one[0].EndGain, 1, 1e-5);
  EXPECT_NEAR(DecibelsAt(one, 24), -6.02, 0.01);
}

TEST(LevelOfTrack, NoneWhereNothingIsAutomated) {
  const SongLines lines("<PatternPool>\n</PatternPool>\n");
  SongIndex index;
  index.SequencePatterns = {0, 1};
  // With no envelope for the track or the master, LevelOfTrack returns before it looks at the
  // entries.
  EXPECT_TRUE(
      LevelOfTrack(ReadVolumeAutomation(lines, 63), TwoEntries(), index, 1)
          .empty());
}

}  // namespace
}  // namespace morvel
