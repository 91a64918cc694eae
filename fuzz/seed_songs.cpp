// Writes small seed inputs for the fuzz targets into a folder: song
// documents (with the settings bytes in front), song archives and settings
// files, made with the same builder the tests use.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_settings.h"
#include "support/song_builder.h"

namespace fs = std::filesystem;
using morvel::test::FixturePattern;

namespace {

struct SeedSong {
  std::string Name;
  std::vector<FixturePattern> Patterns;
  std::vector<int> Sequence;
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
      {"empty-sequence", {{64, {{{{0, {"C-4"}}}}}}}, {}},
  };
}

void Write(const fs::path& path, const std::string& bytes) {
  morvel::test::WriteFile(path, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: morvel_fuzz_seeds FOLDER\n";
    return 2;
  }
  const fs::path folder = argv[1];
  for (const char* target : {"song_document", "archive", "settings_file"})
    fs::create_directories(folder / target);
  const std::string settings = morvel::fuzz::DefaultSettingsBytes();
  for (const SeedSong& song : SeedSongs()) {
    const std::string document =
        morvel::test::MakeSongDocument(song.Patterns, song.Sequence);
    Write(folder / "song_document" / (song.Name + ".seed"),
          settings + document);
    morvel::test::WriteSong(folder / "archive" / (song.Name + ".xrns"),
                            document);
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
  return 0;
}
