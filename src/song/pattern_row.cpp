/*
 * Turns the two-character texts of a row's columns into plain values, and notes and instruments
 * back into text. Parsing does not fail loudly: text of the wrong length becomes blank, and a pair
 * that is not hex becomes kNone. The column and effect builders keep the characters beside the
 * number, so a command survives when it has no numeric value.
 */
#include "song/pattern_row.h"

namespace morvel {
namespace {

ColumnText TextOf(std::string_view text) {
  return text.size() == 2 ? ColumnText{text[0], text[1]} : kBlankText;
}

std::string_view View(const ColumnText& text) { return {text.data(), 2}; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int16_t HexPair(std::string_view text) {
  if (text.size() != 2) return kNone;
  const int high = HexDigit(text[0]), low = HexDigit(text[1]);
  return high < 0 || low < 0 ? kNone : static_cast<int16_t>(16 * high + low);
}

// An amount other than 0 keeps "00" from being empty: "00" with "37" is a command.
bool EffectCommand::IsEmpty() const {
  const bool noNumber = Number == kBlankText || View(Number) == "00";
  return noNumber && (Value == kNone || Value == 0);
}

bool AnySounds(std::span<const NoteColumnCell> cells) {
  for (const NoteColumnCell& cell : cells)
    if (cell.Sounds()) return true;
  return false;
}

NoteColumnCell NoteOffCell() { return {}; }

std::optional<NoteColumnCell> CellOfText(std::string_view text) {
  if (text == kNoteOffCell) return NoteOffCell();
  const std::optional<NoteCell> note = ParseNoteCell(text);
  if (!note) return std::nullopt;
  NoteColumnCell cell;
  cell.Note = *note;
  cell.Key = static_cast<int16_t>(CellPitch(*note));
  return cell;
}

// Letter must be 0 to 6 and Octave a single digit, as neither is checked here.
std::string NoteText(const NoteColumnCell& cell) {
  if (!cell.Sounds()) return std::string(kNoteOffCell);
  return {"CDEFGAB"[cell.Note.Letter], cell.Note.Sharp ? '#' : '-',
          static_cast<char>('0' + cell.Note.Octave)};
}

std::string InstrumentText(int16_t instrument) {
  if (instrument < 0 || instrument > 0xFF) return "..";
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  return {kDigits[static_cast<size_t>(instrument) / 16],
          kDigits[static_cast<size_t>(instrument) % 16]};
}

LevelColumn LevelColumnOf(std::string_view text, int16_t highest) {
  LevelColumn column{TextOf(text), HexPair(text)};
  // Commands can look like hex: with a highest of 0x80, "C6" reads as 198 and is dropped to kNone,
  // which makes IsCommand true.
  if (column.Level > highest) column.Level = kNone;
  return column;
}

EffectCommand EffectOf(std::string_view number, std::string_view amount) {
  return {TextOf(number), TextOf(amount), HexPair(amount)};
}

}  // namespace morvel
