// Writes small seed inputs for the fuzz targets into a folder: song
// documents (with the settings and score choice bytes in front), song
// archives and settings files, made with the same builder the tests use.
// With --head N it prints the bytes in front of a document instead, with
// the score choice bits N, for fuzz/make-seeds.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "song/arrangement_writer.h"
#include "support/song_builder.h"

namespace fs = std::filesystem;
using morvel::test::FixturePattern;
using morvel::test::FixtureTrack;
using morvel::test::PlayedSong;

namespace {

struct SeedSong {
  std::string Name;
  std::vector<FixturePattern> Patterns;
  std::vector<int> Sequence;
  bool OneTagTracks = false;  ///< empty tracks as old documents write them
};

std::vector<SeedSong> SeedSongs() {
  return {
      {"one-note", {{16, {{{{0, {"C-4"}}}}}}}, {0}},
      {"chord-and-off",
       {{16, {{{{0, {"C-4", "E-4", "G-4"}}, {4, {"OFF"}}, {9, {"B#3"}}}}}}},
       {0, 0}},
      {"three-tracks",
       {{32, {{{{0, {"A-3"}}, {31, {"C#5"}}}}, {}, {{{2, {"E#9"}}}}}},
        {8, {{{{7, {"D-0"}}}}, {{{0, {"---"}}}}}}},
       {1, 0, 1}},
      {"past-length", {{4, {{{{3, {"F-4"}}, {8, {"G-4"}}}}}}}, {0}},
      {"delays",
       {{8,
         {{{{0, {"C-4 .. 80", "E-4"}},
            {1, {"G-4 .. 55", "OFF .. C0"}},
            {7, {"A-4 .. FF"}}}}}}},
       {0, 0}},
      {"empty-sequence", {{64, {{{{0, {"C-4"}}}}}}}, {}},
      {"one-tag-tracks",
       {{16, {{}, {{{0, {"C-4"}}}}, {}}}, {8, {{{{1, {"E-4"}}}}, {}}}},
       {0, 1},
       true},
  };
}

// Each small song once for every kind of score: the defaults, the readable
// MusicXML, the container with beat rhythm, the readable container.
constexpr std::pair<const char*, uint8_t> kSeedChoices[] = {
    {"", 0},
    {"-readable-musicxml", morvel::fuzz::kReadable | morvel::fuzz::kMusicXml},
    {"-beat-mxl", morvel::fuzz::kBeatRhythm | morvel::fuzz::kMxl},
    {"-readable-mxl", morvel::fuzz::kReadable | morvel::fuzz::kMxl},
};

// Every field of the arrangement file, a name with escapes among them.
morvel::Arrangement SeedArrangement() {
  morvel::Arrangement arrangement;
  arrangement.Title = "Seed \"Song\"";
  arrangement.Composer = "Someone\n";
  morvel::ArrangementPart part;
  part.Tracks = {2, 1};
  part.Name = "Bass";
  part.ShortName = "B.";
  part.Instrument = "bass guitar";
  part.Octave = -1;
  part.Staves = 1;
  part.Clef = "bass";
  part.Transposed = true;
  arrangement.Parts = {part};
  arrangement.DrumsByInstrument[0x0A] = {"open hi-hat", {}};
  arrangement.DrumsBySample["ho066"] = {"open hi-hat", {}};
  return arrangement;
}

// Songs as Renoise plays them, each once for every kind of score below.
struct PlayedSeed {
  std::string Name;
  std::string Document;
};

// `document` with the track named `name` switched `state` ("Off") and its
// note columns in the states `columns` ("Active", "Off").
std::string WithTrackStates(std::string document, const std::string& name,
                            const std::string& state,
                            const std::vector<std::string>& columns) {
  const std::string active =
      "<Name>" + name + "</Name>\n      <State>Active</State>\n";
  const size_t at = document.find(active);
  if (at == std::string::npos) return document;
  std::string states =
      "<Name>" + name + "</Name>\n      <State>" + state + "</State>\n";
  if (!columns.empty()) {
    states += "      <NoteColumnStates>\n";
    for (const std::string& column : columns)
      states += "        <NoteColumnState>" + column + "</NoteColumnState>\n";
    states += "      </NoteColumnStates>\n";
  }
  return document.replace(at, active.size(), states);
}

std::vector<PlayedSeed> PlayedSeeds() {
  std::vector<PlayedSeed> seeds;
  // Timed by speed (the old engine): lines per beat, ticks per line, a
  // tempo command of 00, and a pause, on the master track and a track.
  PlayedSong speed;
  speed.EngineVersion = 1;
  speed.TicksPerLine = 6;
  speed.Patterns = {
      {16,
       {FixtureTrack{{{0, {"C-4"}}, {6, {"E-4 .. 40"}}, {12, {"OFF"}}}},
        FixtureTrack{{{2, {"G-3", "B-3"}}}}}},
      {8, {FixtureTrack{{{0, {"D-4"}}}}, FixtureTrack{}}}};
  speed.Effects = {{{0, 0, "ZL", "08"},
                    {0, 4, "ZK", "03"},
                    {1, 6, "ZT", "00"},
                    {0, 8, "ZD", "02"}},
                   {{2, 0, "ZK", "00"}, {0, 4, "ZL", "00"}}};
  speed.Sequence = {0, 1, 0};
  speed.Muted = {{}, {1}, {0}};
  speed.Sections = {"Intro", std::nullopt, "Again"};
  seeds.push_back({"speed-timed", morvel::test::MakePlayedSong(speed)});

  // Empty tracks as one self-closing tag between played ones.
  PlayedSong oneTag;
  oneTag.Patterns = {
      {16, {FixtureTrack{}, FixtureTrack{{{0, {"C-4"}}}}, FixtureTrack{}}},
      {8, {FixtureTrack{{{3, {"A-4"}}}}, FixtureTrack{}, FixtureTrack{}}}};
  oneTag.Sequence = {0, 1};
  seeds.push_back(
      {"played-one-tag-tracks", morvel::test::EmptyTracksAsOneTag(
                                    morvel::test::MakePlayedSong(oneTag))});

  // A track turned off, and note columns switched off and on.
  PlayedSong states;
  states.Patterns = {
      {16,
       {FixtureTrack{{{0, {"C-4", "E-4", "G-4"}}, {4, {"", "F-4"}}}},
        FixtureTrack{{{0, {"A-2"}}, {8, {"OFF"}}}}}}};
  states.Sequence = {0, 0};
  std::string statesDocument = morvel::test::MakePlayedSong(states);
  statesDocument = WithTrackStates(std::move(statesDocument), "T1", "Active",
                                   {"Active", "Off", "Active"});
  statesDocument =
      WithTrackStates(std::move(statesDocument), "T2", "Off", {"Off"});
  seeds.push_back({"column-states", statesDocument});

  // More tracks than the settings name, each with a note.
  PlayedSong wide;
  FixturePattern pattern{16, {}};
  for (int track = 0; track < 20; ++track)
    pattern.Tracks.push_back(FixtureTrack{{{track % 16, {"C-4"}}}});
  wide.Patterns = {pattern};
  wide.Sequence = {0};
  seeds.push_back({"twenty-tracks", morvel::test::MakePlayedSong(wide)});
  return seeds;
}

// Each played song with the defaults, the readable score with its parts,
// the parts of a long-named score hearing everything the song turns off,
// and the readable MusicXML with the user's key and accidentals.
struct PlayedChoice {
  const char* Suffix;
  uint8_t Choices;
  uint8_t Hearing;
};
constexpr PlayedChoice kPlayedChoices[] = {
    {"", 0, 0},
    {"-readable-parts", morvel::fuzz::kReadable | morvel::fuzz::kParts, 0},
    {"-long-parts-hearing",
     morvel::fuzz::kReadable | morvel::fuzz::kParts |
         morvel::fuzz::kLongScoreName | morvel::fuzz::kBeatRhythm,
     morvel::fuzz::kInactiveTracks | morvel::fuzz::kOffColumns},
    {"-readable-musicxml-user-key",
     morvel::fuzz::kReadable | morvel::fuzz::kMusicXml,
     morvel::fuzz::kUserKey | morvel::fuzz::kUserAccidentals},
};

void Write(const fs::path& path, const std::string& bytes) {
  morvel::test::WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--head") {
    std::cout << morvel::fuzz::HeadBytes(
        static_cast<uint8_t>(std::stoi(argv[2])));
    return 0;
  }
  if (argc != 2) {
    std::cerr << "usage: morvel_fuzz_seeds FOLDER | --head CHOICES\n";
    return 2;
  }
  const fs::path folder = argv[1];
  for (const char* target :
       {"song_document", "archive", "settings_file", "arrangement"})
    fs::create_directories(folder / target);
  for (const SeedSong& song : SeedSongs()) {
    std::string document =
        morvel::test::MakeSongDocument(song.Patterns, song.Sequence);
    if (song.OneTagTracks)
      document = morvel::test::EmptyTracksAsOneTag(std::move(document));
    for (const auto& [suffix, choices] : kSeedChoices)
      Write(folder / "song_document" / (song.Name + suffix + ".seed"),
            morvel::fuzz::HeadBytes(choices) + document);
    morvel::test::WriteSong(folder / "archive" / (song.Name + ".xrns"),
                            document);
  }
  // Names that make drum staves and a song head for the readable score.
  morvel::test::SongHead head;
  head.Name = "Seed &amp; Song";
  head.Tracks = {"Drums", "Lead"};
  head.Instruments = {"Kick", "Snare"};
  const std::string band = morvel::test::SongWithHead(
      head, {{{{0, {"C-4"}}, {4, {"C-4", "D-4"}}}}, {{{0, {"E-5"}}}}});
  for (const auto& [suffix, choices] : kSeedChoices)
    Write(folder / "song_document" / (std::string("band") + suffix + ".seed"),
          morvel::fuzz::HeadBytes(choices) + band);
  for (const PlayedSeed& song : PlayedSeeds()) {
    for (const PlayedChoice& choice : kPlayedChoices)
      Write(folder / "song_document" / (song.Name + choice.Suffix + ".seed"),
            morvel::fuzz::HeadBytes(choice.Choices, choice.Hearing) +
                song.Document);
    morvel::test::WriteSong(folder / "archive" / (song.Name + ".xrns"),
                            song.Document);
  }
  morvel::test::WriteZip(folder / "archive" / "folders.xrns",
                         {{"Song.xml", "<x/>", false},
                          {"SampleData/", "", false},
                          {"SampleData/a/b.flac", "fLaC", true}});
  const std::string path = "/home/user/songs/demo.xrns";
  Write(folder / "settings_file" / "plain.seed",
        path + '\0' + "[INIFile]\nRNSFile=" + path + "\n");
  Write(folder / "settings_file" / "other-sections.seed",
        path + '\0' +
            "; note\r\n[Window]\r\nLeft=10\r\n\r\n[inifile]\r\n"
            "rnsfile=\"" +
            path + "\"\r\n[Last]\r\nx=y\r\n");
  Write(folder / "settings_file" / "empty.seed", std::string(1, '\0'));
  Write(folder / "arrangement" / "full.seed",
        morvel::WriteArrangement(SeedArrangement()));
  Write(folder / "arrangement" / "inline.seed",
        "parts = [{tracks = 3, name = 'a\\b'}]\n[drums]\n"
        "instruments = {\"0a\" = \"kick\"}\n");
  return 0;
}
