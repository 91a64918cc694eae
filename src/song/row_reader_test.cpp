/*
 * Checks ReadRowCells through a small song document built in memory. ReadFirstRow wraps the given
 * column lines in a pattern, scans up to the first row and reads its cells. One test compares the
 * fields of two note columns and two effect columns with expected values, and the other checks the
 * error text for a malformed note.
 */
#include "song/row_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "core/song_document_error.h"

namespace morvel {
namespace {

// The cells of the first row of a one-track pattern whose row holds
// `columns` (the lines between "<Line index="0">" and "</Line>").
RowCells ReadFirstRow(const std::string& columns) {
  const SongLines lines(
      "<Pattern>\n"
      "  <PatternTrack type=\"PatternTrack\">\n"
      "    <Line index=\"0\">\n" +
      columns +
      "    </Line>\n"
      "  </PatternTrack>\n"
      "</Pattern>\n");
  TrackRowScan scan(lines, 0, 4, 1);
  TrackRow row;
  // An ASSERT_ macro would not compile here, as it returns without a value and this function
  // returns a RowCells.
  EXPECT_TRUE(scan.Next(row));
  RowCells cells;
  ReadRowCells(lines, row, cells, nullptr);
  return cells;
}

TEST(ReadRowCells, ReadsEveryFieldOfEveryColumnOnce) {
  const RowCells row = ReadFirstRow(
      "      <NoteColumns>\n"
      "        <NoteColumn>\n"
      "          <Note>C#4</Note>\n"
      "          <Instrument>0A</Instrument>\n"
      "          <Volume>40</Volume>\n"
      "          <Panning>10</Panning>\n"
      "          <Delay>80</Delay>\n"
      "          <EffectNumber>0R</EffectNumber>\n"
      "          <EffectValue>24</EffectValue>\n"
      "        </NoteColumn>\n"
      "        <NoteColumn/>\n"
      "        <NoteColumn>\n"
      "          <Note>OFF</Note>\n"
      "          <Volume>G4</Volume>\n"
      "          <Panning>..</Panning>\n"
      "        </NoteColumn>\n"
      "      </NoteColumns>\n"
      "      <EffectColumns>\n"
      "        <EffectColumn>\n"
      "          <Value>04</Value>\n"
      "          <Number>0B</Number>\n"
      "        </EffectColumn>\n"
      "        <EffectColumn/>\n"
      "      </EffectColumns>\n");
  // The empty second column gives no cell. The assertion stops the test before the indexing below
  // could run past the end.
  ASSERT_EQ(row.Cells.size(), 2u);
  const NoteColumnCell& note = row.Cells[0];
  EXPECT_EQ(NoteText(note), "C#4");
  // Octave 4 times 12 plus 1 for C# gives 49.
  EXPECT_EQ(note.Key, 49);
  EXPECT_EQ(note.Column, 0);
  EXPECT_EQ(note.Instrument, 0x0A);
  EXPECT_EQ(note.Volume.Level, 0x40);
  EXPECT_FALSE(note.Volume.IsCommand());
  EXPECT_EQ(note.Panning.Level, 0x10);
  EXPECT_EQ(note.Delay, 0x80);
  // The value is kept both as its two characters and as a number read in hexadecimal: "24" is
  // 0x24, or 36.
  EXPECT_EQ(note.Effect, (EffectCommand{{'0', 'R'}, {'2', '4'}, 0x24}));
  // The second column is empty; the third holds a note-off whose volume
  // column holds a command (a glide), kept as written.
  const NoteColumnCell& off = row.Cells[1];
  EXPECT_FALSE(off.Sounds());
  // Column keeps the position in the song, counted from 0, so the cell at index 1 still reports
  // column 2.
  EXPECT_EQ(off.Column, 2);
  EXPECT_EQ(off.Instrument, kNone);
  EXPECT_TRUE(off.Volume.IsCommand());
  EXPECT_EQ(off.Volume.Text, (ColumnText{'G', '4'}));
  // A field written as ".." reads the same as one left out.
  EXPECT_EQ(off.Panning, LevelColumn{});
  EXPECT_EQ(off.Delay, 0);
  EXPECT_TRUE(off.Effect.IsEmpty());
  // Unlike an empty note column, an empty effect column keeps its place in the list. The first one
  // has its value written before its number, so the fields are told apart by tag and not by order.
  ASSERT_EQ(row.Effects.size(), 2u);
  EXPECT_EQ(row.Effects[0], (EffectCommand{{'0', 'B'}, {'0', '4'}, 4}));
  EXPECT_TRUE(row.Effects[1].IsEmpty());
}

TEST(ReadRowCells, RefusesACellThatIsNoNoteNamingItsLine) {
  try {
    ReadFirstRow("      <NoteColumn>\n        <Note>H-4</Note>\n");
    FAIL() << "no error";
  } catch (const SongDocumentError& error) {
    EXPECT_STREQ(error.what(),
                 "malformed song document, line 5: \"H-4\" is not a note "
                 "cell (a letter C to B, \"-\" or \"#\", an octave digit 0 "
                 "to 9)");
  }
}

}  // namespace
}  // namespace morvel
