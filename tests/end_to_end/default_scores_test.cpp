// The default score of every corpus song, under the defaults and under one
// set of choices that changes every part of it, stays byte for byte what it
// was when the table was made: no extension and no refactoring may change
// it. The table holds SHA-256 sums of the scores with the copyright year and
// the date line made neutral. A song that gives no score is listed with
// "no-score" instead of a sum: the run must then end with status 1 and "No
// notes to convert!", never with a crash or a usage error.
//
// A second table holds the extensions the same way: the readable LilyPond
// score and both forms of MusicXML, plain and compressed (summed over the
// container's unpacked files, as its zip dates change with every run). It
// changes only on purpose, with the reason in the commit.
//
// To add a song: run the conversion as Convert() does and append its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::ShellQuote;

constexpr std::string_view kNoScore = "no-score";

struct Row {
  std::string Sum;      ///< SHA-256 in hex, or kNoScore
  std::string Options;  ///< "defaults" for none
  std::string Song;     ///< the corpus file's stem
};

std::vector<Row> Table(const char* path) {
  std::ifstream in(path);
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

// What one row's conversion gave: the status, standard error, and the sum
// of the score written (empty when none was).
struct Outcome {
  int ExitCode = -1;
  std::string Errors;
  std::string Sum;
};

// Every step is its own command with its own status: a pipe would hide a
// crash of the converter behind the sum of whatever it wrote.
Outcome Convert(const Row& row, const fs::path& song) {
  const test::TempDir dir;
  const bool mxl = row.Options.find("--format mxl") != std::string::npos;
  const bool musicXml =
      row.Options.find("--format musicxml") != std::string::npos;
  const fs::path score = dir.Path() / (mxl        ? "score.mxl"
                                       : musicXml ? "score.musicxml"
                                                  : "score.ly");
  const fs::path errors = dir.Path() / "errors";
  const fs::path neutral = dir.Path() / "neutral.ly";
  const std::string options = row.Options == "defaults" ? "" : row.Options;
  Outcome outcome;
  outcome.ExitCode =
      test::RunCommand(ShellQuote(MORVEL_CONVERT_PATH) + " " + options +
                       " -o " + ShellQuote(score.string()) + " " +
                       ShellQuote(song.string()) + " >/dev/null 2>" +
                       ShellQuote(errors.string()))
          .ExitCode;
  outcome.Errors = test::ReadFile(errors);
  if (!fs::exists(score)) return outcome;
  const test::CommandResult made = test::RunCommand(
      mxl ? "unzip -p " + ShellQuote(score.string()) + " >" +
                ShellQuote(neutral.string())
          : "sed -e 's/\\\\tiny \"\xC2\xA9 [0-9]* by/\\\\tiny \"\xC2\xA9 YEAR "
            "by/'"
            " -e 's/\\\\small \"[^\"]*\" }$/\\\\small \"DATE\" }/' " +
                ShellQuote(score.string()) + " >" +
                ShellQuote(neutral.string()));
  EXPECT_EQ(0, made.ExitCode) << "making " << score << " neutral";
  const test::CommandResult summed =
      test::RunCommand("sha256sum " + ShellQuote(neutral.string()));
  EXPECT_EQ(0, summed.ExitCode) << "sha256sum on " << neutral;
  outcome.Sum = summed.Output.substr(0, summed.Output.find(' '));
  return outcome;
}

// Checks every row of the table at `path`.
void CheckTable(const char* path) {
  if (test::CorpusSongs().empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR " (CI=true)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  const std::vector<Row> rows = Table(path);
  ASSERT_FALSE(rows.empty()) << path;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Song + " with " + row.Options);
    const fs::path song = fs::path(MORVEL_CORPUS_DIR) / (row.Song + ".xrns");
    if (!fs::exists(song)) {
      ADD_FAILURE() << "the table lists a song the corpus lacks: " << song;
      continue;
    }
    const Outcome outcome = Convert(row, song);
    if (row.Sum == kNoScore) {
      EXPECT_EQ(1, outcome.ExitCode) << outcome.Errors;
      EXPECT_NE(std::string::npos,
                outcome.Errors.find("no score: No notes to convert!"))
          << outcome.Errors;
      EXPECT_EQ("", outcome.Sum) << "a score was written";
      continue;
    }
    EXPECT_EQ(0, outcome.ExitCode) << outcome.Errors;
    EXPECT_EQ(row.Sum, outcome.Sum);
  }
}

TEST(DefaultScores, StayByteForByteAsTheTableHoldsThem) {
  CheckTable(MORVEL_DEFAULT_SCORES_TABLE);
}

TEST(ExtensionScores, StayByteForByteAsTheTableHoldsThem) {
  CheckTable(MORVEL_EXTENSION_SCORES_TABLE);
}

}  // namespace
}  // namespace morvel
