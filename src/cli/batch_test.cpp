// The program over many songs: each song reported on its own, the others
// converted, the exit status the worst outcome; usage errors.
#include "cli/batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli_test_helpers.h"
#include "core/engraving.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace test;

std::string GoodSong() {
  return OneTrackSong({{0, {"C-4"}}, {4, {"E-4", "G-4"}}, {8, {"OFF"}}});
}

// Spoils a good song inside its XML, so that the archive still opens and the failure only comes
// when the document is read.
std::string MalformedSong() {
  std::string document = GoodSong();
  // This text must occur in the built document: if it did not, find would give npos and replace
  // would throw std::out_of_range. The trailing "<" makes the whole number match, so 16 is
  // replaced but 160 would not be.
  const std::string lengthLine = "<NumberOfLines>16<";
  document.replace(document.find(lengthLine), lengthLine.size(),
                   "<NumberOfLines>1x6<");
  return document;
}

// GoogleTest builds a fresh fixture for each test, so every test starts with the same five songs
// and its own directories, whatever another test wrote or removed.
class Batch : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteSong(songs.Path() / "good1.xrns", GoodSong());
    WriteFile(songs.Path() / "broken.xrns", "no ZIP archive at all");
    WriteSong(songs.Path() / "silent.xrns", OneTrackSong({}));
    WriteSong(songs.Path() / "malformed.xrns", MalformedSong());
    WriteSong(songs.Path() / "good2.xrns", GoodSong());
    // Stands where the score of silent.xrns would go, so a test can tell that a song without notes
    // leaves an existing file alone. It also appears in directory listings unless a test clears
    // the directory.
    WriteFile(out.Path() / "silent.ly", "an earlier score");
  }
  // Each name gets a blank in front, so the result can be appended straight after an option or
  // another quoted path. The names are not checked here.
  std::string Songs(const std::vector<std::string>& names) const {
    std::string text;
    for (const std::string& name : names)
      text += " " + Quoted(songs.Path() / name);
    return text;
  }
  // Songs and scores live apart, so a listing of the output directory holds scores only and shows
  // any leftover file.
  TempDir songs, out;
};

TEST_F(Batch, ReportsEachBadSongAndConvertsTheOthers) {
  struct Case {
    const char* Name;
    std::vector<std::string> Songs;
    // The worst outcome decides: 0 when all songs convert, 1 when some give no score, 3 after an
    // unexpected error. In the second case the malformed song comes first and the broken one
    // later, so the 3 must survive a later 1.
    int ExitCode;
    std::vector<std::string> Errors;  // each must appear on standard error
    const char* Summary;
  };
  const Case cases[] = {
      {"a broken and a silent song among good ones",
       {"good1.xrns", "broken.xrns", "silent.xrns", "good2.xrns"},
       1,
       {"broken.xrns: no score: ", "not a readable song archive",
        "silent.xrns: no score: No notes to convert!"},
       "4 songs: 2 converted, 2 without a score (broken.xrns, silent.xrns)"},
      {"a malformed song document is an unexpected error",
       {"malformed.xrns", "good1.xrns", "broken.xrns", "good2.xrns"},
       3,
       {"malformed.xrns: error: ", "\"1x6\"", "broken.xrns: no score"},
       "4 songs: 2 converted, 1 without a score (broken.xrns), 1 ended with an "
       "error (malformed.xrns)"},
      {"every song converted",
       {"good1.xrns", "good2.xrns"},
       0,
       {},
       "2 songs: 2 converted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The cases share one output directory. Without the removal, scores left by the previous case
    // would satisfy the existence checks below. On the first pass there is nothing to remove,
    // which fs::remove accepts without an error.
    fs::remove(out.Path() / "good1.ly");
    fs::remove(out.Path() / "good2.ly");
    const ProgramRun run =
        RunConvert("--output-dir " + Quoted(out.Path()) + Songs(c.Songs));
    EXPECT_EQ(c.ExitCode, run.ExitCode) << run.Errors;
    for (const std::string& text : c.Errors)
      EXPECT_THAT(run.Errors, HasSubstr(text));
    // The line break pins the end of the summary: "2 songs: 2 converted" must not go on to mention
    // failures.
    EXPECT_THAT(run.Out, HasSubstr(std::string(c.Summary) + "\n"));
    EXPECT_THAT(run.Out, HasSubstr("good1.xrns -> "));
    EXPECT_TRUE(fs::exists(out.Path() / "good1.ly"));
    EXPECT_TRUE(fs::exists(out.Path() / "good2.ly"));
    // No half score and no temporary file; the earlier score stays.
    EXPECT_EQ("an earlier score", ReadFile(out.Path() / "silent.ly"));
    // Comparing the whole listing also rules out a score for broken.xrns or malformed.xrns.
    EXPECT_EQ("good1.ly good2.ly silent.ly", Listing(out.Path()));
  }
}

TEST_F(Batch, JsonGivesEverySongsOutcome) {
  const ProgramRun run =
      RunConvert("--json --output-dir " + Quoted(out.Path()) +
                 Songs({"good1.xrns", "silent.xrns"}));
  EXPECT_EQ(1, run.ExitCode);
  EXPECT_THAT(run.Out, HasSubstr("\"outcome\": \"converted\""));
  EXPECT_THAT(run.Out, HasSubstr("\"statistics\": {\"voices\": 1, \"bars\": 1, "
                                 "\"notes\": 1, \"rests\": 1, \"chords\": 1"));
  EXPECT_THAT(run.Out, HasSubstr("\"outcome\": \"no-score\""));
  EXPECT_THAT(run.Out, HasSubstr("\"message\": \"No notes to convert!\""));
  // The closing brace and line break are part of the match, so the exit status has to be the last
  // member of the JSON object.
  EXPECT_THAT(run.Out, HasSubstr("\"exitStatus\": 1\n}\n"));
  EXPECT_THAT(run.Errors, HasSubstr("silent.xrns: no score"));
}

TEST_F(Batch, RefusesSettingsThatGiveNoLinePerBar) {
  // A 2/16 bar lasts an eighth while a pattern line of value 4 lasts a quarter, so a bar would
  // hold only half a line.
  const ProgramRun run = RunConvert(
      "--numerator 2 --denominator 16 --line-value 4 "
      "--output-dir " +
      Quoted(out.Path()) + Songs({"good1.xrns"}));
  EXPECT_EQ(1, run.ExitCode);
  EXPECT_THAT(run.Errors,
              HasSubstr("A time signature of 2/16 with one pattern line"));
  EXPECT_FALSE(fs::exists(out.Path() / "good1.ly"));
}

// A tune of `notes` notes, so that each song's report line is its own.
std::string Tune(int notes) {
  std::vector<FixtureRow> rows;
  for (int i = 0; i < notes; ++i)
    rows.push_back({2 * i, {i % 2 == 0 ? "C-4" : "G-4"}});
  return OneTrackSong(rows);
}

TEST_F(Batch, SongsAtOnceReportExactlyAsOneAtATime) {
  // The tunes differ in their note counts, so report lines printed in the wrong order would make
  // the outputs differ.
  for (int notes = 1; notes <= 4; ++notes)
    WriteSong(songs.Path() / ("tune" + std::to_string(notes) + ".xrns"),
              Tune(notes));
  // Failures and a song without notes among good songs, more songs than
  // jobs, so that later songs finish while earlier ones still run.
  const std::string batch =
      Songs({"tune1.xrns", "broken.xrns", "tune2.xrns", "silent.xrns",
             "good1.xrns", "malformed.xrns", "tune3.xrns", "tune4.xrns"});
  std::vector<std::string> options = {"", "--json", "--format musicxml"};
  // Verifying needs the real LilyPond; where it is not installed, the other three option sets are
  // still compared.
  if (FindProgramOnPath("lilypond")) options.push_back("--verify");
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    std::vector<ProgramRun> runs;
    std::vector<std::string> scores;
    // The order matters below: runs[0] is the run with one job, runs[1] the one with three.
    for (const char* jobs : {"1", "3"}) {
      // Both runs write to the same path because the reports name it, and a different directory
      // would make them differ. Emptying it first keeps the second run from passing on the scores
      // of the first; it also drops the silent.ly from SetUp.
      fs::remove_all(out.Path());
      fs::create_directory(out.Path());
      runs.push_back(RunConvert(option + " --jobs " + jobs + " --output-dir " +
                                Quoted(out.Path()) + batch));
      std::string written = Listing(out.Path());
      for (const auto& item : fs::directory_iterator(out.Path()))
        written += "\n" + ReadFile(item.path());
      scores.push_back(written);
    }
    // The malformed song makes this 3.
    EXPECT_EQ(3, runs[0].ExitCode) << runs[0].Errors;
    // Guards the comparisons that follow: two runs that both stopped early would be equal too.
    // Both streams are searched because this check does not depend on which one carries the
    // report.
    EXPECT_THAT(runs[0].Out + runs[0].Errors, HasSubstr("tune4.xrns"));
    EXPECT_EQ(runs[0].ExitCode, runs[1].ExitCode);
    EXPECT_EQ(runs[0].Out, runs[1].Out);
    EXPECT_EQ(runs[0].Errors, runs[1].Errors);
    EXPECT_EQ(scores[0], scores[1]);
  }
}

TEST_F(Batch, SaysWhenLilyPondIsMissing) {
  for (const char* option : {"--render", "--verify"}) {
    const ProgramRun run =
        RunConvert(std::string(option) + " --output-dir " + Quoted(out.Path()) +
                       Songs({"good1.xrns"}),
                   "PATH=/nonexistent");
    EXPECT_EQ(1, run.ExitCode) << option;
    EXPECT_THAT(run.Errors,
                HasSubstr(std::string(option) +
                          " needs LilyPond, but no `lilypond` program "
                          "is on PATH"));
    // The song itself is good, so a missing score shows that the lack of LilyPond stops the run
    // before anything is written.
    EXPECT_FALSE(fs::exists(out.Path() / "good1.ly")) << option;
  }
}

TEST_F(Batch, SaysWhenMuseScoreIsMissing) {
  // The program needed for verifying follows the format: with MusicXML the message names
  // MuseScore, not LilyPond.
  const ProgramRun run =
      RunConvert("--verify --format musicxml --output-dir " +
                     Quoted(out.Path()) + Songs({"good1.xrns"}),
                 "PATH=/nonexistent");
  EXPECT_EQ(1, run.ExitCode);
  EXPECT_THAT(run.Errors,
              HasSubstr("--verify of a MusicXML score needs MuseScore, but no "
                        "`mscore3` program is on PATH"));
  EXPECT_FALSE(fs::exists(out.Path() / "good1.musicxml"));
}

TEST_F(Batch, WritesMusicXmlScoresUnderTheirOwnName) {
  const ProgramRun run = RunConvert("--format musicxml --json --output-dir " +
                                    Quoted(out.Path()) + Songs({"good1.xrns"}));
  EXPECT_EQ(0, run.ExitCode) << run.Errors;
  EXPECT_THAT(run.Out, HasSubstr("good1.musicxml"));
  EXPECT_THAT(test::ReadFile(out.Path() / "good1.musicxml"),
              HasSubstr("<score-partwise version=\"4.0\">"));
  EXPECT_FALSE(fs::exists(out.Path() / "good1.ly"));
}

TEST_F(Batch, WritesCompressedMusicXmlUnderItsOwnName) {
  const ProgramRun json =
      RunConvert("--format mxl --json --output-dir " + Quoted(out.Path()) +
                 Songs({"good1.xrns"}));
  EXPECT_EQ(0, json.ExitCode) << json.Errors;
  EXPECT_THAT(json.Out, HasSubstr("\"score\": \"" +
                                  (out.Path() / "good1.mxl").string() + "\""));
  EXPECT_EQ("good1.mxl silent.ly", Listing(out.Path()));
  const std::vector<ZipEntry> batch =
      ReadZip(test::ReadFile(out.Path() / "good1.mxl"));
  // An assertion rather than an expectation, because the next lines index the third entry and must
  // not run on a shorter archive.
  ASSERT_EQ(3u, batch.size());
  EXPECT_EQ("score.musicxml", batch[2].Name);
  EXPECT_THAT(batch[2].Data, HasSubstr("<score-partwise version=\"4.0\">"));

  const fs::path named = out.Path() / "named.mxl";
  // No --format is given here, so the .mxl ending of the -o name alone has to select the
  // compressed container.
  const ProgramRun text =
      RunConvert("-o " + Quoted(named) + Songs({"good1.xrns"}));
  EXPECT_EQ(0, text.ExitCode) << text.Errors;
  EXPECT_THAT(text.Out,
              HasSubstr("good1.xrns -> " + named.string() + ": 1 voice"));
  // Standard output that is no terminal takes the archive itself.
  const ProgramRun piped =
      RunConvert("--format mxl -o -" + Songs({"good1.xrns"}));
  EXPECT_EQ(0, piped.ExitCode) << piped.Errors;
  // With the archive on standard output, the report has to move to standard error, or it would
  // corrupt the bytes read back below.
  EXPECT_THAT(piped.Errors, HasSubstr("good1.xrns -> standard output"));
  for (const std::string& bytes : {test::ReadFile(named), piped.Out}) {
    const std::vector<ZipEntry> entries = ReadZip(bytes);
    ASSERT_EQ(3u, entries.size());
    // Compares the unpacked score, not the raw archives. EXPECT_TRUE keeps a mismatch from
    // printing both documents in full.
    EXPECT_TRUE(entries[2].Data == batch[2].Data);
  }
}

// Calls RunBatch directly, since a program started by RunConvert has its output captured and never
// writes to a terminal. The last member of the streams, OutIsTerminal, is set by hand instead.
TEST_F(Batch, KeepsTheContainerOffATerminal) {
  CliOptions options;
  options.Songs = {(songs.Path() / "good1.xrns").string()};
  options.OutputFile = "-";
  options.Format = ScoreFormat::Mxl;
  std::ostringstream standardOut, errors;
  EXPECT_EQ(2, RunBatch(options, {standardOut, errors, false, true}));
  EXPECT_THAT(errors.str(),
              HasSubstr("-o - would write the compressed MusicXML container"
                        " (binary) to the terminal"));
  // All three calls share these streams, so standard output must still be empty after each
  // refusal, while the error text accumulates.
  EXPECT_EQ("", standardOut.str());
  // So is the song as MIDI.
  options.Format = ScoreFormat::Midi;
  options.Readable.Enabled = true;
  EXPECT_EQ(2, RunBatch(options, {standardOut, errors, false, true}));
  EXPECT_THAT(errors.str(),
              HasSubstr("-o - would write a Standard MIDI File (binary) to the"
                        " terminal; redirect standard output, or name the file"
                        " with -o SONG.mid"));
  EXPECT_EQ("", standardOut.str());
  options.Readable.Enabled = false;
  // The text of a score is fine there.
  options.Format = ScoreFormat::MusicXml;
  EXPECT_EQ(0, RunBatch(options, {standardOut, errors, false, true}));
  EXPECT_THAT(standardOut.str(), HasSubstr("<score-partwise"));
}

// The songs named here are never created: status 2 has to come from the arguments alone, before
// any song is opened. In the case with two directories, one/a.xrns and two/a.xrns share the stem
// "a" and would collide in out/a.ly.
TEST(Usage, RefusesWhatCannotWork) {
  struct Case {
    const char* Arguments;
    const char* Error;
  };
  const Case cases[] = {
      {"--verfy a.xrns", "unknown option --verfy; did you mean --verify?"},
      {"--output-dri=out a.xrns", "did you mean --output-dir?"},
      {"-o x.ly a.xrns b.xrns",
       "-o names the score of one song; for 2 songs use "
       "--output-dir"},
      {"-o - --json a.xrns",
       "-o - and --json would both write to standard output"},
      {"-o - --render a.xrns", "--render puts PDF and MIDI beside the score"},
      {"-o x.ly --output-dir out a.xrns", "excludes"},
      {"--workdir w a.xrns b.xrns", "--workdir takes exactly one song"},
      {"--workdir w --verify a.xrns", "belong to the direct form"},
      {"--output-dir out one/a.xrns two/a.xrns",
       "two/a.xrns and one/a.xrns would both be written to out/a.ly"},
      {"--octave 1=5 a.xrns", "shift 5 is outside -3 to 3"},
      {"", "songs is required"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunConvert(c.Arguments);
    EXPECT_EQ(2, run.ExitCode) << c.Arguments;
    EXPECT_THAT(run.Errors, HasSubstr(c.Error)) << c.Arguments;
  }
}

TEST(Usage, HelpShowsExamples) {
  const ProgramRun run = RunConvert("--help");
  EXPECT_EQ(0, run.ExitCode);
  EXPECT_THAT(run.Out, HasSubstr("Examples:"));
  EXPECT_THAT(run.Out,
              HasSubstr("morvel-convert --output-dir scores --verify"));
  EXPECT_THAT(run.Out, HasSubstr("--workdir"));
}

}  // namespace
}  // namespace morvel::cli
