// The lead sheet of a real song as a band reads it: its chords, its pages,
// LilyPond's engraving of it and MuseScore's reading of its MusicXML.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "support/lilypond.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSong =
    "raizor__SizeLimitedIntroFramework__Punqtured-Twisting.xrns";

fs::path CorpusSong() { return fs::path(MORVEL_CORPUS_DIR) / kSong; }

// The lead sheet of kSong in `dir`, written with `options`; the run's
// report in `report`.
fs::path WriteLeadSheet(const test::TempDir& dir, const std::string& ending,
                        const std::string& options, std::string& report) {
  const fs::path score = dir.Path() / ("twisting" + ending);
  const test::CommandResult run = test::RunCommand(
      std::string(MORVEL_CONVERT_PATH) + " --readable --lead-sheet " + options +
      " -o " + test::ShellQuote(score.string()) + " " +
      test::ShellQuote(CorpusSong().string()) + " 2>&1");
  report = run.Output;
  EXPECT_EQ(0, run.ExitCode) << run.Output;
  return dir.Path() / ("twisting-lead" + ending);
}

// How often each chord's root (LilyPond's name) stands in the lead sheet's
// chord symbols.
std::map<std::string, int> ChordRoots(const std::string& score) {
  std::map<std::string, int> roots;
  const size_t start = score.find("chordSymbols = \\chordmode {");
  const size_t end = score.find("\n}", start);
  std::istringstream words(score.substr(start, end - start));
  std::string word;
  words >> word >> word >> word >> word;  // the variable's head
  while (words >> word) {
    const std::string root = word.substr(0, word.find_first_of("0123456789"));
    if (root != "s" && root != "r") ++roots[root];
  }
  return roots;
}

TEST(LeadSheet, TwistingReadsItsChordsOnTwoPagesWithoutWarnings) {
  if (!fs::exists(CorpusSong())) {
    if (test::CorpusRequired()) FAIL() << CorpusSong() << " is missing";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  test::TempDir dir;
  std::string report;
  const fs::path sheet =
      WriteLeadSheet(dir, ".ly", "--render --verify", report);
  // The melody is the lead's, and its MIDI is the lead's notes.
  EXPECT_NE(std::string::npos,
            report.find("lead sheet: " + sheet.string() +
                        " (melody: 3-Lead: track 3)\n    engraved: "))
      << report;
  EXPECT_NE(std::string::npos,
            report.find("    verified: 1 voice matches LilyPond's MIDI"))
      << report;
  const std::string score = test::ReadFile(sheet);
  EXPECT_NE(std::string::npos,
            score.find("instrument = \"Lead sheet: 3-Lead\""));
  EXPECT_NE(std::string::npos, score.find("\\tempo 4 = 140"));
  EXPECT_NE(std::string::npos, score.find("\\mark \\markup \\box \"F\""));
  EXPECT_NE(std::string::npos, score.find("\\repeat volta 2"));
  // One staff under the chords: the lead's alone.
  EXPECT_EQ(std::string::npos, score.find("StimmeA = "));
  EXPECT_NE(std::string::npos, score.find("\\new ChordNames"));
  // The chords part plays A minor, E, D and G: those are the roots read
  // most, A minor and E as they stand, D and G where the part holds a
  // third (elsewhere it strikes D and G with a second, sus2).
  const std::map<std::string, int> roots = ChordRoots(score);
  std::multimap<int, std::string, std::greater<>> byCount;
  for (const auto& [root, count] : roots) byCount.emplace(count, root);
  std::set<std::string> commonest;
  for (auto it = byCount.begin(); commonest.size() < 4 && it != byCount.end();
       ++it)
    commonest.insert(it->second);
  EXPECT_EQ((std::set<std::string>{"a", "d", "e", "g"}), commonest) << score;
  for (const char* chord : {" a1:m\n", " e2 a2:m\n", "   d1*2/1\n", " g1"})
    EXPECT_NE(std::string::npos, score.find(chord)) << chord;

  const test::EngraveResult engraved = test::Engrave(sheet, dir.Path());
  ASSERT_EQ(0, engraved.ExitCode) << engraved.Log;
  EXPECT_EQ(std::string::npos, engraved.Log.find("warning:")) << engraved.Log;
  const std::string pdf =
      test::ReadFile(fs::path(sheet).replace_extension(".pdf"));
  EXPECT_NE(std::string::npos, pdf.find("/Count 2\n")) << "not two pages";
}

TEST(LeadSheet, MuseScoreShowsTheChordsOfTwistingsMusicXml) {
  REQUIRE_TOOLS("mscore3", "xmllint");
  if (!fs::exists(CorpusSong())) {
    if (test::CorpusRequired()) FAIL() << CorpusSong() << " is missing";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  test::TempDir dir;
  std::string report;
  const fs::path sheet = WriteLeadSheet(dir, ".musicxml", "--verify", report);
  EXPECT_NE(std::string::npos,
            report.find("    verified: 1 voice matches MuseScore's MIDI"))
      << report;
  EXPECT_EQ("", test::SchemaProblems(sheet));
  const fs::path laidOut = dir.Path() / "lead.mscx";
  const test::CommandResult made =
      test::RunCommand("env QT_QPA_PLATFORM=offscreen mscore3 -o " +
                       test::ShellQuote(laidOut.string()) + " " +
                       test::ShellQuote(sheet.string()) + " 2>&1");
  ASSERT_EQ(0, made.ExitCode) << made.Output;
  const std::string written = test::ReadFile(sheet);
  const std::string read = test::ReadFile(laidOut);
  const auto count = [](const std::string& text, const std::string& tag) {
    size_t found = 0;
    for (size_t at = text.find(tag); at != std::string::npos;
         at = text.find(tag, at + 1))
      ++found;
    return found;
  };
  const size_t harmonies = count(written, "<harmony>");
  EXPECT_LT(100u, harmonies);
  // MuseScore keeps every chord symbol (and repeats some over the rests it
  // gathers); the first, A minor, as MuseScore names it: root A, minor.
  EXPECT_LE(harmonies, count(read, "<Harmony>"));
  EXPECT_NE(std::string::npos,
            read.find("<Harmony>\n            <root>17</root>\n"
                      "            <name>m</name>"))
      << read.substr(0, 4000);
}

}  // namespace
}  // namespace morvel
