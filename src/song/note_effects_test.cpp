/*
 * Checks which effects EffectsOfNote derives from a row, and how an effect's amount becomes ticks.
 * Small helpers write XML for a note column's fields and for the line's effect columns; Row wraps
 * it in a one-line pattern and runs it through the row reader, so a table case covers the whole
 * path from document text to effects. The loop then passes the single cell, the line's effect
 * columns and the case's generation of command codes to EffectsOfNote and compares the result with
 * the expected list. The ticks test builds its effects directly and needs no document.
 */
#include "song/note_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "song/row_reader.h"

namespace morvel {
namespace {

// The first row of a one-track pattern holding a C-4 whose note column
// adds `fields` ("<Volume>G4</Volume>"), and the line's effect columns
// `columns`.
RowCells Row(const std::string& fields, const std::string& columns = "") {
  // Both arguments must be whole lines ending in a newline, as the helpers below write them.
  // Without columns the EffectColumns element is left out altogether rather than written empty.
  // The parentheses around the conditional are needed, since + binds tighter than ?: and would
  // otherwise join the text to the condition.
  const SongLines lines(
      "<Pattern>\n"
      "  <PatternTrack type=\"PatternTrack\">\n"
      "    <Line index=\"0\">\n"
      "      <NoteColumns>\n"
      "        <NoteColumn>\n"
      "          <Note>C-4</Note>\n"
      "          <Instrument>00</Instrument>\n" +
      fields +
      "        </NoteColumn>\n"
      "      </NoteColumns>\n" +
      (columns.empty()
           ? std::string()
           : "      <EffectColumns>\n" + columns + "      </EffectColumns>\n") +
      "    </Line>\n"
      "  </PatternTrack>\n"
      "</Pattern>\n");
  TrackRowScan scan(lines, 0, 4, 1);
  TrackRow row;
  // Next has to fill the row before ReadRowCells can use it. This is EXPECT and not ASSERT because
  // ASSERT returns without a value, which a function returning RowCells cannot do; after a failure
  // the code runs on.
  EXPECT_TRUE(scan.Next(row));
  RowCells cells;
  ReadRowCells(lines, row, cells, nullptr);
  return cells;
}

// Inside this unnamed namespace the function hides the type of the same name, so the tests spell
// the type morvel::NoteEffect.
std::string NoteEffect(const std::string& number, const std::string& value) {
  return "          <EffectNumber>" + number +
         "</EffectNumber>\n          <EffectValue>" + value +
         "</EffectValue>\n";
}

// Takes its arguments in the same order as NoteEffect but writes the value ahead of the number.
// The result is a complete EffectColumn element, so several can be joined for one line.
std::string LineEffect(const std::string& number, const std::string& value) {
  return "        <EffectColumn>\n          <Value>" + value +
         "</Value>\n          <Number>" + number +
         "</Number>\n        </EffectColumn>\n";
}

// The text goes in unchecked, so one helper serves levels such as "40" and commands such as "G4".
std::string Column(const std::string& tag, const std::string& text) {
  return "          <" + tag + ">" + text + "</" + tag + ">\n";
}

struct Case {
  const char* Name;
  // Decides how the numbers are read: a glide is "0G" in letters and "05" in numbers.
  CommandCodes Codes;
  // Goes inside the note column; when empty, the cell has just its note and instrument.
  std::string Fields;
  std::string Columns;
  // Order counts, because whole vectors are compared: the note column's effect first, then the
  // volume column's, then the line's, as the last case shows. An empty list means that nothing
  // acts on the note.
  std::vector<morvel::NoteEffect> Expected;
};

constexpr CommandCodes kLetters = CommandCodes::Letters;
constexpr CommandCodes kNumbers = CommandCodes::Numbers;
constexpr EffectPlace kNote = EffectPlace::NoteColumn;
constexpr EffectPlace kVolume = EffectPlace::VolumeColumn;
constexpr EffectPlace kPanning = EffectPlace::PanningColumn;
constexpr EffectPlace kLine = EffectPlace::Line;

TEST(EffectsOfNote, NamesEachCommandOfBothGenerations) {
  using K = EffectKind;
  // Amounts are hex, so "10" is expected as 0x10, which is 16, while a volume or panning command
  // has one digit: "G4" gives 4. The amount can also choose the kind: "0C" with "03" cuts but with
  // "83" sets a volume, and "0B" with "01" is Other, not Backwards. Number "00" is an arpeggio
  // with "37" and no effect with "00".
  const std::vector<Case> cases = {
      {"glide 0G",
       kLetters,
       NoteEffect("0G", "10"),
       "",
       {{K::Glide, 0x10, kNote}}},
      {"glide 05",
       kNumbers,
       NoteEffect("05", "10"),
       "",
       {{K::Glide, 0x10, kNote}}},
      {"fade in 0I",
       kLetters,
       NoteEffect("0I", "04"),
       "",
       {{K::VolumeSlideUp, 4, kNote}}},
      {"fade in 06",
       kNumbers,
       NoteEffect("06", "04"),
       "",
       {{K::VolumeSlideUp, 4, kNote}}},
      {"fade out 0O",
       kLetters,
       NoteEffect("0O", "08"),
       "",
       {{K::VolumeSlideDown, 8, kNote}}},
      {"fade out 07",
       kNumbers,
       NoteEffect("07", "08"),
       "",
       {{K::VolumeSlideDown, 8, kNote}}},
      {"cut 0C", kLetters, NoteEffect("0C", "03"), "", {{K::Cut, 3, kNote}}},
      {"cut 04", kNumbers, NoteEffect("04", "03"), "", {{K::Cut, 3, kNote}}},
      {"slicer to a level 0C",
       kLetters,
       NoteEffect("0C", "83"),
       "",
       {{K::Volume, 0x83, kNote}}},
      {"retrigger 0R",
       kLetters,
       NoteEffect("0R", "03"),
       "",
       {{K::Retrigger, 3, kNote}}},
      {"retrigger 0E",
       kNumbers,
       NoteEffect("0E", "03"),
       "",
       {{K::Retrigger, 3, kNote}}},
      {"slide up 0U",
       kLetters,
       NoteEffect("0U", "10"),
       "",
       {{K::PitchSlideUp, 0x10, kNote}}},
      {"slide up 01",
       kNumbers,
       NoteEffect("01", "10"),
       "",
       {{K::PitchSlideUp, 0x10, kNote}}},
      {"slide down 0D",
       kLetters,
       NoteEffect("0D", "20"),
       "",
       {{K::PitchSlideDown, 0x20, kNote}}},
      {"slide down 02",
       kNumbers,
       NoteEffect("02", "20"),
       "",
       {{K::PitchSlideDown, 0x20, kNote}}},
      {"vibrato 0V",
       kLetters,
       NoteEffect("0V", "46"),
       "",
       {{K::Vibrato, 0x46, kNote}}},
      {"vibrato 0F",
       kNumbers,
       NoteEffect("0F", "46"),
       "",
       {{K::Vibrato, 0x46, kNote}}},
      {"arpeggio 0A",
       kLetters,
       NoteEffect("0A", "37"),
       "",
       {{K::Arpeggio, 0x37, kNote}}},
      {"arpeggio 00xy",
       kNumbers,
       NoteEffect("00", "37"),
       "",
       {{K::Arpeggio, 0x37, kNote}}},
      {"backwards 0B",
       kLetters,
       NoteEffect("0B", "00"),
       "",
       {{K::Backwards, 0, kNote}}},
      {"forwards 0B01",
       kLetters,
       NoteEffect("0B", "01"),
       "",
       {{K::Other, 1, kNote}}},
      {"backwards 0B old",
       kNumbers,
       NoteEffect("0B", "00"),
       "",
       {{K::Backwards, 0, kNote}}},
      {"sample offset 0S",
       kLetters,
       NoteEffect("0S", "80"),
       "",
       {{K::SampleOffset, 0x80, kNote}}},
      {"sample offset 09",
       kNumbers,
       NoteEffect("09", "80"),
       "",
       {{K::SampleOffset, 0x80, kNote}}},
      {"device command",
       kLetters,
       NoteEffect("18", "40"),
       "",
       {{K::DeviceCommand, 0x40, kNote}}},
      {"tempo acts on no note", kLetters, "", LineEffect("ZT", "80"), {}},
      {"old tempo acts on no note", kNumbers, "", LineEffect("F0", "80"), {}},
      {"empty command", kNumbers, NoteEffect("00", "00"), "", {}},
      {"line column glide",
       kLetters,
       "",
       LineEffect("0G", "FF"),
       {{K::Glide, 0xFF, kLine}}},
      {"volume G",
       kLetters,
       Column("Volume", "G4"),
       "",
       {{K::Glide, 4, kVolume}}},
      {"volume I",
       kLetters,
       Column("Volume", "I2"),
       "",
       {{K::VolumeSlideUp, 2, kVolume}}},
      {"volume O",
       kLetters,
       Column("Volume", "O2"),
       "",
       {{K::VolumeSlideDown, 2, kVolume}}},
      {"volume C",
       kLetters,
       Column("Volume", "C6"),
       "",
       {{K::Cut, 6, kVolume}}},
      {"volume R",
       kLetters,
       Column("Volume", "R3"),
       "",
       {{K::Retrigger, 3, kVolume}}},
      {"volume B",
       kLetters,
       Column("Volume", "B0"),
       "",
       {{K::Backwards, 0, kVolume}}},
      {"volume U",
       kLetters,
       Column("Volume", "U1"),
       "",
       {{K::PitchSlideUp, 1, kVolume}}},
      {"volume D",
       kLetters,
       Column("Volume", "D1"),
       "",
       {{K::PitchSlideDown, 1, kVolume}}},
      {"volume level", kLetters, Column("Volume", "40"), "", {}},
      {"panning R",
       kLetters,
       Column("Panning", "R3"),
       "",
       {{K::Retrigger, 3, kPanning}}},
      {"panning J",
       kLetters,
       Column("Panning", "J2"),
       "",
       {{K::Panning, 2, kPanning}}},
      {"old panning B0",
       kNumbers,
       Column("Panning", "B0"),
       "",
       {{K::Backwards, 0, kPanning}}},
      {"old panning E3",
       kNumbers,
       Column("Panning", "E3"),
       "",
       {{K::Retrigger, 3, kPanning}}},
      {"every place at once",
       kLetters,
       Column("Volume", "O4") + NoteEffect("0R", "02"),
       LineEffect("0V", "24"),
       {{K::Retrigger, 2, kNote},
        {K::VolumeSlideDown, 4, kVolume},
        {K::Vibrato, 0x24, kLine}}},
  };
  for (const Case& c : cases) {
    const RowCells row = Row(c.Fields, c.Columns);
    // Guards the Cells[0] below. A failure here ends the whole test, so later cases do not run,
    // whereas a mismatch in the final comparison lets the loop go on.
    ASSERT_EQ(row.Cells.size(), 1u) << c.Name;
    const NoteEffects effects =
        EffectsOfNote(row.Cells[0], row.Effects, c.Codes);
    // Copied into a vector so that the comparison covers length and order as well as the single
    // effects.
    const std::vector<morvel::NoteEffect> found(effects.All().begin(),
                                                effects.All().end());
    EXPECT_EQ(found, c.Expected) << c.Name;
  }
}

// An amount of 0x83 has the low digit 3 and so gives 3 ticks; the volume column's single digit 6
// is the count itself. The extra parentheses keep the macro from splitting its argument at the
// commas within the braces.
TEST(NoteEffect, TicksAreTheLowDigitOrTheColumnsOne) {
  EXPECT_EQ((morvel::NoteEffect{EffectKind::Retrigger, 0x83, kNote}.Ticks()),
            3);
  EXPECT_EQ((morvel::NoteEffect{EffectKind::Cut, 6, kVolume}.Ticks()), 6);
}

}  // namespace
}  // namespace morvel
