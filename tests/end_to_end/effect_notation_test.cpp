// What the songs do to their notes reaches the readable score: per corpus
// song, the notes of its readable LilyPond score carrying each notation of
// an effect (a glide's line, a retrigger's tremolo, a cut's staccato, a
// slide's bend, the words for vibrato, a reversed sample and an
// arpeggio, once at the start of each run of notes played so), the
// hairpins of the mixer's fades to nothing, and the swing
// text, as the table holds them. The table changes only on purpose, as
// the extension scores' does; a song the table leaves out carries none.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

// The notations counted, in the table's column order, and the text each
// leaves in the readable score once for each note it stands on.
struct Notation {
  const char* Name;
  const char* Text;
};
constexpr Notation kNotations[] = {
    {"glissandos", "\\glissando"}, {"tremolos", "'TremoloEvent"},
    {"staccatos", "\\staccato"},   {"bends", "\\bendAfter"},
    {"vibratos", "\"vib.\""},      {"reversed", "\"rev.\""},
    {"arpeggios", "\"arp.\""},     {"niente", "\"dim. al niente\""},
    {"swing", "\"Swing "},
};

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + what.size()))
    ++count;
  return count;
}

// "song | glissandos=3 staccatos=2": the counts that are not 0.
std::string CountsOf(const std::string& score) {
  std::string counts;
  for (const Notation& notation : kNotations)
    if (const size_t n = Occurrences(score, notation.Text); n > 0)
      counts += std::string(counts.empty() ? "" : " ") + notation.Name + "=" +
                std::to_string(n);
  return counts;
}

std::map<std::string, std::string> Table() {
  std::ifstream in(MORVEL_EFFECT_NOTATION_TABLE);
  std::map<std::string, std::string> rows;
  std::string line;
  while (std::getline(in, line)) {
    const size_t bar = line.find(" | ");
    if (bar != std::string::npos)
      rows[line.substr(0, bar)] = line.substr(bar + 3);
  }
  return rows;
}

TEST(EffectNotation, EverySongCarriesWhatTheTableCounts) {
  const std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR " (CI=true)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  const std::map<std::string, std::string> table = Table();
  ASSERT_FALSE(table.empty()) << MORVEL_EFFECT_NOTATION_TABLE;
  for (const fs::path& song : songs) {
    const test::TempDir dir;
    const fs::path score = dir.Path() / "score.ly";
    const test::CommandResult run =
        test::RunCommand(ShellQuote(MORVEL_CONVERT_PATH) + " --readable -o " +
                         ShellQuote(score.string()) + " " +
                         ShellQuote(song.string()) + " >/dev/null 2>&1");
    if (!fs::exists(score)) continue;  // a song without notes
    EXPECT_EQ(0, run.ExitCode) << song;
    const auto row = table.find(song.stem().string());
    EXPECT_EQ(row == table.end() ? "" : row->second,
              CountsOf(test::ReadFile(score)))
        << song.stem().string();
  }
}

}  // namespace
}  // namespace morvel
