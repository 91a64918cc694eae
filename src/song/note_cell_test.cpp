/*
 * Runs two tables of texts through the cell parser, one checking which texts are notes and at what
 * pitch, the other which cells of an event text sound.
 */
#include "song/note_cell.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel {
namespace {

TEST(ParseNoteCell, ReadsLetterAccidentalAndOctave) {
  struct Case {
    const char* cell;
    std::optional<int> pitch;
  };
  // No pitch means that the text must not parse. B-9 is 12 × 9 + 11 = 119, and E#3 is accepted as
  // 36 + 4 + 1 = 41.
  const Case cases[] = {
      {"C-4", 48},
      {"c#4", 49},
      {"B-9", 119},
      {"A-0", 9},
      {"E#3", 41},
      {"OFF", std::nullopt},
      {"---", std::nullopt},
      {"H-4", std::nullopt},
      {"C+4", std::nullopt},
      {"C-x", std::nullopt},
      {"C-40", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<NoteCell> note = ParseNoteCell(c.cell);
    EXPECT_EQ(c.pitch.has_value(), note.has_value()) << c.cell;
    if (note && c.pitch) {
      EXPECT_EQ(*c.pitch, CellPitch(*note)) << c.cell;
    }
  }
}

TEST(SoundingCells, LeavesOutEmptyCellsAndNoteOffs) {
  const std::pair<const char*, std::vector<std::string_view>> cases[] = {
      {"C-4", {"C-4"}},    {"OFF", {}}, {"C-4---G-4", {"C-4", "G-4"}},
      {"OFFE-4", {"E-4"}}, {"", {}},
  };
  for (const auto& [text, cells] : cases)
    EXPECT_EQ(cells, SoundingCells(text)) << text;
}

}  // namespace
}  // namespace morvel
