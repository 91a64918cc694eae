// Every real song converts to a score LilyPond engraves, or ends with
// "No notes to convert!"; never with an unexpected error.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/messages.h"
#include "core/text.h"
#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

class CorpusSong : public ::testing::TestWithParam<fs::path> {};

TEST_P(CorpusSong, ConvertsAndEngraves) {
  const fs::path song = GetParam();
  // The empty path is the placeholder Songs() supplies when the corpus has no songs: a run that
  // requires the corpus fails on it, any other run skips.
  if (song.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR
                " (CI=true needs the song corpus there)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  test::TempDir workDir;
  // Standard error is dropped, so result.Output holds standard output alone and can be compared
  // whole below.
  const std::string command = std::string(MORVEL_CONVERT_PATH) + " --workdir " +
                              test::ShellQuote(workDir.Path().string()) + " " +
                              test::ShellQuote(song.string()) + " 2>/dev/null";
  const test::CommandResult result = test::RunCommand(command);
  const fs::path score = workDir.Path() / std::string(kScoreFileName);
  // Status 1 passes only with this one message as the whole output and no score written; every
  // other nonzero status fails the assertion below.
  if (result.ExitCode == 1) {
    EXPECT_EQ(std::string(kNoNotesMessage) + "\n", result.Output);
    EXPECT_FALSE(fs::exists(score));
    return;
  }
  ASSERT_EQ(0, result.ExitCode) << result.Output;
  // rfind from position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the output free.
  EXPECT_EQ(0u, result.Output.rfind("Conversion finished!\n", 0));
  for (const auto& item : fs::directory_iterator(workDir.Path()))
    EXPECT_FALSE(
        EqualsIgnoreCase(item.path().filename().string(), kSongDocumentName))
        << item.path() << " left behind";
  // The conversion has been checked by now, so a machine without LilyPond still reports a failure
  // there.
  if (!test::LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  const test::EngraveResult engraved = test::Engrave(score, workDir.Path());
  EXPECT_EQ(0, engraved.ExitCode) << engraved.Log;
  EXPECT_TRUE(test::EngraveErrors(engraved.Log).empty()) << engraved.Log;
}

std::vector<fs::path> Songs() {
  std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) songs.push_back({});  // reported as skipped
  return songs;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusSong, ::testing::ValuesIn(Songs()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.stem().string();
                           // GoogleTest takes only letters, digits and underscores here, so "a-b"
                           // becomes "a_b". Stems that differ in punctuation alone would collide,
                           // and the names must be unique.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name.empty() ? std::string("NoCorpus") : name;
                         });

}  // namespace
}  // namespace morvel
