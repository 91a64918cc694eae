// The default score of every corpus song, under the defaults and under one
// set of choices that changes every part of it, stays byte for byte what it
// was when the table was made: no extension and no refactoring may change
// it. The table holds SHA-256 sums of the scores with the copyright year and
// the date line made neutral; a song without a score sums to empty output.
//
// To add a song: run the conversion as Sum() does and append its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/lilypond.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

struct Row {
  std::string Sum;
  std::string Options;  ///< "defaults" for none
  std::string Song;     ///< the corpus file's stem
};

std::vector<Row> Table() {
  std::ifstream in(MORVEL_DEFAULT_SCORES_TABLE);
  std::vector<Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    const size_t bar = line.rfind(" | ");
    if (space == std::string::npos || bar == std::string::npos) continue;
    rows.push_back({line.substr(0, space),
                    line.substr(space + 1, bar - space - 1),
                    line.substr(bar + 3)});
  }
  return rows;
}

std::string Sum(const Row& row, const fs::path& song) {
  const std::string options = row.Options == "defaults" ? "" : row.Options;
  const std::string command =
      std::string(MORVEL_CONVERT_PATH) + " " + options + " -o - " +
      test::ShellQuote(song.string()) +
      " 2>/dev/null | sed -e 's/\\\\tiny \"\xC2\xA9 [0-9]* by/"
      "\\\\tiny \"\xC2\xA9 YEAR by/' -e 's/\\\\small \"[^\"]*\" }$/"
      "\\\\small \"DATE\" }/' | sha256sum";
  const test::CommandResult result = test::RunCommand(command);
  return result.Output.substr(0, result.Output.find(' '));
}

TEST(DefaultScores, StayByteForByteAsTheTableHoldsThem) {
  const std::vector<fs::path> corpus = test::CorpusSongs();
  if (corpus.empty()) GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  const std::vector<Row> rows = Table();
  ASSERT_FALSE(rows.empty()) << MORVEL_DEFAULT_SCORES_TABLE;
  size_t compared = 0;
  for (const Row& row : rows) {
    const fs::path song = fs::path(MORVEL_CORPUS_DIR) / (row.Song + ".xrns");
    if (!fs::exists(song)) continue;
    EXPECT_EQ(row.Sum, Sum(row, song)) << row.Song << " with " << row.Options;
    ++compared;
  }
  EXPECT_GT(compared, 0u) << "no song of the table is in the corpus";
}

}  // namespace
}  // namespace morvel
