/*
 * Feeds small hand-written song documents to ReadSongData and compares the fields it fills,
 * covering the groove, the note column states and the instruments judged silent. The documents
 * carry just the sections a test needs and have no pattern pool, so the reader runs to their end.
 * Sections are recognised by whole trimmed lines, and a value is read only when its opening tag,
 * text and closing tag share one line, so the line breaks inside the literals are part of the
 * input.
 */
#include "song/song_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvel {
namespace {

// The SongLines is a temporary that is gone when this returns; SongData keeps its own strings and
// vectors, so the result stays valid without it.
SongData Read(const std::string& document) {
  return ReadSongData(SongLines(document));
}

// The groove counts only while it is on: a song may keep its amounts off.
TEST(ReadSongData, ReadsTheGrooveAndItsStrength) {
  // The active text is spliced between its tags without a break, because an element split over two
  // lines would not be read. Passing an empty amounts string leaves a list with no entries.
  const auto song = [](const char* active, const char* amounts) {
    return Read(std::string("<RenoiseSong doc_version=\"37\">\n"
                            "  <GlobalSongData>\n"
                            "    <ShuffleIsActive>") +
                active + "</ShuffleIsActive>\n    <ShuffleAmounts>\n" +
                amounts +
                "    </ShuffleAmounts>\n  </GlobalSongData>\n"
                "</RenoiseSong>\n");
  };
  const char* amounts =
      "      <ShuffleAmount>20</ShuffleAmount>\n"
      "      <ShuffleAmount>20</ShuffleAmount>\n"
      "      <ShuffleAmount>30</ShuffleAmount>\n"
      "      <ShuffleAmount>30</ShuffleAmount>\n";
  const SongData on = song("true", amounts);
  EXPECT_TRUE(on.ShuffleActive);
  EXPECT_EQ(on.ShuffleAmounts, (std::vector<int32_t>{20, 20, 30, 30}));
  // The amounts sum to 100; half the count is added for rounding, so (100 + 2) / 4 gives 25.
  EXPECT_EQ(GrooveStrength(on), 25);
  // The amounts are still read here, but the switch being off decides the strength before they are
  // summed.
  EXPECT_EQ(GrooveStrength(song("false", amounts)), 0);
  // With the groove on and no amounts, GrooveStrength has to return before it divides by their
  // count.
  EXPECT_EQ(GrooveStrength(song("true", "")), 0);
}

// Renoise writes a state for each of a track's twelve note columns; a
// group track's states are no sequencer track's.
TEST(ReadSongData, ReadsWhichNoteColumnsEachTrackSwitchesOff) {
  const SongData song = Read(
      "<RenoiseSong doc_version=\"37\">\n"
      "  <Tracks>\n"
      "    <SequencerTrack type=\"SequencerTrack\">\n"
      "      <Name>Lead</Name>\n"
      "      <State>Active</State>\n"
      "      <NoteColumnStates>\n"
      "        <NoteColumnState>Active</NoteColumnState>\n"
      "        <NoteColumnState>Off</NoteColumnState>\n"
      "        <NoteColumnState>Active</NoteColumnState>\n"
      "      </NoteColumnStates>\n"
      "    </SequencerTrack>\n"
      "    <SequencerGroupTrack type=\"SequencerGroupTrack\">\n"
      "      <NoteColumnStates>\n"
      "        <NoteColumnState>Off</NoteColumnState>\n"
      "      </NoteColumnStates>\n"
      "    </SequencerGroupTrack>\n"
      "    <SequencerTrack type=\"SequencerTrack\">\n"
      "      <Name>Bass</Name>\n"
      "    </SequencerTrack>\n"
      "  </Tracks>\n"
      "</RenoiseSong>\n");
  // The group track's "Off" must not land in the first track's list, so its opening line ends the
  // wait for column states. The second sequencer track lists no states and gets an empty entry,
  // which keeps the entries in step with the track numbers.
  const std::vector<std::vector<bool>> expected = {{true, false, true}, {}};
  EXPECT_EQ(expected, song.NoteColumnsActive);
}

// An instrument is silent only where the document describes its samples,
// plugin and MIDI output and none of them holds anything.
TEST(ReadSongData, CallsAnInstrumentSilentOnlyWhenSure) {
  // A new instrument of Renoise 3: no sample, no plugin, no MIDI device.
  const std::string kSamples =
      "      <SampleGenerator>\n"
      "        <SelectedSampleIndex>-1</SelectedSampleIndex>\n"
      "      </SampleGenerator>\n";
  // An alias of -1 points at no other instrument, so this describes the plugin section while
  // leaving it empty.
  const std::string kPlugin =
      "      <PluginGenerator>\n"
      "        <AliasInstrumentIndex>-1</AliasInstrumentIndex>\n"
      "      </PluginGenerator>\n";
  // These fields must all count as idle: a field name the reader does not know, or another
  // InstrumentType, would mark the instrument as able to sound.
  const std::string kMidi =
      "      <MidiGenerator>\n"
      "        <Channel>0</Channel>\n"
      "        <InstrumentType>ext. MIDI</InstrumentType>\n"
      "        <Program>-1</Program>\n"
      "      </MidiGenerator>\n";
  struct Case {
    const char* Name;
    std::string Body;
    bool Silent;
  };
  // Each row after the first changes one thing in the silent instrument, so a failure points to
  // the rule that broke. The last row holds no source of sound either, but its MIDI section is not
  // described, and that alone must prevent the verdict.
  const Case cases[] = {
      {"nothing to sound with", kSamples + kPlugin + kMidi, true},
      {"a sample",
       "      <Samples>\n        <Sample>\n          <Name>Kick</Name>\n"
       "        </Sample>\n      </Samples>\n" +
           kSamples + kPlugin + kMidi,
       false},
      {"a plugin",
       kSamples +
           "      <PluginGenerator>\n        <PluginProperties>\n"
           "          <PluginIdentifier>surge</PluginIdentifier>\n"
           "        </PluginProperties>\n      </PluginGenerator>\n" +
           kMidi,
       false},
      {"another instrument's plugin",
       kSamples +
           "      <PluginGenerator>\n"
           "        <AliasInstrumentIndex>2</AliasInstrumentIndex>\n"
           "      </PluginGenerator>\n" +
           kMidi,
       false},
      {"a MIDI device",
       kSamples + kPlugin +
           "      <MidiGenerator>\n"
           "        <OutputDevice>Synth</OutputDevice>\n"
           "      </MidiGenerator>\n",
       false},
      {"an old MIDI output switched on",
       kSamples + kPlugin +
           "      <MidiOutputProperties>\n"
           "        <IsActive>true</IsActive>\n"
           "      </MidiOutputProperties>\n",
       false},
      {"no MIDI section at all", kSamples + kPlugin, false},
  };
  for (const Case& c : cases) {
    const SongData song = Read(
        "<RenoiseSong doc_version=\"63\">\n  <Instruments>\n"
        "    <Instrument>\n      <Name>Test</Name>\n" +
        c.Body + "    </Instrument>\n  </Instruments>\n</RenoiseSong>\n");
    EXPECT_EQ(std::vector<bool>{c.Silent}, song.InstrumentSilent) << c.Name;
    // The name is checked too, since lines nested in the body, such as a sample's own name, must
    // not replace the instrument's.
    EXPECT_EQ(std::vector<std::string>{"Test"}, song.InstrumentNames) << c.Name;
  }
}

}  // namespace
}  // namespace morvel
