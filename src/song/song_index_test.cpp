#include "song/song_index.h"

#include <gtest/gtest.h>

#include "support/recording_observer.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

TEST(SongLines, SplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r\r\n", {"", ""}},
      {"", {}},
      {"  x  ", {"  x  "}},
  };
  for (const Case& c : cases) {
    const SongLines lines{std::string(c.bytes)};
    std::vector<std::string> got;
    for (int64_t i = 0; i < lines.Count(); ++i) got.emplace_back(lines.At(i));
    EXPECT_EQ(c.lines, got) << c.bytes;
    EXPECT_THROW(lines.At(lines.Count()), std::out_of_range);
  }
}

const char* const kThreePatterns =
    "<RenoiseSong>\n"
    "  <PatternPool>\n"          // line 1
    "    <Pattern>\n"            // 2
    "      <NumberOfLines>64</NumberOfLines>\n"
    "    </Pattern>\n"
    "\t<PATTERN>\n"              // 5
    "<numberoflines>32</NUMBEROFLINES>\n"
    "    </Pattern>\n"
    "    <pattern>\n"            // 8
    "      <Name>x</Name>\n"
    "      <NumberOfLines>16</NumberOfLines>\n"
    "    </Pattern>\n"
    "  </PatternPool>\n"
    "  <PatternSequence>\n"
    "    <Pattern>0</Pattern>\n"
    "    <Pattern>2</Pattern>\n"
    "    <pattern>2</pattern>\n"
    "    <Pattern>1</Pattern>\n"
    "  </PatternSequence>\n";

TEST(IndexSongLines, FindsPatternsLengthsAndSequence) {
  for (const char* lineBreak : {"\n", "\r\n", "\r"}) {
    std::string document = kThreePatterns;
    for (size_t at = document.find('\n'); at != std::string::npos;
         at = document.find('\n', at + std::string(lineBreak).size()))
      document.replace(at, 1, lineBreak);
    SongIndex index;
    IndexSongLines(SongLines(document), index);
    EXPECT_EQ((std::vector<int32_t>{2, 5, 8}), index.PatternStartLines);
    EXPECT_EQ((std::vector<int32_t>{64, 32, 16}), index.PatternLineCounts);
    EXPECT_EQ((std::vector<int32_t>{0, 2, 2, 1}), index.SequencePatterns);
  }
}

TEST(IndexSongLines, IgnoresPatternsBeforeThePoolAndNamesBadNumbers) {
  SongIndex index;
  IndexSongLines(SongLines("<PatternPool>\n<Pattern>\n<NumberOfLines>8</NumberOfLines>\n"),
                 index);
  EXPECT_TRUE(index.PatternStartLines.empty());  // the pool on line 0 counts not
  EXPECT_TRUE(index.PatternLineCounts.empty());

  for (const char* bad : {"<NumberOfLines>6x</NumberOfLines>",
                          "<NumberOfLines></NumberOfLines>"}) {
    const std::string document =
        std::string("<Song>\n<PatternPool>\n<Pattern>\n") + bad + "\n";
    try {
      IndexSongLines(SongLines(document), index);
      ADD_FAILURE() << bad;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find("line 3"))
          << error.what();
    }
  }
}

TEST(BuildSongIndex, FindsTheDocumentWhateverItsLetterCase) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "SONG.Xml", kThreePatterns);
  ConversionState state;
  test::RecordingObserver observer;
  BuildSongIndex(state, dir.Directory() + "song.xml", observer);
  ASSERT_TRUE(state.Lines.has_value());
  EXPECT_EQ(3u, state.Index.PatternStartLines.size());
  EXPECT_TRUE(observer.Calls.empty());

  // No document: no lines, an empty index and no message.
  BuildSongIndex(state, dir.Directory() + "missing.xml", observer);
  EXPECT_FALSE(state.Lines.has_value());
  EXPECT_TRUE(state.Index.SequencePatterns.empty());
  EXPECT_TRUE(observer.Calls.empty());
}

TEST(PatternOfEntry, NamesTheEntryOfAMissingPattern) {
  SongIndex index{{5}, {64}, {0, 1, -1}};
  EXPECT_EQ(5, PatternOfEntry(index, 0).StartLine);
  EXPECT_THROW(PatternOfEntry(index, 1), std::out_of_range);
  try {
    PatternOfEntry(index, 2);
  } catch (const std::out_of_range& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what()).find("sequence entry 2 plays pattern -1"));
  }
}

}  // namespace
}  // namespace morvel
