// morvel-generate-song: writes a generated song archive for measuring, or
// the project's demo song.
#include <CLI/CLI.hpp>
#include <exception>
#include <fstream>
#include <iostream>

#include "bench/song_generator.h"

// Turns the command line into a song shape or the demo choice, has the whole document built in
// memory and then packs it. An exception from that work ends in one message on stderr and exit
// code 1.
int main(int argc, char** argv) {
  CLI::App app{"Writes a generated Renoise song archive (.xrns)."};
  morvel::bench::SongShape shape;
  bool demo = false;
  std::string xmlPath;
  std::string output;
  app.add_option("--patterns", shape.Patterns, "patterns, each played once")
      ->check(CLI::Range(1, 100000));
  app.add_option("--tracks", shape.Tracks, "note tracks")
      ->check(CLI::Range(1, 64));
  app.add_option("--lines", shape.Lines, "lines per pattern")
      ->check(CLI::Range(1, 512));
  app.add_option("--note-columns", shape.NoteColumns)->check(CLI::Range(1, 12));
  app.add_option("--effect-columns", shape.EffectColumns)
      ->check(CLI::Range(0, 8));
  app.add_option("--sends", shape.SendTracks)->check(CLI::Range(0, 16));
  app.add_option("--repeats", shape.RepeatedEntries,
                 "extra sequence entries replaying early patterns")
      ->check(CLI::Range(0, 1000000));
  app.add_option("--break-line", shape.BreakLine,
                 "a pattern break (ZB00) on this line of every pattern")
      ->check(CLI::Range(-1, 511));
  app.add_option("--seed", shape.Seed);
  app.add_flag("--demo", demo, "the project's small demo song instead");
  app.add_option("--xml", xmlPath, "also write the song document here");
  app.add_option("OUTPUT", output, "the .xrns file to write")->required();
  // The macro itself returns from main on a bad option, a value out of range or --help, so no file
  // is touched then.
  CLI11_PARSE(app, argc, argv);
  try {
    // --demo wins over the shape options, which are still range-checked but then unused.
    const std::string document =
        demo ? morvel::bench::DemoSongDocument()
             : morvel::bench::GenerateSongDocument(shape);
    // The archive comes first, so it stays on disk if the XML copy fails.
    morvel::bench::WriteSongArchive(output, document);
    if (!xmlPath.empty()) {
      std::ofstream xml(xmlPath, std::ios::binary);
      xml.write(document.data(), static_cast<std::streamsize>(document.size()));
      if (!xml) throw std::runtime_error("cannot write " + xmlPath);
    }
  } catch (const std::exception& error) {
    std::cerr << "morvel-generate-song: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
