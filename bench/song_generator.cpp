/*
 * Builds a song document as XML text in memory and packs such a text, with a sine sample, into a
 * zip archive. Both document builders append to one Writer in a fixed order: the head opens the
 * root element, the pattern pool follows, and the sequence comes last because it closes the root.
 * Generated songs draw their notes from one seeded number stream, pattern by pattern and track by
 * track, so an added, dropped or moved draw changes the notes that come after it. The demo song
 * uses the same writing functions on fixed rows. Packing is a separate step that takes the
 * finished text as it is.
 */
#include "bench/song_generator.h"

#include <zip.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace morvel::bench {
namespace {

// splitmix64: the same numbers on every platform and standard library, which
// the <random> distributions do not promise.
class Numbers {
 public:
  explicit Numbers(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The state moves by a fixed step and wraps in unsigned arithmetic; the lines after it only
    // mix a copy, so the sequence depends on the seed alone.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// 0 to `bound` - 1.
  int Below(int bound) { return static_cast<int>(Next() % uint64_t(bound)); }
  // Uses up one number whatever the answer. With 25, the results 0 to 24 of 0 to 99 count as true.
  bool Chance(int percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// Two characters each, so that the octave digit lands in third place.
constexpr std::array<std::string_view, 12> kNoteNames = {
    "C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

// 48 gives 48 % 12 = 0 and 48 / 12 = 4, so "C-4". The octave is a single digit, which holds for
// notes 0 to 119; the generated tracks reach 95 ("B-7") at most.
std::string Cell(int midiNote) {
  std::string cell(kNoteNames[static_cast<size_t>(midiNote % 12)]);
  cell += static_cast<char>('0' + midiNote / 12);
  return cell;
}

// Concatenation without `"text" + std::string`, which g++ 12 warns about
// wrongly (-Wrestrict) when optimising.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// Keeps the low byte only: 10 becomes "0A", and 280 (0x118) becomes "18".
std::string Hex2(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// One pattern line of one track as Renoise stores it. An empty cell stands
// for a note column that holds only volume or panning.
struct Row {
  Row() = default;
  Row(int line, std::vector<std::string> cells, int instrument = 0,
      bool effect = false)
      : Line(line),
        Cells(std::move(cells)),
        Instrument(instrument),
        Effect(effect) {}
  int Line = 0;
  // One string per note column: a note name, "OFF" for a note-off, "" for a column without a note,
  // or "-" for an empty column element. No strings at all means the line gets no NoteColumns
  // block.
  std::vector<std::string> Cells;
  int Instrument = 0;
  // Only says that the effect columns are filled; PutRow derives their value from the line number.
  bool Effect = false;
  bool Break = false;  ///< the first effect column breaks to the next entry
};

// Appends indented lines, two spaces per depth. It neither escapes text nor tracks open elements,
// so callers must pass text free of XML special characters and pair their own tags.
class Writer {
 public:
  std::string Text;
  void Put(int depth, std::string_view text) {
    Text.append(static_cast<size_t>(depth) * 2, ' ');
    Text += text;
    Text += '\n';
  }
  void Element(int depth, std::string_view name, std::string_view value) {
    Text.append(static_cast<size_t>(depth) * 2, ' ');
    Text += '<';
    Text += name;
    Text += '>';
    Text += value;
    Text += "</";
    Text += name;
    Text += ">\n";
  }
};

// Order matters here: "-" leaves early with an empty element, while "" goes on and writes the
// column without Note and Instrument. "OFF" gets a Note but no Instrument.
void PutNoteColumn(Writer& out, const std::string& cell, int instrument,
                   int volume) {
  if (cell == "-") {
    out.Put(9, "<NoteColumn/>");
    return;
  }
  out.Put(9, "<NoteColumn>");
  if (!cell.empty()) {
    out.Element(10, "Note", cell);
    if (cell != "OFF") out.Element(10, "Instrument", Hex2(instrument));
  }
  // 0x80 and above are written as "..", like the two columns below; smaller volumes are written in
  // hex.
  out.Element(10, "Volume", volume < 0x80 ? Hex2(volume) : "..");
  out.Element(10, "Panning", "..");
  out.Element(10, "Delay", "..");
  out.Put(9, "</NoteColumn>");
}

// A negative `value` gives empty columns. A break takes the first column whatever the value, and
// the remaining columns still follow `value`.
void PutEffectColumns(Writer& out, int count, int value, bool breaks) {
  out.Put(8, "<EffectColumns>");
  for (int i = 0; i < count; ++i) {
    if (breaks && i == 0) {
      out.Put(9, "<EffectColumn>");
      out.Element(10, "Value", "00");
      out.Element(10, "Number", "ZB");
      out.Put(9, "</EffectColumn>");
      continue;
    }
    if (value < 0) {
      out.Put(9, "<EffectColumn/>");
      continue;
    }
    out.Put(9, "<EffectColumn>");
    out.Element(10, "Value", Hex2(value));
    out.Element(10, "Number", i == 0 ? "0A" : "0U");
    out.Put(9, "</EffectColumn>");
  }
  out.Put(8, "</EffectColumns>");
}

void PutRow(Writer& out, const Row& row, int effectColumns, int volume) {
  out.Put(7, Joined({"<Line index=\"", std::to_string(row.Line), "\">"}));
  if (!row.Cells.empty()) {
    out.Put(8, "<NoteColumns>");
    for (const std::string& cell : row.Cells)
      PutNoteColumn(out, cell, row.Instrument, volume);
    out.Put(8, "</NoteColumns>");
  }
  if (effectColumns > 0)
    PutEffectColumns(out, effectColumns,
                     row.Effect ? (row.Line * 7) & 0xFF : -1, row.Break);
  out.Put(7, "</Line>");
}

// Closes the element PutTrack opened, so `kind` must be the same string in both.
void PutTrackTail(Writer& out, std::string_view kind) {
  out.Element(6, "AliasPatternIndex", "-1");
  out.Element(6, "ColorEnabled", "false");
  out.Element(6, "Color", "0,0,0");
  out.Put(5, Joined({"</", kind, ">"}));
}

void PutTrack(Writer& out, std::string_view kind, const std::vector<Row>& rows,
              int effectColumns, int volume) {
  out.Put(5, Joined({"<", kind, " type=\"", kind, "\">"}));
  // A track without rows still gets its element, which keeps the tracks after it in their places;
  // only the Lines block is dropped.
  if (!rows.empty()) {
    out.Put(6, "<Lines>");
    for (const Row& row : rows) PutRow(out, row, effectColumns, volume);
    out.Put(6, "</Lines>");
  }
  PutTrackTail(out, kind);
}

// Rows of one note track: mostly single notes stepping through a scale,
// chords on strong lines, a few note-offs, empty note columns and lines that
// hold only an effect, as played parts do.
std::vector<Row> NoteTrackRows(Numbers& numbers, const SongShape& shape,
                               int track) {
  // The semitones of a major scale above its root, indexed by `degree`.
  static constexpr std::array<int, 7> kScale = {0, 2, 4, 5, 7, 9, 11};
  std::vector<Row> rows;
  // Tracks 0 to 3 start at 36, 48, 60 and 72 (C-3 to C-6); track 4 is back at 36.
  const int base = 36 + 12 * (track % 4);
  // Carried from note to note, so that the line moves in small steps; lines without a note leave
  // it alone.
  int degree = numbers.Below(7);
  for (int line = 0; line < shape.Lines; ++line) {
    // One roll decides the kind of line: 0 to 3 a note-off, 4 to 7 volume only, 8 to 11 effect
    // only, 12 to 59 notes, 60 and above nothing.
    const int roll = numbers.Below(100);
    if (roll >= 60) continue;  // an empty line is not stored at all
    Row row;
    row.Line = line;
    row.Instrument = track % 8;
    // Drawn before the kinds part ways, so an effect-only line uses up this number too, although
    // it then overrides the result.
    row.Effect = numbers.Chance(25);
    if (roll < 4) {
      row.Cells = {"OFF"};
    } else if (roll < 8) {
      row.Cells = {"", "-"};  // volume only: no note, no event
    } else if (roll < 12) {
      row.Cells.clear();  // effect only
      row.Effect = true;
    } else {
      // Moves by -2 to +2 degrees: adding 5 to a draw of 0 to 4 gives 5 to 9, which modulo 7 is -2
      // to 2 and keeps the sum from going negative. From degree 6 a draw of 4 gives 15 % 7 = 1, in
      // the same octave.
      degree = (degree + numbers.Below(5) + 5) % 7;
      const int root = base + kScale[static_cast<size_t>(degree)];
      row.Cells.push_back(Cell(root));
      // Beyond the lines divisible by 8, which are chords without a draw, 15 in 100 become chords.
      // Swapping the two conditions would use up more numbers and change the song. The further
      // notes stack thirds on the root, an octave up once they pass the seventh degree: on track
      // 0, degree 5 gives 45, 48 and 52, so A-3, C-4 and E-4.
      const bool chord = line % 8 == 0 || numbers.Chance(15);
      for (int c = 1; chord && c < shape.NoteColumns; ++c)
        row.Cells.push_back(
            Cell(base + kScale[static_cast<size_t>((degree + 2 * c) % 7)] +
                 ((degree + 2 * c) >= 7 ? 12 : 0)));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The master and send tracks carry effects only, on every 16th line; the
// master track's the break too, where the shape asks for one.
std::vector<Row> EffectTrackRows(const SongShape& shape, bool master) {
  std::vector<Row> rows;
  // -1 matches no line, so a break at or past the pattern's end, or on a send track, disappears.
  const int breakLine =
      master && shape.BreakLine < shape.Lines ? shape.BreakLine : -1;
  for (int line = 0; line < shape.Lines; ++line) {
    if (line % 16 != 0 && line != breakLine) continue;
    Row row;
    row.Line = line;
    row.Effect = true;
    row.Break = line == breakLine;
    rows.push_back(row);
  }
  return rows;
}

// Leaves the RenoiseSong element open for PutSequence to close. `instruments` must exceed the
// highest instrument number used in the rows.
void PutHead(Writer& out, const SongShape& shape, int instruments) {
  out.Put(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  out.Put(0, "<RenoiseSong doc_version=\"63\">");
  out.Put(1, "<GlobalSongData>");
  out.Element(2, "BeatsPerMin", "128");
  out.Element(2, "LinesPerBeat", "4");
  out.Element(2, "TicksPerLine", "12");
  out.Element(2, "SignatureNumerator", "4");
  out.Element(2, "SignatureDenominator", "4");
  out.Element(2, "Octave", "4");
  out.Element(2, "SongName", "Generated");
  out.Element(2, "Artist", "morvel");
  out.Put(1, "</GlobalSongData>");
  out.Put(1, "<Instruments>");
  for (int i = 0; i < instruments; ++i) {
    out.Put(2, "<Instrument>");
    out.Element(3, "Name", Joined({"Instrument ", std::to_string(i)}));
    out.Put(3, "<GlobalProperties>");
    out.Element(4, "Volume", "1.0");
    out.Element(4, "Transpose", "0");
    out.Put(3, "</GlobalProperties>");
    out.Put(3, "<Samples>");
    out.Put(4, "<Sample>");
    out.Element(5, "Name", "Sine");
    out.Element(5, "Volume", "1.0");
    out.Element(5, "Panning", "0.5");
    out.Element(5, "BaseNote", "48");
    out.Element(5, "LoopMode", "Forward");
    out.Put(4, "</Sample>");
    out.Put(3, "</Samples>");
    // An instrument phrase: note lines outside the pattern pool.
    out.Put(3, "<Phrases>");
    out.Put(4, "<InstrumentPhrase>");
    out.Element(5, "NumberOfLines", "4");
    out.Put(5, "<Lines>");
    // With 0 effect columns, the phrase line holds just its note.
    PutRow(out, Row{0, {"C-4"}, i, false}, 0, 0x80);
    out.Put(5, "</Lines>");
    out.Put(4, "</InstrumentPhrase>");
    out.Put(3, "</Phrases>");
    out.Put(2, "</Instrument>");
  }
  out.Put(1, "</Instruments>");
  out.Put(1, "<Tracks>");
  // Note tracks, then master, then sends: the same order as the tracks inside PutPattern, which
  // carry no names to match them by.
  for (int t = 0; t < shape.Tracks; ++t) {
    out.Put(2, "<SequencerTrack type=\"SequencerTrack\">");
    out.Element(3, "Name", Joined({"Track ", std::to_string(t + 1)}));
    out.Element(3, "NumberOfVisibleNoteColumns",
                std::to_string(shape.NoteColumns));
    out.Put(2, "</SequencerTrack>");
  }
  out.Put(2, "<SequencerMasterTrack type=\"SequencerMasterTrack\">");
  out.Element(3, "Name", "Master");
  out.Put(2, "</SequencerMasterTrack>");
  for (int s = 0; s < shape.SendTracks; ++s) {
    out.Put(2, "<SequencerSendTrack type=\"SequencerSendTrack\">");
    out.Element(3, "Name", Joined({"S0", std::to_string(s + 1)}));
    out.Put(2, "</SequencerSendTrack>");
  }
  out.Put(1, "</Tracks>");
}

// Entries name patterns by their position in the pool, since the patterns carry no number of their
// own. Must be the last call, as it also closes the root element.
void PutSequence(Writer& out, const std::vector<int>& sequence) {
  out.Put(1, "<PatternSequence>");
  out.Put(2, "<SequenceEntries>");
  for (int pattern : sequence) {
    out.Put(3, "<SequenceEntry>");
    out.Element(4, "Pattern", std::to_string(pattern));
    out.Element(4, "IsSectionStart", "false");
    out.Element(4, "SectionName", "Untitled Section");
    out.Put(3, "</SequenceEntry>");
  }
  out.Put(2, "</SequenceEntries>");
  out.Put(1, "</PatternSequence>");
  out.Put(0, "</RenoiseSong>");
}

// A pattern whose note tracks are given; master and sends follow.
void PutPattern(Writer& out, const SongShape& shape,
                const std::vector<std::vector<Row>>& noteTracks) {
  // `noteTracks` should hold shape.Tracks entries, the number the head announces.
  out.Put(3, "<Pattern>");
  out.Element(4, "NumberOfLines", std::to_string(shape.Lines));
  out.Put(4, "<Tracks>");
  for (const std::vector<Row>& rows : noteTracks)
    PutTrack(out, "PatternTrack", rows, shape.EffectColumns, 0x80);
  // Master and sends get one effect column whatever shape.EffectColumns says, so a break is
  // written even when the note tracks have none.
  PutTrack(out, "PatternMasterTrack", EffectTrackRows(shape, true), 1, 0x80);
  for (int s = 0; s < shape.SendTracks; ++s)
    PutTrack(out, "PatternSendTrack", EffectTrackRows(shape, false), 1, 0x80);
  out.Put(4, "</Tracks>");
  out.Put(3, "</Pattern>");
}

// Leaves PatternPool and Patterns open; PutPoolClosing must follow the last pattern.
void PutPoolOpening(Writer& out) {
  out.Put(1, "<PatternPool>");
  out.Element(2, "HighliteStep", "0");
  out.Element(2, "DefaultPatternLength", "64");
  out.Put(2, "<Patterns>");
}

void PutPoolClosing(Writer& out) {
  out.Put(2, "</Patterns>");
  out.Put(1, "</PatternPool>");
}

}  // namespace

std::string GenerateSongDocument(const SongShape& shape) {
  // Sizes have no upper limit here, and BreakLine needs no check because EffectTrackRows ignores
  // values outside the pattern.
  if (shape.Patterns < 1 || shape.Tracks < 1 || shape.Lines < 1 ||
      shape.NoteColumns < 1 || shape.EffectColumns < 0 ||
      shape.SendTracks < 0 || shape.RepeatedEntries < 0)
    throw std::invalid_argument(
        "a song needs at least one pattern, track, "
        "line and note column");
  // One stream for the whole song, so patterns differ from each other; restarting it per pattern
  // would repeat the same notes.
  Numbers numbers(shape.Seed);
  Writer out;
  // About 2.2 KB per track and pattern line block of 128 lines in 16 tracks.
  out.Text.reserve(static_cast<size_t>(shape.Patterns) * shape.Tracks *
                       shape.Lines * 170 +
                   (1 << 16));
  // Eight instruments, because NoteTrackRows picks track % 8.
  PutHead(out, shape, 8);
  PutPoolOpening(out);
  for (int p = 0; p < shape.Patterns; ++p) {
    std::vector<std::vector<Row>> tracks;
    for (int t = 0; t < shape.Tracks; ++t)
      tracks.push_back(NoteTrackRows(numbers, shape, t));
    PutPattern(out, shape, tracks);
  }
  PutPoolClosing(out);
  std::vector<int> sequence;
  for (int p = 0; p < shape.Patterns; ++p) sequence.push_back(p);
  // Replays run through the pool from its start and wrap: 10 patterns with 12 repeats add 0 to 9,
  // then 0 and 1.
  for (int r = 0; r < shape.RepeatedEntries; ++r)
    sequence.push_back(r % shape.Patterns);
  PutSequence(out, sequence);
  // A member is not moved on return by itself; without std::move the whole text would be copied.
  return std::move(out.Text);
}

std::string DemoSongDocument() {
  SongShape shape;
  shape.Tracks = 3;
  shape.SendTracks = 1;
  shape.Lines = 32;
  shape.NoteColumns = 3;
  shape.EffectColumns = 1;
  // Melody, chords and bass of two patterns: I-vi-IV-V, then a cadence.
  const std::vector<std::vector<Row>> verse = {
      {{0, {"E-5"}},
       {4, {"G-5"}},
       {8, {"A-5"}},
       {12, {"G-5"}},
       {16, {"F-5"}},
       {20, {"E-5"}},
       {24, {"D-5"}},
       {28, {"OFF"}}},
      {{0, {"C-4", "E-4", "G-4"}},
       {8, {"A-3", "C-4", "E-4"}},
       {16, {"F-3", "A-3", "C-4"}},
       {24, {"G-3", "B-3", "D-4"}}},
      {{0, {"C-3"}, 0, true}, {8, {"A-2"}}, {16, {"F-2"}}, {24, {"G-2"}}}};
  const std::vector<std::vector<Row>> cadence = {
      {{0, {"C-5"}}, {6, {"D-5"}}, {8, {"E-5"}}, {16, {"D-5"}}, {24, {"C-5"}}},
      {{0, {"F-3", "A-3", "C-4"}},
       {8, {"G-3", "B-3", "D-4"}},
       {16, {"G-3", "B-3", "F-4"}},
       {24, {"C-4", "E-4", "G-4"}}},
      {{0, {"F-2"}},
       {8, {"G-2"}},
       {16, {"G-2"}},
       {24, {"C-3"}, 0, true},
       {30, {"OFF"}}}};
  Writer out;
  // One instrument is enough, as the rows all use number 0.
  PutHead(out, shape, 1);
  PutPoolOpening(out);
  PutPattern(out, shape, verse);
  PutPattern(out, shape, cadence);
  PutPoolClosing(out);
  PutSequence(out, {0, 1, 0, 1});
  return std::move(out.Text);
}

namespace {

// A short sine tone as a 16-bit mono WAV file, the sample of the instruments.
std::string SineSample() {
  // A twentieth of a second at 44100 Hz, which holds exactly 22 periods of the 440 Hz tone, so the
  // end meets the start.
  constexpr int kFrames = 2205;
  std::string wav = "RIFF";
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
  const auto put32 = [&wav](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  const auto put16 = [&wav](uint16_t v) {
    wav += static_cast<char>(v & 0xFF);
    wav += static_cast<char>(v >> 8);
  };
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header plus 4410 of data, less 8,
  // is 4446.
  put32(36 + kFrames * 2);
  wav += "WAVEfmt ";
  // Length of the format block, the six values that follow: PCM, one channel, the sample rate,
  // bytes per second (44100 * 2), bytes per frame and bits per sample.
  put32(16);
  put16(1);
  put16(1);
  put32(44100);
  put32(88200);
  put16(2);
  put16(16);
  wav += "data";
  put32(kFrames * 2);
  for (int i = 0; i < kFrames; ++i)
    put16(static_cast<uint16_t>(static_cast<int16_t>(
        8000 * std::sin(2 * 3.14159265358979 * 440 * i / 44100.0))));
  return wav;
}

// Does not copy `data`: the final 0 tells libzip that the buffer stays the caller's, so it must
// live until the archive is closed or discarded. On failure it throws and leaves the archive to
// the caller.
void AddEntry(zip_t* archive, const std::string& name, const std::string& data,
              bool deflate) {
  zip_source_t* source =
      zip_source_buffer(archive, data.data(), data.size(), 0);
  if (source == nullptr)
    throw std::runtime_error(zip_error_strerror(zip_get_error(archive)));
  const zip_int64_t index =
      zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  // The archive takes over the source only when the add succeeds; after a failure it must be freed
  // here, and after a success it must not be.
  if (index < 0) {
    zip_source_free(source);
    throw std::runtime_error(zip_error_strerror(zip_get_error(archive)));
  }
  const auto slot = static_cast<zip_uint64_t>(index);
  zip_set_file_compression(archive, slot,
                           deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  zip_file_set_mtime(archive, slot, 1704067200, 0);  // 2024-01-01, for repeats
}

}  // namespace

void WriteSongArchive(const std::filesystem::path& path,
                      const std::string& document) {
  int error = 0;
  // Truncating drops the entries of an existing file, so the archive holds just the two added
  // below. libzip writes the file in zip_close, not here.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    throw std::runtime_error(Joined({"cannot create ", path.string()}));
  const std::string sample = SineSample();
  try {
    AddEntry(archive, "Song.xml", document, true);
    AddEntry(archive, "SampleData/Instrument00 (Sine)/Sample00 (Sine).wav",
             sample, false);
  } catch (...) {
    // Frees the archive without writing it, then passes the error on.
    zip_discard(archive);
    throw;
  }
  // The sources point into `document` and `sample`: close before they go.
  if (zip_close(archive) != 0) {
    // Copied first, because the message belongs to the archive. A failed zip_close leaves the
    // archive open, so it still has to be discarded.
    const std::string reason = zip_error_strerror(zip_get_error(archive));
    zip_discard(archive);
    throw std::runtime_error(
        Joined({"cannot write ", path.string(), ": ", reason}));
  }
}

}  // namespace morvel::bench
