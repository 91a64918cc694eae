// The parts of real songs: each player's part engraves on its own without a
// LilyPond warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

// LilyPond's warnings, but for its notes on fonts that depend on the
// machine.
std::vector<std::string> Warnings(const std::string& log) {
  std::vector<std::string> warnings;
  std::istringstream lines(log);
  // A line is kept when it holds "warning:" and the word "font" nowhere, so "warning: bar check
  // failed" stays and "warning: no such font" is dropped.
  for (std::string line; std::getline(lines, line);)
    if (line.find("warning:") != std::string::npos &&
        line.find("font") == std::string::npos)
      warnings.push_back(line);
  return warnings;
}

class CorpusParts : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusParts, EachPartEngravesWithoutWarnings) {
  const fs::path song = fs::path(MORVEL_CORPUS_DIR) / GetParam();
  // FAIL and GTEST_SKIP both return from the test, so the conversion below runs only when the song
  // is there.
  if (!fs::exists(song)) {
    if (test::CorpusRequired()) FAIL() << song << " is missing";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  test::TempDir out;
  const test::CommandResult result = test::RunCommand(
      std::string(MORVEL_CONVERT_PATH) + " --readable --parts --output-dir " +
      test::ShellQuote(out.Path().string()) + " " +
      test::ShellQuote(song.string()));
  // Without a successful conversion there are no parts to judge, so the test stops here instead of
  // going on.
  ASSERT_EQ(0, result.ExitCode) << result.Output;
  std::vector<fs::path> parts;
  // The full score is told apart by its stem, which is the song's own; a .ly file with another
  // stem counts as a part.
  for (const auto& item : fs::directory_iterator(out.Path()))
    if (item.path().stem() != song.stem() && item.path().extension() == ".ly")
      parts.push_back(item.path());
  // Every part the report lists, and only those, is written.
  size_t listed = 0;
  // Stepping one past each match keeps find from returning the same match again.
  for (size_t at = 0;
       (at = result.Output.find("\n  part: ", at)) != std::string::npos; ++at)
    ++listed;
  // With no parts at all the loop below would pass without engraving anything.
  EXPECT_LT(0u, parts.size()) << result.Output;
  EXPECT_EQ(listed, parts.size()) << result.Output;
  for (const fs::path& part : parts) {
    const test::EngraveResult engraved = test::Engrave(part, out.Path());
    EXPECT_EQ(0, engraved.ExitCode) << part << '\n' << engraved.Log;
    EXPECT_TRUE(Warnings(engraved.Log).empty()) << part << '\n' << engraved.Log;
    // replace_extension changes pdf itself, so the failure message shows the .pdf path that was
    // looked for.
    fs::path pdf = out.Path() / part.filename();
    EXPECT_TRUE(fs::exists(pdf.replace_extension(".pdf"))) << pdf;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusParts,
    ::testing::Values(
        "fstarred__xrns2xmod__Temple_of_the_competitors__game_version_new_."
        "xrns",
        "raizor__SizeLimitedIntroFramework__Punqtured-Twisting.xrns",
        "dac514__xrns-php__test1.xrns"),
    [](const ::testing::TestParamInfo<const char*>& info) {
      // The index serves as the name because the dots and hyphens in the file names are not
      // allowed in test names.
      return std::to_string(info.index);
    });

}  // namespace
}  // namespace morvel
