/*
 * Checks the marks SongLines gives to single lines, then the scan that relies on those marks to
 * find one track's rows. A TrackRowScan is driven by calling Next until it returns false, or until
 * it throws because the document ends inside a row.
 */
#include "song/track_rows.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/song_document_error.h"

namespace morvel {
namespace {

// Marked() holds only lines with at least one mark, so an empty table means 0. Pass a single line,
// since only the first entry is read.
uint16_t MarksOf(const std::string& line) {
  const SongLines lines(line);
  return lines.Marked().empty() ? 0 : lines.Marked().front().Marks;
}

TEST(SongLines, MarksEachLineWithTheTagsItHolds) {
  struct Case {
    const char* line;
    uint16_t marks;
  };
  const Case cases[] = {
      {"  <PatternPool>", kPatternPoolMark},
      {"<patternSEQUENCE>", kPatternSequenceMark},
      {"<Pattern>3</Pattern>", kPatternMark},
      {"<NumberOfLines>64</NumberOfLines>", kNumberOfLinesMark},
      {"\t<PatternTrack type=\"PatternTrack\">", kTrackOpenMark},
      {"<PatternMasterTrack type=\"PatternMasterTrack\">", 0},
      {"<PatternTrack type=\"PatternTrack\"></PatternTrack>",
       kTrackOpenMark | kTrackCloseMark},
      {"<Line index=\"4\"><Note>C-4</Note>", kRowMark | kNoteMark},
      {"<NoteColumn>", 0},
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
  // Asks for track 2 with a pattern length of 8: the scan jumps over the first block but counts
  // it, returns index 2, drops index 9, and stops before index 3 behind the pattern's end.
  TrackRowScan scan(lines, 0, 8, 2);
  TrackRow row;
  std::vector<int64_t> rows;
  while (scan.Next(row)) rows.push_back(row.Index);
  EXPECT_EQ((std::vector<int64_t>{2}), rows);
  EXPECT_EQ(2, scan.Blocks());
}

TEST(TrackRowScan, FailsAsReadingPastTheLastLineDoes) {
  // No "</Line>" before the end of the document.
  const SongLines lines(
      "<PatternTrack type=\"PatternTrack\">\n<Line "
      "index=\"0\">\n<Note>C-4</Note>\n");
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
