#include "music/drum_kit.h"

#include <algorithm>
#include <stdexcept>

#include "music/note_values.h"

namespace morvel::music {
namespace {

// Keys as LilyPond's drum pitch table plays them; staff places as
// notation programs set a drum kit; titles as General MIDI Level 1's
// percussion key map names the keys.
constexpr DrumPiece kKit[] = {
    {"bd", 36, 'F', 4, false, "Bass Drum 1"},
    {"sn", 38, 'C', 5, false, "Acoustic Snare"},
    {"hhc", 42, 'G', 5, true, "Closed Hi-Hat"},
    {"hho", 46, 'G', 5, true, "Open Hi-Hat"},
    {"cymc", 49, 'A', 5, true, "Crash Cymbal 1"},
    {"cymr", 51, 'F', 5, true, "Ride Cymbal 1"},
    {"cymch", 52, 'A', 5, true, "Chinese Cymbal"},
    {"cyms", 55, 'B', 5, true, "Splash Cymbal"},
    {"hc", 39, 'D', 5, true, "Hand Clap"},
    {"ss", 37, 'C', 5, true, "Side Stick"},
    {"toml", 45, 'A', 4, false, "Low Tom"},
    {"tomh", 50, 'E', 5, false, "High Tom"},
    {"tommh", 48, 'D', 5, false, "Hi-Mid Tom"},
    {"mar", 70, 'B', 4, true, "Maracas"},
    {"tamb", 54, 'B', 4, true, "Tambourine"},
    {"cb", 56, 'E', 5, true, "Cowbell"},
    {"cgh", 63, 'E', 5, false, "Open Hi Conga"},
    {"cgl", 64, 'C', 5, false, "Low Conga"},
    {"boh", 60, 'D', 5, false, "Hi Bongo"},
    {"bol", 61, 'B', 4, false, "Low Bongo"},
    {"wbh", 76, 'G', 5, true, "Hi Wood Block"},
    {"wbl", 77, 'F', 5, true, "Low Wood Block"},
    {"cab", 69, 'A', 4, true, "Cabasa"},
    {"guis", 73, 'G', 4, true, "Short Guiro"},
    {"cl", 75, 'E', 4, true, "Claves"},
    {"tri", 81, 'A', 5, true, "Open Triangle"},
    {"timh", 65, 'E', 5, false, "High Timbale"},
    {"timl", 66, 'C', 5, false, "Low Timbale"},
    {"agh", 67, 'F', 5, true, "High Agogo"},
    {"agl", 68, 'D', 5, true, "Low Agogo"},
    {"cuim", 78, 'G', 4, true, "Mute Cuica"},
    {"cuio", 79, 'A', 4, true, "Open Cuica"},
    {"vibs", 58, 'E', 4, true, "Vibraslap"},
    {"whs", 71, 'B', 5, true, "Short Whistle"},
    // The foot's hi-hat stands below the staff, as drum parts set it.
    {"hhp", 44, 'D', 4, true, "Pedal Hi-Hat"},
    {"tomfl", 41, 'G', 4, false, "Low Floor Tom"},
    // Sounds without a piece: places a small kit leaves free first, keys
    // below General MIDI Level 1's percussion map (Level 2's clicks and
    // sticks), so that no such sound plays as a woodblock or a bongo.
    {"perca", 31, 'B', 4, false, "Percussion 1", true},
    {"percb", 32, 'E', 4, false, "Percussion 2", true},
    {"percc", 33, 'B', 5, false, "Percussion 3", true},
    {"percd", 34, 'C', 6, false, "Percussion 4", true},
    {"perce", 27, 'A', 4, false, "Percussion 5", true},
    {"percf", 28, 'D', 5, false, "Percussion 6", true},
    {"percg", 29, 'E', 5, false, "Percussion 7", true},
    {"perch", 30, 'G', 4, false, "Percussion 8", true},
};

}  // namespace

const DrumPiece* FindDrum(std::string_view name) {
  for (const DrumPiece& piece : kKit)
    if (piece.Name == name) return &piece;
  return nullptr;
}

const DrumPiece& DrumNamed(std::string_view name) {
  if (const DrumPiece* piece = FindDrum(name)) return *piece;
  throw std::invalid_argument("\"" + std::string(name) +
                              "\" is no drum piece of the kit");
}

const DrumPiece& DefaultDrum() { return kKit[0]; }

std::string PieceTitle(const Part& part, const DrumPiece& piece) {
  const auto title = part.DrumTitles.find(std::string(piece.Name));
  return title != part.DrumTitles.end() ? title->second
                                        : std::string(piece.Title);
}

std::vector<const DrumPiece*> LegendOrder(const Part& part) {
  std::vector<const DrumPiece*> pieces = part.Drums;
  const auto height = [](const DrumPiece* piece) {
    return piece->DisplayOctave * 7 +
           static_cast<int>(
               std::string_view("CDEFGAB").find(piece->DisplayStep));
  };
  std::stable_sort(pieces.begin(), pieces.end(),
                   [&](const DrumPiece* a, const DrumPiece* b) {
                     return height(a) > height(b);
                   });
  return pieces;
}

const std::vector<const DrumPiece*>& KitPieces() {
  static const std::vector<const DrumPiece*> kPieces = [] {
    std::vector<const DrumPiece*> pieces;
    for (const DrumPiece& piece : kKit) pieces.push_back(&piece);
    return pieces;
  }();
  return kPieces;
}

const std::vector<const DrumPiece*>& UnknownDrums() {
  static const std::vector<const DrumPiece*> kUnknown = [] {
    std::vector<const DrumPiece*> unknown;
    for (const DrumPiece& piece : kKit)
      if (piece.Unknown) unknown.push_back(&piece);
    return unknown;
  }();
  return kUnknown;
}

bool PlayedByFoot(const DrumPiece& piece) {
  return piece.Name == "bd" || piece.Name == "hhp";
}

std::map<std::string, const DrumPiece*> PiecesOfInstruments(
    const std::map<std::string, std::string>& drumNames) {
  std::map<std::string, const DrumPiece*> pieces;
  for (const auto& [instrument, name] : drumNames)
    pieces[instrument] = &DrumNamed(name);
  return pieces;
}

const DrumPiece* DrumOfKey(int key) {
  // General MIDI keys written as a piece that sounds like them. The pedal
  // hi-hat and the low floor tom have pieces for the names that ask for
  // them; a key alone stays on the closed hat and the low tom, so that a
  // drum machine's hits keep to the hands' voice and the toms' places.
  static constexpr std::pair<int, std::string_view> kAlike[] = {
      {35, "bd"},    {40, "sn"},   {41, "toml"}, {43, "toml"}, {44, "hhc"},
      {47, "tommh"}, {53, "cymr"}, {57, "cymc"}, {59, "cymr"},
  };
  for (const auto& [alike, name] : kAlike)
    if (alike == key) return FindDrum(name);
  for (const DrumPiece& piece : kKit)
    if (piece.Key == key && !piece.Unknown) return &piece;
  return nullptr;
}

std::string KitPitchName(std::string_view instrument, int pitch) {
  return std::string(instrument) + ":" + std::to_string(pitch);
}

const DrumPiece& StruckDrum(
    const std::map<std::string, const DrumPiece*>& drumOfInstrument,
    const NoteColumnCell& cell) {
  const std::string instrument = InstrumentText(cell.Instrument);
  auto found = drumOfInstrument.find(KitPitchName(instrument, cell.Key));
  if (found == drumOfInstrument.end())
    found = drumOfInstrument.find(instrument);
  return found != drumOfInstrument.end() && found->second != nullptr
             ? *found->second
             : DefaultDrum();
}

namespace {

// The lines of a beat of 1/`beatType`; lines longer than a beat make every
// line a beat of its own.
int64_t BeatLines(int32_t lineValue, int32_t beatType) {
  return std::max<int64_t>(1, lineValue / std::max(1, beatType));
}

}  // namespace

int64_t HitLines(int64_t position, int64_t lines, int32_t lineValue,
                 int32_t beatType) {
  const int64_t beat = BeatLines(lineValue, beatType);
  return std::min(lines, beat - position % beat);
}

int64_t HitValueLines(int64_t position, int64_t lines, int32_t lineValue,
                      const TimeSignature& time, bool dotted, bool beatRhythm) {
  if (lines < 1) return lines;
  const int64_t beat = BeatLines(lineValue, time.BeatType);
  // Within one beat the spelling is that of the bar's first beat.
  const std::vector<NoteValue> values =
      GridValues(time, lineValue, dotted, beatRhythm,
                 static_cast<int32_t>(position % beat),
                 static_cast<int32_t>(lines), false);
  if (values.size() < 2) return lines;
  const Fraction first = ValueLength(values.front());
  return first.Numerator * lineValue / first.Denominator;
}

}  // namespace morvel::music
