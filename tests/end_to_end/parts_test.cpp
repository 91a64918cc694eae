// The parts of real songs: each player's part engraves on its own without a
// LilyPond warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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
  for (std::string line; std::getline(lines, line);)
    if (line.find("warning:") != std::string::npos &&
        line.find("font") == std::string::npos)
      warnings.push_back(line);
  return warnings;
}

class CorpusParts : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusParts, EachPartEngravesWithoutWarnings) {
  const fs::path song = fs::path(MORVEL_CORPUS_DIR) / GetParam();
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
  ASSERT_EQ(0, result.ExitCode) << result.Output;
  std::vector<fs::path> parts;
  for (const auto& item : fs::directory_iterator(out.Path()))
    if (item.path().stem() != song.stem() && item.path().extension() == ".ly")
      parts.push_back(item.path());
  // Every part the report lists, and only those, is written.
  size_t listed = 0;
  for (size_t at = 0;
       (at = result.Output.find("\n  part: ", at)) != std::string::npos; ++at)
    ++listed;
  EXPECT_LT(0u, parts.size()) << result.Output;
  EXPECT_EQ(listed, parts.size()) << result.Output;
  for (const fs::path& part : parts) {
    const test::EngraveResult engraved = test::Engrave(part, out.Path());
    EXPECT_EQ(0, engraved.ExitCode) << part << '\n' << engraved.Log;
    EXPECT_TRUE(Warnings(engraved.Log).empty()) << part << '\n' << engraved.Log;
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
      return std::to_string(info.index);
    });

// The number of the first bar on each page of an engraving in SVG, one
// file a page: the least of the bar numbers standing at its systems' starts
// (the page's own number, in its header, left out).
std::vector<int> FirstBarOfEachPage(const fs::path& directory,
                                    const std::string& stem) {
  static const std::regex kNumber("<tspan[^>]*>([0-9]+)</tspan>");
  std::vector<int> firsts;
  // The files are named by LilyPond's page numbers, which a part counts
  // from 0.
  for (int page = 0;; ++page) {
    const fs::path svg =
        directory / (stem + "-" + std::to_string(page) + ".svg");
    if (!fs::exists(svg)) break;
    const std::string text = test::ReadFile(svg);
    int first = 0;
    bool header = page > 0;
    for (auto number = std::sregex_iterator(text.begin(), text.end(), kNumber);
         number != std::sregex_iterator(); ++number) {
      if (std::exchange(header, false)) continue;
      const int bar = std::stoi((*number)[1].str());
      if (first == 0 || bar < first) first = bar;
    }
    firsts.push_back(first);
  }
  return firsts;
}

// A part of sixteenths whose bar of rest stands some way up the second
// page turns there: its first page lies on the left, and the third begins
// after the rest, not where the second page would be full.
TEST(PartPages, TurnAtARestBeforeTheSecondPageIsFull) {
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  // Five bars of sixteenths over and over, none a simile mark of the
  // ones before it, which would hold systems together.
  std::vector<test::FixturePattern> patterns;
  static constexpr const char* kNotes[] = {"C-5", "D-5", "E-5",
                                           "F-5", "G-5", "A-5"};
  for (int bar = 0; bar < 5; ++bar) {
    test::FixturePattern sixteenths{16, {test::FixtureTrack{}}};
    for (int line = 0; line < 16; ++line)
      sixteenths.Tracks[0].Rows.push_back(
          {line, {line % 2 == 0 ? kNotes[bar] : kNotes[bar + 1]}});
    patterns.push_back(sixteenths);
  }
  // A bar of rest.
  patterns.push_back({16, {test::FixtureTrack{{{0, {"OFF"}}}}}});
  constexpr int kRestBar = 62;
  std::vector<int> sequence;
  for (int bar = 1; bar <= 160; ++bar)
    sequence.push_back(bar == kRestBar ? 5 : bar % 5);
  test::TempDir out;
  const fs::path song = out.Path() / "song.xrns";
  test::WriteSong(song, test::MakeSongDocument(patterns, sequence));
  const test::CommandResult result = test::RunCommand(
      std::string(MORVEL_CONVERT_PATH) + " --readable --parts --output-dir " +
      test::ShellQuote(out.Path().string()) + " " +
      test::ShellQuote(song.string()));
  ASSERT_EQ(0, result.ExitCode) << result.Output;
  fs::path part;
  for (const auto& item : fs::directory_iterator(out.Path()))
    if (item.path().stem() != "song" && item.path().extension() == ".ly")
      part = item.path();
  ASSERT_FALSE(part.empty()) << result.Output;
  const test::CommandResult engraved =
      test::RunCommand("cd " + test::ShellQuote(out.Path().string()) +
                       " && lilypond --svg -o pages " +
                       test::ShellQuote(part.filename().string()) + " 2>&1");
  ASSERT_EQ(0, engraved.ExitCode) << engraved.Output;
  EXPECT_TRUE(Warnings(engraved.Output).empty()) << engraved.Output;
  const std::vector<int> firsts = FirstBarOfEachPage(out.Path(), "pages");
  ASSERT_LE(3u, firsts.size()) << engraved.Output;
  EXPECT_EQ(kRestBar + 1, firsts[2]) << ::testing::PrintToString(firsts);
}

}  // namespace
}  // namespace morvel
