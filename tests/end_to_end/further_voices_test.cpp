// A further voice of a staff in a readable score shows its rests up to its
// last note in each bar: no note of it stands after an unseen rest, where
// its rhythm could only be read off the voice beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "support/lilypond.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

// The first bar of a further voice in `score` that holds a note after an
// unseen rest; empty when none does.
std::string NoteAfterSpacer(const std::string& score) {
  static const std::regex kFurtherBar(
      R"(\\context Voice = "Stimme[A-Z]+(low)?v[0-9]+" \{([^}]*)\})");
  // A spacer, then a note head (a pitch letter that no backslash begins).
  static const std::regex kLate(
      R"((^|\s)s[0-9*/.]*\s(.*\s)?<?[a-g](is|es|s)*[',]*[0-9<~\s-])");
  for (auto bar = std::sregex_iterator(score.begin(), score.end(), kFurtherBar);
       bar != std::sregex_iterator(); ++bar) {
    const std::string music = (*bar)[2].str() + " ";
    if (std::regex_search(music, kLate)) return (*bar)[0].str();
  }
  return {};
}

TEST(NoteAfterSpacer, FindsANoteBetweenSpacersOnly) {
  EXPECT_EQ("",
            NoteAfterSpacer(
                R"(\context Voice = "StimmeAv2" { \voiceOne r8 a' r a' s2 })"));
  EXPECT_NE("",
            NoteAfterSpacer(
                R"(\context Voice = "StimmeAv2" { \voiceOne s8 a' s a' })"));
  EXPECT_NE(
      "", NoteAfterSpacer(
              R"(\context Voice = "StimmeBlowv3" { \voiceTwo s2 <c e>4 r })"));
  EXPECT_EQ("", NoteAfterSpacer(R"(\new Voice = "StimmeAv2" { s1*4/1 })"));
}

TEST(FurtherVoices, NoNoteAfterAnUnseenRestInAnyCorpusSong) {
  const std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR;
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  for (const fs::path& song : songs) {
    const test::CommandResult result = test::RunCommand(
        std::string(MORVEL_CONVERT_PATH) + " --readable -o - " +
        test::ShellQuote(song.string()) + " 2>/dev/null");
    if (result.ExitCode != 0) continue;  // no notes: nothing written
    EXPECT_EQ("", NoteAfterSpacer(result.Output)) << song.filename();
  }
}

}  // namespace
}  // namespace morvel
