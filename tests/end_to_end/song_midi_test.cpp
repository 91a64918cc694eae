// The song as MIDI of every corpus song plays as the song: each part's
// notes at their onsets within 5 ms and their lengths within a tenth, held
// to the song's playback read on its own; and MuseScore opens the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "run/direct_conversion.h"
#include "run/verify_song.h"
#include "support/lilypond.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"
#include "verify/song_midi_check.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

// Converts each corpus song in process to a MIDI file, then checks that file twice: VerifySongMidi
// holds its bytes to the model the same conversion returned, and MuseScore turns it into MusicXML
// that must contain notes. Songs() supplies the paths, with one empty path when there is no
// corpus, which the test reports as a skip or a failure.
class CorpusMidi : public ::testing::TestWithParam<fs::path> {};

TEST_P(CorpusMidi, PlaysAsTheSongAndMuseScoreOpensIt) {
  const fs::path song = GetParam();
  if (song.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no .xrns songs in " MORVEL_CORPUS_DIR
                " (CI=true needs the song corpus there)";
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  test::TempDir dir;
  const fs::path midi = dir.Path() / "song.mid";
  ReadableRequest readable;
  // The comparison below works on conversion.Readable, so the readable score is asked for.
  readable.Enabled = true;
  const SongConversion conversion = ConvertSong(
      song.string(), {}, {}, midi.string(), false, readable, ScoreFormat::Midi);
  // A song without a score must not leave a file behind either.
  if (!conversion.HasScore) {
    EXPECT_FALSE(fs::exists(midi)) << conversion.Message;
    return;
  }
  const VerifyResult result =
      VerifySongMidi(conversion.Model,
                     WrittenScoreOf(conversion.Readable, conversion.Settings),
                     test::ReadFile(midi), midi.string());
  EXPECT_TRUE(result.Passed) << ::testing::PrintToString(result.Problems);
  // Problems covers what was compared; the count makes sure that no voice was left out.
  EXPECT_EQ(static_cast<int>(conversion.Readable.Voices.size()),
            result.VoicesCompared);
  // Stands after the comparison, which needs no outside tool and so runs first.
  REQUIRE_TOOLS("mscore3");
  const fs::path xml = dir.Path() / "song.musicxml";
  const test::CommandResult opened =
      test::RunCommand("env QT_QPA_PLATFORM=offscreen mscore3 -o " +
                       test::ShellQuote(xml.string()) + " " +
                       test::ShellQuote(midi.string()) + " 2>&1");
  ASSERT_EQ(0, opened.ExitCode) << opened.Output;
  const std::string read = test::ReadFile(xml);
  EXPECT_NE(std::string::npos, read.find("<score-partwise")) << opened.Output;
  // The tag is left open so that a note with attributes matches too.
  EXPECT_NE(std::string::npos, read.find("<note")) << opened.Output;
}

std::vector<fs::path> Songs() {
  std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) songs.push_back({});  // reported as skipped
  return songs;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusMidi, ::testing::ValuesIn(Songs()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           // GoogleTest allows no spaces or punctuation in test names, so "a
                           // b.xrns" becomes "a_b".
                           std::string name = info.param.stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c)))
                               c = '_';
                           return name.empty() ? std::string("NoCorpus") : name;
                         });

}  // namespace
}  // namespace morvel
