#include "music/drum_kit.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "music/note_values.h"

namespace morvel::music {
namespace {

// In the order of KitPiece. Keys as LilyPond's drum pitch table plays them;
// staff places as notation programs set a drum kit; titles as General MIDI
// Level 1's percussion key map names the keys.
constexpr DrumPiece kKit[] = {
    {KitPiece::BassDrum, 36, 'F', 4, false, "Bass Drum 1"},
    {KitPiece::Snare, 38, 'C', 5, false, "Acoustic Snare"},
    {KitPiece::ClosedHiHat, 42, 'G', 5, true, "Closed Hi-Hat"},
    {KitPiece::OpenHiHat, 46, 'G', 5, true, "Open Hi-Hat"},
    {KitPiece::CrashCymbal, 49, 'A', 5, true, "Crash Cymbal 1"},
    {KitPiece::RideCymbal, 51, 'F', 5, true, "Ride Cymbal 1"},
    {KitPiece::ChineseCymbal, 52, 'A', 5, true, "Chinese Cymbal"},
    {KitPiece::SplashCymbal, 55, 'B', 5, true, "Splash Cymbal"},
    {KitPiece::HandClap, 39, 'D', 5, true, "Hand Clap"},
    {KitPiece::SideStick, 37, 'C', 5, true, "Side Stick"},
    {KitPiece::LowTom, 45, 'A', 4, false, "Low Tom"},
    {KitPiece::HighTom, 50, 'E', 5, false, "High Tom"},
    {KitPiece::HiMidTom, 48, 'D', 5, false, "Hi-Mid Tom"},
    {KitPiece::Maracas, 70, 'B', 4, true, "Maracas"},
    {KitPiece::Tambourine, 54, 'B', 4, true, "Tambourine"},
    {KitPiece::Cowbell, 56, 'E', 5, true, "Cowbell"},
    {KitPiece::HighConga, 63, 'E', 5, false, "Open Hi Conga"},
    {KitPiece::LowConga, 64, 'C', 5, false, "Low Conga"},
    {KitPiece::HighBongo, 60, 'D', 5, false, "Hi Bongo"},
    {KitPiece::LowBongo, 61, 'B', 4, false, "Low Bongo"},
    {KitPiece::HighWoodBlock, 76, 'G', 5, true, "Hi Wood Block"},
    {KitPiece::LowWoodBlock, 77, 'F', 5, true, "Low Wood Block"},
    {KitPiece::Cabasa, 69, 'A', 4, true, "Cabasa"},
    {KitPiece::ShortGuiro, 73, 'G', 4, true, "Short Guiro"},
    {KitPiece::Claves, 75, 'E', 4, true, "Claves"},
    {KitPiece::OpenTriangle, 81, 'A', 5, true, "Open Triangle"},
    {KitPiece::HighTimbale, 65, 'E', 5, false, "High Timbale"},
    {KitPiece::LowTimbale, 66, 'C', 5, false, "Low Timbale"},
    {KitPiece::HighAgogo, 67, 'F', 5, true, "High Agogo"},
    {KitPiece::LowAgogo, 68, 'D', 5, true, "Low Agogo"},
    {KitPiece::MuteCuica, 78, 'G', 4, true, "Mute Cuica"},
    {KitPiece::OpenCuica, 79, 'A', 4, true, "Open Cuica"},
    {KitPiece::Vibraslap, 58, 'E', 4, true, "Vibraslap"},
    {KitPiece::ShortWhistle, 71, 'B', 5, true, "Short Whistle"},
    // The foot's hi-hat stands below the staff, as drum parts set it.
    {KitPiece::PedalHiHat, 44, 'D', 4, true, "Pedal Hi-Hat"},
    {KitPiece::LowFloorTom, 41, 'G', 4, false, "Low Floor Tom"},
    // Sounds without a piece: places a small kit leaves free first, keys
    // below General MIDI Level 1's percussion map (Level 2's clicks and
    // sticks), so that no such sound plays as a woodblock or a bongo.
    {KitPiece::Percussion1, 31, 'B', 4, false, "Percussion 1", true},
    {KitPiece::Percussion2, 32, 'E', 4, false, "Percussion 2", true},
    {KitPiece::Percussion3, 33, 'B', 5, false, "Percussion 3", true},
    {KitPiece::Percussion4, 34, 'C', 6, false, "Percussion 4", true},
    {KitPiece::Percussion5, 27, 'A', 4, false, "Percussion 5", true},
    {KitPiece::Percussion6, 28, 'D', 5, false, "Percussion 6", true},
    {KitPiece::Percussion7, 29, 'E', 5, false, "Percussion 7", true},
    {KitPiece::Percussion8, 30, 'G', 4, false, "Percussion 8", true},
};

constexpr bool InPieceOrder() {
  for (size_t at = 0; at < std::size(kKit); ++at)
    if (kKit[at].Piece != static_cast<KitPiece>(at)) return false;
  return true;
}
static_assert(InPieceOrder(), "the kit's entries stand in KitPiece's order");

}  // namespace

const DrumPiece& DrumOf(KitPiece piece) {
  return kKit[static_cast<size_t>(piece)];
}

namespace {

// A name as KitPieceNamed compares it: lower case, letters and digits.
std::string Folded(std::string_view name) {
  std::string folded;
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)) != 0)
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

std::optional<KitPiece> KitPieceNamed(std::string_view name) {
  const std::string sought = Folded(name);
  if (sought.empty()) return std::nullopt;
  static constexpr std::pair<std::string_view, KitPiece> kWords[] = {
      {"kick", KitPiece::BassDrum},        {"snare", KitPiece::Snare},
      {"hihat", KitPiece::ClosedHiHat},    {"crash", KitPiece::CrashCymbal},
      {"ride", KitPiece::RideCymbal},      {"clap", KitPiece::HandClap},
      {"pedalhihat", KitPiece::PedalHiHat}};
  for (const auto& [word, piece] : kWords)
    if (sought == word) return piece;
  for (const DrumPiece& piece : kKit) {
    std::string title = Folded(piece.Title);
    if (title == sought) return piece.Piece;
    // "Bass Drum 1" is the bass drum.
    if (!piece.Unknown && piece.Title.ends_with(" 1") &&
        title.substr(0, title.size() - 1) == sought)
      return piece.Piece;
  }
  return std::nullopt;
}

// This relies on the kick being the first row of the table; reordering the rows would change the
// fallback.
const DrumPiece& DefaultDrum() { return kKit[0]; }

std::string PieceTitle(const Part& part, const DrumPiece& piece) {
  const auto title = part.DrumTitles.find(&piece);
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
  return piece.Piece == KitPiece::BassDrum ||
         piece.Piece == KitPiece::PedalHiHat;
}

std::map<std::string, const DrumPiece*> PiecesOfInstruments(
    const std::map<std::string, KitPiece>& pieces) {
  std::map<std::string, const DrumPiece*> entries;
  for (const auto& [instrument, piece] : pieces)
    entries[instrument] = &DrumOf(piece);
  return entries;
}

const DrumPiece* DrumOfKey(int key) {
  // General MIDI keys written as a piece that sounds like them. The pedal
  // hi-hat and the low floor tom have pieces for the names that ask for
  // them; a key alone stays on the closed hat and the low tom, so that a
  // drum machine's hits keep to the hands' voice and the toms' places.
  static constexpr std::pair<int, KitPiece> kAlike[] = {
      {35, KitPiece::BassDrum},    {40, KitPiece::Snare},
      {41, KitPiece::LowTom},      {43, KitPiece::LowTom},
      {44, KitPiece::ClosedHiHat}, {47, KitPiece::HiMidTom},
      {53, KitPiece::RideCymbal},  {57, KitPiece::CrashCymbal},
      {59, KitPiece::RideCymbal},
  };
  for (const auto& [alike, piece] : kAlike)
    if (alike == key) return &DrumOf(piece);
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
