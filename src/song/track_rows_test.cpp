/*
 * Checks SongLines and TrackRowScan against small documents written out in the tests. Single lines
 * are checked for their marks first, because the scan relies on those marks to find blocks, rows
 * and the pattern's end. The scan tests then call Next until it gives false and compare the row
 * indexes and the block count left behind. The last test covers a document that stops inside a
 * row.
 */
#include "song/track_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/song_document_error.h"

namespace morvel {
namespace {

// Gives 0 when the line is not listed in Marked() at all. Pass a single line, since only the first
// entry is looked at.
uint16_t MarksOf(const std::string& line) {
  const SongLines lines(line);
  return lines.Marked().empty() ? 0 : lines.Marked().front().Marks;
}

TEST(SongLines, MarksEachLineWithTheTagsItHolds) {
  struct Case {
    const char* line;
    uint16_t marks;
  };
  // The near misses matter as much as the hits: a space before ">" or a missing ">" leaves an
  // opening unmarked, and a second "<" before "/>" keeps the tag from counting as a block, so only
  // its note is marked.
  const Case cases[] = {
      {"  <PatternPool>", kPatternPoolMark},
      {"<patternSEQUENCE>", kPatternSequenceMark},
      {"<Pattern>3</Pattern>", kPatternMark},
      {"<NumberOfLines>64</NumberOfLines>", kNumberOfLinesMark},
      {"\t<PatternTrack type=\"PatternTrack\">", kTrackOpenMark},
      {"<PatternMasterTrack type=\"PatternMasterTrack\">", 0},
      {"<PatternTrack type=\"PatternTrack\"></PatternTrack>",
       kTrackOpenMark | kTrackCloseMark},
      // An empty track written as one tag is a whole block.
      {"  <PatternTrack type=\"PatternTrack\"/>",
       kTrackOpenMark | kTrackCloseMark},
      {"<patterntrack type=\"PatternTrack\" />",
       kTrackOpenMark | kTrackCloseMark},
      {"<PatternTrack/>", kTrackOpenMark | kTrackCloseMark},
      {"<PatternTrack\ttype=\"PatternTrack\" name=\"x\"/>",
       kTrackOpenMark | kTrackCloseMark},
      {"<PatternTrack type=\"PatternTrack\" >", 0},
      {"<PatternTrack type=\"PatternTrack\"", 0},
      {"<PatternTrack type=\"PatternTrack\"<Note>C-4</Note>/>", kNoteMark},
      {"<PatternTracks/>", 0},
      {"<PatternMasterTrack type=\"PatternMasterTrack\"/>", 0},
      {"<PatternSendTrack type=\"PatternSendTrack\"/>", 0},
      {"<Line index=\"4\"><Note>C-4</Note>", kRowMark | kNoteMark},
      {"<NoteColumn>", 0},
      {"      <Automations>", kAutomationsMark},
      {"<Automation>", 0},
      {" </Line> ", kRowEndMark},
      {"</line>", 0},  // the end tests compare exactly
      {"x</Line>", 0},
      {"\x01</Pattern>\x02", kPatternEndMark},
      {"</Patterns>", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.marks, MarksOf(c.line)) << c.line;
}

TEST(TrackRowScan, GivesTheRowsOfTheTrackAndStopsAtThePatternEnd) {
  const SongLines lines(
      "<Pattern>\n"
      "<PatternTrack type=\"PatternTrack\">\n"
      "<Line index=\"0\">\n<Note>C-4</Note>\n</Line>\n"
      "</PatternTrack>\n"
      "<PatternTrack type=\"PatternTrack\">\n"
      "<Line index=\"2\">\n<Note>E-4</Note>\n</Line>\n"
      "<Line index=\"9\">\n<Note>G-4</Note>\n</Line>\n"  // beyond 8 lines
      "</PatternTrack>\n"
      "</Pattern>\n"
      "<Line index=\"3\">\n</Line>\n");
  // Track 2 of a pattern 8 lines long: index 0 lies in block 1, 9 is not below 8, and 3 comes
  // after "</Pattern>", which leaves only 2.
  TrackRowScan scan(lines, 0, 8, 2);
  TrackRow row;
  std::vector<int64_t> rows;
  while (scan.Next(row)) rows.push_back(row.Index);
  EXPECT_EQ((std::vector<int64_t>{2}), rows);
  EXPECT_EQ(2, scan.Blocks());
}

// Old documents write an empty track as one tag; the tracks after it keep
// their own numbers, however the tag is written and whatever line ends the
// document has.
TEST(TrackRowScan, CountsATrackWrittenAsOneTag) {
  const char* const emptyTracks[] = {
      ("<PatternTrack type=\"PatternTrack\">\n<Lines>\n</Lines>\n"
       "</PatternTrack>\n"),
      "<PatternTrack type=\"PatternTrack\"/>\n",
      "  <PatternTrack type=\"PatternTrack\" />\n",
      "<PatternTrack/>\n",
  };
  for (const char* const empty : emptyTracks) {
    for (const char* const lineEnd : {"\n", "\r\n", "\r"}) {
      // Two empty tracks, one with a row, then another empty one: the row belongs to track 3, and
      // the master track must not raise the count above 4.
      std::string document = std::string("<Pattern>\n") + empty + empty +
                             "<PatternTrack type=\"PatternTrack\">\n"
                             "<Line index=\"2\">\n<Note>E-4</Note>\n</Line>\n"
                             "</PatternTrack>\n" +
                             empty +
                             "<PatternMasterTrack "
                             "type=\"PatternMasterTrack\"/>\n"
                             "</Pattern>\n";
      // The step is the length of the line end just written; moving on by one would find the "\n"
      // inside a new "\r\n" again and never finish.
      for (size_t at = 0; (at = document.find('\n', at)) != std::string::npos;
           at += std::string_view(lineEnd).size())
        document.replace(at, 1, lineEnd);
      const SongLines lines(document);
      // Track 5 is past the last block, so it must give no row yet still count all 4.
      for (int64_t track = 1; track <= 5; ++track) {
        SCOPED_TRACE(std::string(empty) + " track " + std::to_string(track));
        TrackRowScan scan(lines, 0, 8, track);
        TrackRow row;
        std::vector<int64_t> rows;
        while (scan.Next(row)) rows.push_back(row.Index);
        EXPECT_EQ(track == 3 ? std::vector<int64_t>{2} : std::vector<int64_t>{},
                  rows);
        EXPECT_EQ(4, scan.Blocks());
      }
    }
  }
}

TEST(TrackRowScan, FailsAsReadingPastTheLastLineDoes) {
  // No "</Line>" before the end of the document.
  const SongLines lines(
      "<PatternTrack type=\"PatternTrack\">\n<Line "
      "index=\"0\">\n<Note>C-4</Note>\n");
  // The text has three lines, and the row opened on the second never closes, so the scan asks for
  // a fourth; the message counts lines from 1.
  TrackRowScan scan(lines, 0, 8, 1);
  TrackRow row;
  try {
    scan.Next(row);
    ADD_FAILURE() << "no error";
  } catch (const SongDocumentError& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what())
                  .find("line 4 does not exist: the document has 3 lines"))
        << error.what();
  }
}

}  // namespace
}  // namespace morvel
