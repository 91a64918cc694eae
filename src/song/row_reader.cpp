#include "song/row_reader.h"

#include <algorithm>
#include <cstring>

#include "core/song_document_error.h"
#include "core/text.h"

namespace morvel {
namespace {

// The length of the line at `from` up to its first CR or LF, within its
// first `size` bytes; npos when neither comes within them. memchr runs many
// bytes a step; every note cell reads a few lines.
size_t LineLength(const char* from, size_t size) {
  const void* newline = std::memchr(from, '\n', size);
  const size_t upTo =
      newline != nullptr
          ? static_cast<size_t>(static_cast<const char*>(newline) - from)
          : size;
  if (const void* ret = std::memchr(from, '\r', upTo); ret != nullptr)
    return static_cast<size_t>(static_cast<const char*>(ret) - from);
  return newline != nullptr ? upTo : std::string_view::npos;
}

// The line that follows `line`, a view into `bytes`; empty at the end.
std::string_view NextLine(std::string_view bytes, std::string_view line) {
  const size_t start = NextLineStart(
      bytes, static_cast<size_t>(line.data() - bytes.data()) + line.size());
  if (start >= bytes.size()) return {};
  const char* from = bytes.data() + start;
  const size_t rest = bytes.size() - start;
  // Looked for near first: in a document whose lines end in CR alone, the
  // next LF may be far off or nowhere, and searching for it every line
  // made such a song's time grow with the square of its size.
  constexpr size_t kNear = 256;
  size_t length = LineLength(from, std::min(rest, kNear));
  if (length == std::string_view::npos) length = LineLength(from, rest);
  if (length == std::string_view::npos) length = rest;
  return bytes.substr(start, length);
}

// The two characters of "<" tag ">" XX "</" tag ">" at the start of
// `line`, blanks after it aside; empty when the line is not that field.
std::string_view FieldValue(std::string_view line, std::string_view tag) {
  const std::string_view field = Trim(line);
  if (field.size() == 2 * tag.size() + 7 &&
      field.substr(1, tag.size()) == tag && field[tag.size() + 1] == '>' &&
      field.substr(tag.size() + 4, 2) == "</" &&
      field.substr(tag.size() + 6, tag.size()) == tag && field.back() == '>')
    return field.substr(tag.size() + 2, 2);
  return {};
}

// The instrument on the line after a note line
// ("<Instrument>0A</Instrument>"); empty when that line is none.
std::string_view InstrumentField(std::string_view next) {
  constexpr std::string_view kOpen = "<Instrument>";
  next = Trim(next);
  if (next.size() != kOpen.size() + 2 + kOpen.size() + 1 ||
      next.substr(0, kOpen.size()) != kOpen)
    return {};
  return next.substr(kOpen.size(), 2);
}

bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Lines after a note line that its column's fields may stand on.
constexpr int kFieldLines = 6;

// Fills the fields of `cell` from the lines after its note line, in one
// pass that ends where the column closes: the instrument on the next line,
// the volume within two, the delay within four, the rest anywhere before
// the close. Every cell is read this way, so a line is told apart by its
// first characters, and where it starts with the note line's own indent,
// that is not scanned.
void ReadFields(std::string_view bytes, std::string_view line,
                NoteColumnCell& cell) {
  size_t indent = 0;
  while (indent < line.size() && IsBlankByte(line[indent])) ++indent;
  const std::string_view blanks = line.substr(0, indent);
  std::string_view number, amount;
  for (int after = 1; after <= kFieldLines; ++after) {
    line = NextLine(bytes, line);
    if (after == 1) {
      const std::string_view instrument = InstrumentField(line);
      cell.Instrument = HexPair(instrument);
    }
    size_t first = line.starts_with(blanks) ? indent : 0;
    while (first < line.size() && IsBlankByte(line[first])) ++first;
    if (first == line.size()) break;
    if (first + 1 == line.size() || line[first] != '<') continue;
    const std::string_view field = line.substr(first);
    switch (field[1]) {
      case '/':
        after = kFieldLines;
        break;
      case 'V':
        if (after <= 2)
          cell.Volume = LevelColumnOf(FieldValue(field, "Volume"), 0x80);
        break;
      case 'P':
        cell.Panning = LevelColumnOf(FieldValue(field, "Panning"), 0x80);
        break;
      case 'D':
        if (after <= 4) {
          const int16_t delay = HexPair(FieldValue(field, "Delay"));
          cell.Delay = static_cast<uint8_t>(delay == kNone ? 0 : delay);
        }
        break;
      case 'E':
        if (field.starts_with("<EffectNumber>"))
          number = FieldValue(field, "EffectNumber");
        else
          amount = FieldValue(field, "EffectValue");
        break;
      default:
        break;
    }
  }
  if (!number.empty() || !amount.empty())
    cell.Effect = EffectOf(number, amount);
}

// The two characters between "<" tag ">" and "</" tag ">" in `block`;
// empty when they are not there.
std::string_view TagValue(std::string_view block, std::string_view open,
                          std::string_view close) {
  const size_t at = block.find(open);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = block.substr(at + open.size());
  return rest.size() >= 2 + close.size() &&
                 rest.substr(2, close.size()) == close
             ? rest.substr(0, 2)
             : std::string_view();
}

// The effect columns of a line, from the bytes after its note columns:
// one for each "<EffectColumn>", blank for "<EffectColumn/>".
void ReadEffectColumns(std::string_view bytes,
                       std::vector<EffectCommand>& effects) {
  constexpr std::string_view kOpen = "<EffectColumn";
  constexpr std::string_view kClose = "</EffectColumn>";
  for (size_t at = bytes.find(kOpen); at != std::string_view::npos;
       at = bytes.find(kOpen, at + kOpen.size())) {
    const size_t after = at + kOpen.size();
    if (after >= bytes.size()) break;
    if (bytes[after] == '/') {
      effects.emplace_back();
      continue;
    }
    if (bytes[after] != '>') continue;  // "<EffectColumns>"
    const std::string_view block =
        bytes.substr(after, bytes.find(kClose, after) - after);
    effects.push_back(EffectOf(TagValue(block, "<Number>", "</Number>"),
                               TagValue(block, "<Value>", "</Value>")));
  }
}

// The note columns Renoise opens in `bytes` ("<NoteColumn>", or
// "<NoteColumn/>" for an empty one).
int32_t NoteColumnsOpened(std::string_view bytes) {
  constexpr std::string_view kOpen = "<NoteColumn";
  int32_t count = 0;
  for (size_t at = bytes.find(kOpen); at != std::string_view::npos;
       at = bytes.find(kOpen, at + kOpen.size())) {
    const size_t after = at + kOpen.size();
    if (after < bytes.size() && (bytes[after] == '>' || bytes[after] == '/'))
      ++count;
  }
  return count;
}

// Where the bytes of `row` start: after its "<Line index" line.
size_t RowStart(const SongLines& lines, const TrackRow& row) {
  if (row.FirstMarked == 0) return 0;
  const std::string_view start =
      lines.Text(lines.Marked()[row.FirstMarked - 1]);
  return static_cast<size_t>(start.data() - lines.Bytes().data()) +
         start.size();
}

// Hands each cell of `row` that is neither empty nor in a column `off`
// marks to `take`, with its note line, the cell's three characters, its
// note and its note column (counted only when `counted`: the columns opened in
// the row up to its note line, less one); returns where the last note line
// ends. Anything but a note or a note-off is refused here, where the
// document line is known.
template <typename Take>
size_t ForEachCell(const SongLines& lines, const TrackRow& row, bool counted,
                   const std::vector<bool>* off, Take&& take) {
  const std::vector<MarkedLine>& marked = lines.Marked();
  const std::string_view bytes = lines.Bytes();
  size_t scanned = RowStart(lines, row);  // bytes counted for columns
  int32_t column = -1;
  counted = counted || off != nullptr;
  for (size_t p = row.FirstMarked; p < row.EndMarked; ++p) {
    if ((marked[p].Marks & kNoteMark) == 0) continue;
    const std::string_view text = lines.Text(marked[p]);
    const auto at = static_cast<size_t>(text.data() - bytes.data());
    if (counted) {
      column += NoteColumnsOpened(bytes.substr(scanned, at - scanned));
      scanned = at;
    }
    const std::string_view cell = MiddlePart(Trim(text), 7, 3);
    if (cell == kEmptyCell) continue;
    if (off != nullptr && column >= 0 &&
        static_cast<size_t>(column) < off->size() &&
        (*off)[static_cast<size_t>(column)])
      continue;
    const std::optional<NoteColumnCell> parsed = CellOfText(cell);
    if (!parsed)
      throw SongDocumentError(marked[p].Line,
                              QuoteForError(cell) +
                                  " is not a note cell (a letter C to B, "
                                  "\"-\" or \"#\", an octave digit 0 to 9)");
    take(text, cell, *parsed, column);
    scanned = std::max(scanned, at + text.size());
  }
  return scanned;
}

}  // namespace

void ReadRowText(const SongLines& lines, const TrackRow& row, std::string& text,
                 const std::vector<bool>* off) {
  text.clear();
  ForEachCell(lines, row, false, off,
              [&text](std::string_view, std::string_view cell,
                      const NoteColumnCell&, int32_t) { text += cell; });
}

void ReadRowCells(const SongLines& lines, const TrackRow& row, RowCells& into,
                  const std::vector<bool>* off) {
  into.Cells.clear();
  into.Effects.clear();
  const std::string_view bytes = lines.Bytes();
  const size_t end = ForEachCell(
      lines, row, true, off,
      [&](std::string_view line, std::string_view, NoteColumnCell cell,
          int32_t column) {
        cell.Column = static_cast<uint8_t>(std::clamp(column, 0, 127));
        ReadFields(bytes, line, cell);
        into.Cells.push_back(cell);
      });
  const size_t close = lines.Marked()[row.EndMarked].Start;
  // Renoise writes a line's effect columns last: a row without them ends
  // its note columns, and no search of its bytes is needed.
  const std::string_view rest =
      close > end ? Trim(bytes.substr(end, close - end)) : std::string_view();
  if (rest.ends_with("</EffectColumns>")) ReadEffectColumns(rest, into.Effects);
}

}  // namespace morvel
