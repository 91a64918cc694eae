/*
 * Checks the text-line layer and the pattern index built on it: how bytes are cut into lines,
 * where patterns begin, how long they are and in which order they play. Line numbers tie these
 * together, as the index stores positions counted from 0 while errors report them counted from 1.
 * The tests also cover reading a document from disk and resolving a sequence entry to its pattern,
 * including the errors raised for bad numbers and missing patterns.
 */
#include "song/song_index.h"

#include <gtest/gtest.h>

#include "core/song_document_error.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

TEST(SongLines, SplitsAtEveryKindOfLineBreak) {
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  };
  // A carriage return directly followed by a line feed is one break, so "\r\r\n" holds two empty
  // lines, not three. A break at the very end opens no further line, and an empty document has no
  // lines at all.
  const Case cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\r\r\n", {"", ""}},
      {"", {}},
      {"  x  ", {"  x  "}},
      {"<Note>C-4</Note>\r\n<Instrument>00</Instrument>\r<Note>\n\n<Note>",
       {"<Note>C-4</Note>", "<Instrument>00</Instrument>", "<Note>", "",
        "<Note>"}},
  };
  for (const Case& c : cases) {
    const SongLines lines{std::string(c.bytes)};
    std::vector<std::string> got;
    for (int64_t i = 0; i < lines.Count(); ++i) got.emplace_back(lines.At(i));
    EXPECT_EQ(c.lines, got) << c.bytes;
    EXPECT_THROW(lines.At(lines.Count()), SongDocumentError);
    // A reader that walks the document itself cuts the same lines.
    std::vector<std::string> walked;
    LineWalk walk(c.bytes);
    for (std::string_view line; walk.Next(line);) walked.emplace_back(line);
    EXPECT_EQ(c.lines, walked) << c.bytes;
    // The line after a marked one, found without counting lines.
    for (const MarkedLine& marked : lines.Marked())
      EXPECT_EQ(marked.Line + 1 < lines.Count() ? lines.At(marked.Line + 1)
                                                : std::string_view(),
                lines.LineAfter(marked))
          << c.bytes << " line " << marked.Line;
  }
}

// Tags vary in letter case and indentation, and one pair does not even match itself, because the
// index must find them all the same. The Pattern tag opens a pattern in the pool but holds a
// pattern number in the sequence, where pattern 2 is played twice.
const char* const kThreePatterns =
    "<RenoiseSong>\n"
    "  <PatternPool>\n"  // line 1
    "    <Pattern>\n"    // 2
    "      <NumberOfLines>64</NumberOfLines>\n"
    "    </Pattern>\n"
    "\t<PATTERN>\n"  // 5
    "<numberoflines>32</NUMBEROFLINES>\n"
    "    </Pattern>\n"
    "    <pattern>\n"  // 8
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
    // The search resumes behind the whole inserted break. With "\r\n", resuming one character on
    // would find the line feed just written and replace it again without end.
    for (size_t at = document.find('\n'); at != std::string::npos;
         at = document.find('\n', at + std::string(lineBreak).size()))
      document.replace(at, 1, lineBreak);
    SongIndex index;
    IndexSongLines(SongLines(document), index);
    // One expected value serves all three breaks: a two-character break must not shift the start
    // lines.
    EXPECT_EQ((SongIndex{{2, 5, 8}, {64, 32, 16}, {0, 2, 2, 1}}), index);
  }
}

TEST(IndexSongLines, IgnoresPatternsBeforeThePoolAndNamesBadNumbers) {
  SongIndex index;
  IndexSongLines(
      SongLines("<PatternPool>\n<Pattern>\n<NumberOfLines>8</NumberOfLines>\n"),
      index);
  EXPECT_TRUE(
      index.PatternStartLines.empty());  // the pool on line 0 counts not
  EXPECT_TRUE(index.PatternLineCounts.empty());

  for (const char* bad : {"<NumberOfLines>6x</NumberOfLines>",
                          "<NumberOfLines></NumberOfLines>"}) {
    const std::string document =
        std::string("<Song>\n<PatternPool>\n<Pattern>\n") + bad + "\n";
    // The error is caught by hand because its line number and text are both checked; if nothing is
    // thrown, ADD_FAILURE names the input.
    try {
      IndexSongLines(SongLines(document), index);
      ADD_FAILURE() << bad;
    } catch (const SongDocumentError& error) {
      // The document's fourth line, counted from 1 as an editor shows it.
      EXPECT_EQ(4, error.Line()) << error.what();
      EXPECT_NE(std::string::npos, std::string(error.what()).find("line 4:"))
          << error.what();
    }
  }
}

TEST(ReadDocumentFile, ReadsTheWholeFileOrSaysItCannot) {
  test::TempDir dir;
  test::WriteFile(dir.Path() / "Song.xml", kThreePatterns);
  std::string bytes;
  EXPECT_TRUE(ReadDocumentFile((dir.Path() / "Song.xml").string(), bytes));
  EXPECT_EQ(kThreePatterns, bytes);
  // A missing file is reported through the return value, not by an exception.
  EXPECT_FALSE(ReadDocumentFile((dir.Path() / "missing.xml").string(), bytes));
}

TEST(PatternOfEntry, NamesTheEntryOfAMissingPattern) {
  SongIndex index{{5}, {64}, {0, 1, -1}};
  EXPECT_EQ(5, PatternOfEntry(index, 0).StartLine);
  EXPECT_THROW(PatternOfEntry(index, 1), SongDocumentError);
  try {
    PatternOfEntry(index, 2);
    ADD_FAILURE() << "played a pattern the pool does not hold";
  } catch (const SongDocumentError& error) {
    // The message counts entries from 0, so the third one is called entry 2.
    EXPECT_NE(
        std::string::npos,
        std::string(error.what()).find("sequence entry 2 plays pattern -1"));
  }
}

}  // namespace
}  // namespace morvel
