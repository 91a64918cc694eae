/*
 * Builds small songs, converts them to MIDI and checks the bytes by parsing them back rather than
 * by asking the writer. In the table's cases control runs from a song builder through MidiOf, the
 * whole pipeline, to ReadBack, whose tracks the case's check reduces to notes, tempos, names or
 * programs. Track 0 is the conductor with the tempo map, and the parts follow in the plan's order
 * from track 1. The last two tests skip the pipeline and call the time map and the channel
 * assignment directly, with values a built song would reach less easily.
 */
#include "run/song_midi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "music/instruments.h"
#include "notation/midi_file.h"
#include "notation/midi_time_map.h"
#include "run/midi_channels.h"
#include "run/pipeline.h"
#include "support/song_builder.h"
#include "support/song_reading_fixture.h"

namespace morvel {
namespace {

using test::FixtureEffect;
using test::FixtureTrack;

const ScoreDate kDate{2026, "12/16/26"};

// A Standard MIDI File read back byte by byte, as a player reads it.
struct FileEvent {
  int64_t Tick = 0;
  uint8_t Status = 0;  // 0xFF for a meta event
  uint8_t Meta = 0;
  std::string Data;  // the bytes after the status (and meta type)
};
// End stays -1 until a release is found, so a note the file never lets go fails the comparison
// instead of passing for a long one.
struct FileNote {
  int64_t Start = 0, End = 0;
  int Channel = 0, Key = 0, Velocity = 0;
  bool operator==(const FileNote&) const = default;
};
struct ReadFileBack {
  int Format = 0, Division = 0;
  std::vector<std::vector<FileEvent>> Tracks;
};

// Reads the most significant byte first: 07 53 00 gives 0x075300 = 480000, the tempo of 125 beats
// a minute. Reading past the end throws std::out_of_range.
uint32_t BigEndian(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}

// A variable-length number holds seven bits a byte, the high bit saying that another byte follows:
// 84 00 is 4 x 128 + 0 = 512, two lines of ticks. `at` is left on the byte after the number.
uint64_t Variable(const std::string& bytes, size_t& at) {
  uint64_t value = 0;
  uint8_t byte = 0;
  do {
    byte = static_cast<uint8_t>(bytes.at(at++));
    value = value << 7 | (byte & 0x7F);
  } while ((byte & 0x80) != 0);
  return value;
}

// Reads the events from `at` up to `end`, summing the delta times so that each event carries its
// tick from the track's start.
std::vector<FileEvent> TrackEvents(const std::string& bytes, size_t at,
                                   size_t end) {
  std::vector<FileEvent> events;
  int64_t tick = 0;
  uint8_t running = 0;
  while (at < end) {
    tick += static_cast<int64_t>(Variable(bytes, at));
    FileEvent event;
    event.Tick = tick;
    uint8_t status = static_cast<uint8_t>(bytes.at(at));
    // A byte without the high bit is already data under running status: the last channel status
    // applies again, and `at` must stay on the byte so that it is read as data below.
    if (status & 0x80)
      ++at;
    else
      status = running;
    event.Status = status;
    if (status == 0xFF) {
      event.Meta = static_cast<uint8_t>(bytes.at(at++));
      const uint64_t size = Variable(bytes, at);
      event.Data = bytes.substr(at, size);
      at += size;
    } else {
      running = status;
      // A program change has one data byte, while note messages have two; a wrong size here would
      // put every later event out of step.
      const size_t size = (status & 0xF0) == 0xC0 ? 1 : 2;
      event.Data = bytes.substr(at, size);
      at += size;
    }
    events.push_back(event);
  }
  return events;
}

// The header chunk takes 14 bytes: eight of name and length, then format, track count and division
// of two bytes each. The checks are EXPECTs because a function that returns a value cannot use
// gtest's ASSERTs.
ReadFileBack ReadBack(const std::string& bytes) {
  ReadFileBack file;
  EXPECT_EQ("MThd", bytes.substr(0, 4));
  file.Format = static_cast<int>(BigEndian(bytes, 8, 2));
  const uint32_t tracks = BigEndian(bytes, 10, 2);
  file.Division = static_cast<int>(BigEndian(bytes, 12, 2));
  size_t at = 14;
  for (uint32_t t = 0; t < tracks; ++t) {
    EXPECT_EQ("MTrk", bytes.substr(at, 4));
    const uint32_t size = BigEndian(bytes, at + 4, 4);
    file.Tracks.push_back(TrackEvents(bytes, at + 8, at + 8 + size));
    at += 8 + size;
  }
  // Landing exactly on the end proves that the track count and the chunk lengths agree with the
  // bytes written.
  EXPECT_EQ(bytes.size(), at) << "bytes after the last track";
  return file;
}

// Pairs strikes with releases, in the order of the strikes. A release is a note-on (0x9n) of
// velocity 0, the form PartKeys asks for; other messages are passed over.
std::vector<FileNote> NotesOf(const std::vector<FileEvent>& events) {
  std::vector<FileNote> notes;
  for (const FileEvent& event : events) {
    if ((event.Status & 0xF0) != 0x90) continue;
    const int key = static_cast<uint8_t>(event.Data[0]);
    const int velocity = static_cast<uint8_t>(event.Data[1]);
    if (velocity > 0) {
      notes.push_back({event.Tick, -1, event.Status & 0x0F, key, velocity});
      continue;
    }
    // Ends all open notes of the key. Had the file not released a key before striking it again,
    // both notes would end at this tick, and the first would show up too long.
    for (FileNote& note : notes)
      if (note.Key == key && note.End < 0) note.End = event.Tick;
  }
  return notes;
}

std::vector<MidiTempo> TemposOf(const std::vector<FileEvent>& events) {
  std::vector<MidiTempo> tempos;
  for (const FileEvent& event : events)
    if (event.Status == 0xFF && event.Meta == 0x51)
      tempos.push_back({event.Tick, BigEndian(event.Data, 0, 3)});
  return tempos;
}

std::vector<std::string> NamesOf(const ReadFileBack& file) {
  std::vector<std::string> names;
  // Starts at 1 to pass over the conductor, so that the list holds the parts' names alone.
  for (size_t t = 1; t < file.Tracks.size(); ++t)
    for (const FileEvent& event : file.Tracks[t])
      if (event.Status == 0xFF && event.Meta == 0x03)
        names.push_back(event.Data);
  return names;
}

std::vector<int> ProgramsOf(const std::vector<FileEvent>& events) {
  std::vector<int> programs;
  for (const FileEvent& event : events)
    if ((event.Status & 0xF0) == 0xC0)
      programs.push_back(static_cast<uint8_t>(event.Data[0]));
  return programs;
}

// The song as MIDI, written through the pipeline as a run writes it.
std::string MidiOf(const std::string& document,
                   const ReadableRequest& asked = {}) {
  // Reading is enabled whatever `asked` says, since the MIDI tracks are made from the readable
  // plan's parts.
  ReadableRequest request = asked;
  request.Enabled = true;
  request.FileTitle = "song";
  RunChoices choices = OpenRun({}, {}, request).Choices;
  choices.Format = ScoreFormat::Midi;
  std::ostringstream out;
  ConvertDocument(document, choices, kDate,
                  {"memory", [&out]() -> std::ostream& { return out; }});
  return out.str();
}

// A line of 256 ticks, a quarter of four lines, at 125 beats a minute.
constexpr int64_t kLine = 256;

// Song is a function so that the song is built when its case runs, not while the table is
// initialised. An ASSERT failing inside Check leaves that check alone, and the loop goes on to the
// next case.
struct MidiCase {
  const char* Name;
  std::function<std::string()> Song;
  std::function<void(const ReadFileBack&)> Check;
};

test::PlayedSong OnePattern(std::vector<FixtureTrack> tracks, int lines = 16) {
  test::PlayedSong song;
  song.Patterns = {{lines, std::move(tracks)}};
  song.Sequence = {0};
  return song;
}

const MidiCase kCases[] = {
    {"a note sounds to the next note of its column, a note-off, the end",
     [] {
       return test::MakePlayedSong(OnePattern({FixtureTrack{
           {{0, {"C-4"}}, {2, {"E-4"}}, {5, {"OFF"}}, {8, {"G-4"}}}}}));
     },
     [](const ReadFileBack& file) {
       EXPECT_EQ((std::vector<FileNote>{{0, 2 * kLine, 0, 60, 127},
                                        {2 * kLine, 5 * kLine, 0, 64, 127},
                                        {8 * kLine, 16 * kLine, 0, 67, 127}}),
                 NotesOf(file.Tracks[1]));
     }},
    {"the delay column delays a note and its note-off to the 256th",
     [] {
       return test::MakePlayedSong(OnePattern(
           {FixtureTrack{{{1, {"C-4 .. 80"}}, {3, {"OFF .. 01"}}}}}));
     },
     [](const ReadFileBack& file) {
       // A delay counts 256ths of a line and a line has 256 ticks, so the column's value is the
       // number of ticks added: 0x80 is 128, half a line.
       EXPECT_EQ(
           (std::vector<FileNote>{{kLine + 0x80, 3 * kLine + 1, 0, 60, 127}}),
           NotesOf(file.Tracks[1]));
     }},
    {"a volume column's Cx cuts the note x ticks into its line",
     [] {
       // Twelve ticks a line: six are half of it.
       return test::MakePlayedSong(
           OnePattern({FixtureTrack{{{2, {"C-4 C6"}}, {4, {"E-4 CF"}}}}}));
     },
     [](const ReadFileBack& file) {
       // Six of twelve ticks are 256 x 6 / 12 = 128. CF asks for a cut at tick 15, which a line of
       // twelve never reaches, so the E-4 sounds on to the end.
       EXPECT_EQ(
           (std::vector<FileNote>{{2 * kLine, 2 * kLine + 128, 0, 60, 127},
                                  {4 * kLine, 16 * kLine, 0, 64, 127}}),
           NotesOf(file.Tracks[1]));
     }},
    {"the volume column gives the velocity, 0x80 full",
     [] {
       // 0x40 is 64 x 127 / 128 = 63.5, rounded to 64. 0x01 comes to 0.99 and so to 1; a velocity
       // of 0 would be a release, which is why sounding notes are held to at least 1.
       return test::MakePlayedSong(
           OnePattern({FixtureTrack{{{0, {"C-4 40"}},
                                     {4, {"D-4 80"}},
                                     {8, {"E-4 00"}},
                                     {12, {"F-4 01"}}}}}));
     },
     [](const ReadFileBack& file) {
       // A note at no volume sounds not, yet ends the one before.
       EXPECT_EQ((std::vector<FileNote>{{0, 4 * kLine, 0, 60, 64},
                                        {4 * kLine, 8 * kLine, 0, 62, 127},
                                        {12 * kLine, 16 * kLine, 0, 65, 1}}),
                 NotesOf(file.Tracks[1]));
     }},
    {"a muted slot ends the note sounding into it and is silent",
     [] {
       test::PlayedSong song = OnePattern(
           {FixtureTrack{{{8, {"C-4"}}}}, FixtureTrack{{{0, {"C-2"}}}}});
       song.Sequence = {0, 0, 0};
       song.Muted = {{}, {0}, {}};
       return test::MakePlayedSong(song);
     },
     [](const ReadFileBack& file) {
       EXPECT_EQ((std::vector<FileNote>{{8 * kLine, 16 * kLine, 0, 60, 127},
                                        {40 * kLine, 48 * kLine, 0, 60, 127}}),
                 NotesOf(file.Tracks[1]));
       ASSERT_EQ(3u, file.Tracks.size());
       EXPECT_EQ(3u, NotesOf(file.Tracks[2]).size());
     }},
    {"a tempo change and a pattern delay make the tempo map",
     [] {
       test::PlayedSong song = OnePattern({FixtureTrack{{{0, {"C-4"}}}}});
       // FA is 250 beats a minute. The held line keeps its 256 ticks in the file, so its extra
       // time has to come from a quarter twice as long for that one line.
       song.Effects = {
           {FixtureEffect{1, 4, "ZT", "FA"}, FixtureEffect{1, 8, "ZD", "01"}}};
       return test::MakePlayedSong(song);
     },
     [](const ReadFileBack& file) {
       EXPECT_EQ(1, file.Format);
       EXPECT_EQ(4 * kLine, file.Division);
       // 125 beats a minute: 480 ms a beat; 250: 240 ms; line 8 held for
       // two lines.
       EXPECT_EQ((std::vector<MidiTempo>{{0, 480000},
                                         {4 * kLine, 240000},
                                         {8 * kLine, 480000},
                                         {9 * kLine, 240000}}),
                 TemposOf(file.Tracks[0]));
     }},
    {"a song timed by speed: ticks per line set the tempo",
     [] {
       test::PlayedSong song = OnePattern({FixtureTrack{{{0, {"C-4"}}}}});
       song.EngineVersion = 2;
       song.TicksPerLine = 6;
       song.Effects = {{FixtureEffect{1, 4, "ZK", "03"}}};
       return test::MakePlayedSong(song);
     },
     [](const ReadFileBack& file) {
       // 2.5 x 6 / 125 s a line, four lines a quarter: 480 ms; then half.
       EXPECT_EQ((std::vector<MidiTempo>{{0, 480000}, {4 * kLine, 240000}}),
                 TemposOf(file.Tracks[0]));
     }},
    {"drums play on channel 10 at their pieces' keys, pitched parts their "
     "instrument's program on channels of their own",
     [] {
       const std::string document = test::SongWithHead(
           {"Tune",
            "By Zenon",
            125,
            4,
            {"Drums", "Bass", "Lead"},
            {"Kick", "Bass", "Lead"}},
           {FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{{{0, {"C-2"}}}},
            FixtureTrack{{{0, {"C-5"}}}}});
       // The cells' instruments come after the three of the song's list.
       return test::WithInstrument(test::WithInstrument(document, 4, "01"), 5,
                                   "02");
     },
     [](const ReadFileBack& file) {
       ASSERT_EQ(4u, file.Tracks.size());
       EXPECT_EQ((std::vector<std::string>{"Drums", "Bass", "Lead"}),
                 NamesOf(file));
       // Channels count from 0 here, so 9 is MIDI's channel 10. Key 36 is the kick's General MIDI
       // key, not the cell's pitch, which would give 60; the bass below reaches 36 by pitch, 24 +
       // 12.
       EXPECT_EQ((std::vector<FileNote>{{0, 16 * kLine, 9, 36, 127}}),
                 NotesOf(file.Tracks[1]));
       EXPECT_TRUE(ProgramsOf(file.Tracks[1]).empty());
       EXPECT_EQ((std::vector<FileNote>{{0, 16 * kLine, 0, 36, 127}}),
                 NotesOf(file.Tracks[2]));
       // The instrument table counts programs from 1, the file from 0.
       EXPECT_EQ(
           std::vector<int>{music::InstrumentWithId("bass-guitar").Program - 1},
           ProgramsOf(file.Tracks[2]));
       EXPECT_EQ(1, NotesOf(file.Tracks[3]).at(0).Channel);
     }},
};

TEST(SongMidi, WritesTheSongAsItPlays) {
  for (const MidiCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string bytes = MidiOf(c.Song());
    ASSERT_FALSE(bytes.empty());
    const ReadFileBack file = ReadBack(bytes);
    // The checks index track 1 without looking, so a file with no part must stop the test here.
    ASSERT_GE(file.Tracks.size(), 2u);
    c.Check(file);
  }
}

// Of two notes of one key on one channel, a player hears the second as
// the first let go: a part's note ends where its key is struck anew.
TEST(SongMidi, AKeyStruckAgainLetsTheOneBeforeGo) {
  const std::string document =
      test::MakePlayedSong(OnePattern({FixtureTrack{{{0, {"C-4", ""}},
                                                     {2, {"", "C-4"}},
                                                     {4, {"", "OFF"}},
                                                     {8, {"OFF", ""}}}}}));
  const ReadFileBack file = ReadBack(MidiOf(document));
  EXPECT_EQ((std::vector<FileNote>{{0, 2 * kLine, 0, 60, 127},
                                   {2 * kLine, 4 * kLine, 0, 60, 127}}),
            NotesOf(file.Tracks.at(1)));
}

TEST(MidiTimeMap, KeepsTheFileClockOnTheSongsWhateverTheTempo) {
  // 999 beats a minute at three lines a beat: 20.02 ms a line, no whole
  // number of microseconds a quarter; over an hour of lines the file's
  // clock stays within a tenth of a millisecond of the song's.
  Playback plays;
  plays.Tempos = {{0, 999, 3, 12, TimingModel::LinesPerBeat, 0}};
  plays.Lines = 3 * 999 * 60;
  const MidiTimeMap map = MidiTimeMapOf(plays);
  // A single tempo could not pass: a beat is 60060.06 microseconds, and rounding it to 60060 would
  // lose 0.06 x 59940 beats, about 3600 microseconds, over the hour.
  EXPECT_GT(map.Tempos.size(), 1u);
  double micros = 0;
  // Adds up the file's time span by span and compares it at each span's end. Both clocks run
  // evenly within a span, so their difference is greatest at its ends.
  for (size_t i = 0; i < map.Tempos.size(); ++i) {
    const int64_t until = i + 1 < map.Tempos.size()
                              ? map.Tempos[i + 1].Tick
                              : plays.Lines * map.TicksPerLine;
    micros += static_cast<double>(until - map.Tempos[i].Tick) / map.Division *
              static_cast<double>(map.Tempos[i].Micros);
    const double line = static_cast<double>(until) / map.TicksPerLine;
    EXPECT_NEAR(SecondsAt(plays, line) * 1e6, micros, 100) << "tick " << until;
  }
  // A line of many lines a beat still counts whole ticks, the division
  // held to 15 bits; a held line too long for 24 bits takes a shorter
  // quarter.
  plays.Tempos = {{0, 32, 200, 12, TimingModel::LinesPerBeat, 0},
                  {8, 32, 1, 12, TimingModel::LinesPerBeat, 255}};
  plays.Lines = 16;
  const MidiTimeMap slow = MidiTimeMapOf(plays);
  // At 256 ticks a line, a beat of 200 lines would need 51200 ticks, more than the 32767 that 15
  // bits hold.
  EXPECT_LE(slow.Division, kMostMidiDivision);
  for (const MidiTempo& tempo : slow.Tempos)
    EXPECT_LE(tempo.Micros, kLongestMidiQuarter);
  // MidiTickAt takes a position in 256ths of a line, whatever number of ticks the map gives a
  // line.
  EXPECT_EQ(8 * slow.TicksPerLine, MidiTickAt(slow, 8 * 256));
}

// Each pitched part has a channel of its own, drums channel 10; past
// fifteen pitched parts, a part shares the channel of its program or, where
// none is, of its family.
TEST(MidiChannels, GivesEachProgramAChannelAndSharesThemWhenSpent) {
  // The list fills to sixteen voices, one of them the kit, which makes fifteen pitched parts and
  // spends the channels. The violin and the second piano added after it must share; the loop
  // leaves violin, viola and piano out so that the violin comes first among the sharers.
  std::vector<ReadableVoice> voices;
  const auto add = [&voices](const std::string& instrument, bool drums) {
    ReadableVoice voice;
    voice.Instrument = instrument;
    voice.Drums = drums;
    voice.Name = instrument;
    voices.push_back(voice);
  };
  add("piano", false);
  add("drum-kit", true);
  add("viola", false);
  for (const music::Instrument& instrument : music::Instruments())
    if (voices.size() < 16 && !music::IsKit(instrument) &&
        instrument.Id != "piano" && instrument.Id != "viola" &&
        instrument.Id != "violin")
      add(std::string(instrument.Id), false);
  add("violin", false);
  add("piano", false);
  const std::vector<MidiChannel> channels = MidiChannelsOf(voices);
  ASSERT_EQ(voices.size(), channels.size());
  EXPECT_EQ(0, channels[0].Channel);
  EXPECT_EQ(kDrumChannel, channels[1].Channel);
  EXPECT_FALSE(channels[1].Program);
  EXPECT_EQ(1, channels[2].Channel);
  std::set<int> used;
  for (size_t i = 0; i < channels.size(); ++i) {
    if (voices[i].Drums) continue;
    EXPECT_NE(kDrumChannel, channels[i].Channel) << voices[i].Name;
    used.insert(channels[i].Channel);
    // A part on a channel of another sound is told which it wanted.
    EXPECT_EQ(channels[i].Wanted.has_value(),
              channels[i].Program != ProgramOf(voices[i]))
        << voices[i].Name;
  }
  EXPECT_EQ(15u, used.size());
  // Past fifteen: the violin shares the viola's channel, the second piano
  // the first's, and sounds as it would.
  const MidiChannel& violin = channels[channels.size() - 2];
  EXPECT_EQ(1, violin.Channel);
  EXPECT_EQ(ProgramOf(voices[2]), violin.Program);
  EXPECT_EQ(ProgramOf(voices[voices.size() - 2]), violin.Wanted);
  EXPECT_EQ(0, channels.back().Channel);
  // Sharing a channel of the same program changes nothing in the sound, so no wanted program is
  // recorded.
  EXPECT_FALSE(channels.back().Wanted);
}

}  // namespace
}  // namespace morvel
