#include "song/note_effects.h"

#include <string_view>

namespace morvel {
namespace {

struct CodeRow {
  std::string_view Code;
  EffectKind Kind;
};

// Effect commands from document version 31 on (Renoise 2.7 and later), as
// its manual names them; xx is the amount, x and y its two digits:
constexpr CodeRow kLetterCodes[] = {
    {"0A", EffectKind::Arpeggio},         // 0Axy arpeggio: note, +x, +y
    {"0U", EffectKind::PitchSlideUp},     // 0Uxx up xx/16 semitone a line
    {"0D", EffectKind::PitchSlideDown},   // 0Dxx down xx/16 semitone a line
    {"0G", EffectKind::Glide},            // 0Gxx glide to the note, speed xx
    {"0I", EffectKind::VolumeSlideUp},    // 0Ixx fade in
    {"0O", EffectKind::VolumeSlideDown},  // 0Oxx fade out
    {"0C", EffectKind::Cut},              // 0Cxy volume to x after y ticks
    {"0M", EffectKind::Volume},           // 0Mxx set the note's volume
    {"0S", EffectKind::SampleOffset},     // 0Sxx start at xx/256 of it
    {"0B", EffectKind::Backwards},        // 0B00 backwards, 0B01 forwards
    {"0R", EffectKind::Retrigger},        // 0Rxy every y ticks, volume x
    {"0V", EffectKind::Vibrato},          // 0Vxy speed x, depth y
    {"0T", EffectKind::Tremolo},          // 0Txy speed x, depth y
    {"0N", EffectKind::Panning},          // 0Nxy auto pan
    {"0P", EffectKind::Panning},          // 0Pxx track panning
    {"0L", EffectKind::Volume},           // 0Lxx track volume
    {"0Q", EffectKind::Other},            // 0Qxx delay xx ticks
    {"0Y", EffectKind::Other},            // 0Yxx maybe trigger
    {"0E", EffectKind::Other},            // 0Exx envelope position
    {"0W", EffectKind::Other},            // 0Wxx surround width
    {"0J", EffectKind::Other},            // 0Jxx output routing
    {"0X", EffectKind::Other},            // 0X00 stop all notes
    {"0Z", EffectKind::Other},            // 0Zxx trigger a phrase
};

// Before version 31 (Renoise 2.6 and earlier): two hex digits.
constexpr CodeRow kNumberCodes[] = {
    {"00", EffectKind::Arpeggio},         // 00xy arpeggio: note, +x, +y
    {"01", EffectKind::PitchSlideUp},     // 01xx pitch slide up
    {"02", EffectKind::PitchSlideDown},   // 02xx pitch slide down
    {"03", EffectKind::Volume},           // 03xx set volume
    {"04", EffectKind::Cut},              // 04xy volume slicer: x after y ticks
    {"05", EffectKind::Glide},            // 05xx glide to note
    {"06", EffectKind::VolumeSlideUp},    // 06xx volume slide up
    {"07", EffectKind::VolumeSlideDown},  // 07xx volume slide down
    {"08", EffectKind::Panning},          // 08xx set panning
    {"09", EffectKind::SampleOffset},     // 09xx sample offset
    {"0A", EffectKind::Other},            // 0Axx surround width
    {"0B", EffectKind::Backwards},        // 0B00 backwards, 0B01 forwards
    {"0C", EffectKind::Volume},           // 0Cxx track volume
    {"0D", EffectKind::Other},            // 0Dxx delay xx ticks
    {"0E", EffectKind::Retrigger},        // 0Exy retrigger every y ticks
    {"0F", EffectKind::Vibrato},          // 0Fxy vibrato speed x, depth y
};

// A volume or panning column's command from version 31 on: a letter and a
// digit x (ticks or speed).
std::optional<EffectKind> LetterColumnKind(char letter, bool panning) {
  switch (letter) {
    case 'I':  // fade in
      return panning ? std::nullopt
                     : std::optional<EffectKind>(EffectKind::VolumeSlideUp);
    case 'O':  // fade out
      return panning ? std::nullopt
                     : std::optional<EffectKind>(EffectKind::VolumeSlideDown);
    case 'J':  // slide left
    case 'K':  // slide right
      return panning ? std::optional<EffectKind>(EffectKind::Panning)
                     : std::nullopt;
    case 'G':
      return EffectKind::Glide;  // glide, speed x
    case 'U':
      return EffectKind::PitchSlideUp;  // slide up x/16 a line
    case 'D':
      return EffectKind::PitchSlideDown;  // slide down
    case 'B':
      return EffectKind::Backwards;  // B0 backwards, B1 not
    case 'R':
      return EffectKind::Retrigger;  // every x ticks
    case 'C':
      return EffectKind::Cut;  // after x ticks
    case 'Q':
      return EffectKind::Other;  // delay x ticks
    case 'Y':
      return EffectKind::Other;  // maybe trigger
    default:
      return std::nullopt;
  }
}

// A panning column's command before version 31: B0/B1 play backwards or
// forwards, Dx delays x ticks, Ex retriggers every x ticks. The volume
// column held levels only.
std::optional<EffectKind> NumberColumnKind(char letter, bool panning) {
  if (!panning) return std::nullopt;
  switch (letter) {
    case 'B':
      return EffectKind::Backwards;
    case 'D':
      return EffectKind::Other;
    case 'E':
      return EffectKind::Retrigger;
    default:
      return std::nullopt;
  }
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// A backwards command that plays forwards (B01, B1) turns nothing round.
std::optional<EffectKind> Refined(EffectKind kind, int16_t amount,
                                  bool column) {
  if (kind == EffectKind::Backwards && amount != 0) return EffectKind::Other;
  // A slicer that leaves a level is no cut: the note goes on, quieter.
  if (kind == EffectKind::Cut && !column && (amount >> 4) != 0)
    return EffectKind::Volume;
  if (kind == EffectKind::Arpeggio && amount <= 0) return std::nullopt;
  return kind;
}

int16_t ColumnDigit(char c) {
  const char u = Upper(c);
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return 0;
}

void Add(NoteEffects& effects, EffectKind kind, int16_t amount,
         EffectPlace where) {
  if (effects.Count == NoteEffects::kMost) return;
  effects.Items[effects.Count++] = {kind, amount, where};
}

}  // namespace

int32_t NoteEffect::Ticks() const {
  return Where == EffectPlace::VolumeColumn ||
                 Where == EffectPlace::PanningColumn
             ? Amount
             : Amount & 0x0F;
}

const NoteEffect* NoteEffects::Find(EffectKind kind) const {
  for (const NoteEffect& effect : All())
    if (effect.Kind == kind) return &effect;
  return nullptr;
}

std::optional<EffectKind> KindOfEffect(const EffectCommand& effect,
                                       CommandCodes codes) {
  if (effect.IsEmpty() || effect.Number == kBlankText) return std::nullopt;
  const std::string_view code(effect.Number.data(), 2);
  const char first = Upper(code[0]), second = Upper(code[1]);
  const int16_t amount = effect.Value == kNone ? 0 : effect.Value;
  const bool letters = codes == CommandCodes::Letters;
  for (const CodeRow& row : letters ? std::span<const CodeRow>(kLetterCodes)
                                    : std::span<const CodeRow>(kNumberCodes))
    if (Upper(row.Code[0]) == first && row.Code[1] == second)
      return Refined(row.Kind, amount, false);
  // The song's own commands: Zx from version 31 on, Fx before.
  if (first == (letters ? 'Z' : 'F')) return std::nullopt;
  // A digit 1 to F and a parameter: the track's device of that number.
  if ((first >= '1' && first <= '9') || (first >= 'A' && first <= 'F'))
    return EffectKind::DeviceCommand;
  return EffectKind::Other;
}

std::optional<EffectKind> KindOfColumnCommand(const LevelColumn& column,
                                              bool panning,
                                              CommandCodes codes) {
  if (!column.IsCommand()) return std::nullopt;
  const char letter = Upper(column.Text[0]);
  const std::optional<EffectKind> kind =
      codes == CommandCodes::Letters ? LetterColumnKind(letter, panning)
                                     : NumberColumnKind(letter, panning);
  if (!kind) return std::nullopt;
  return Refined(*kind, ColumnDigit(column.Text[1]), true);
}

NoteEffects EffectsOfNote(const NoteColumnCell& cell,
                          std::span<const EffectCommand> line,
                          CommandCodes codes) {
  NoteEffects effects;
  if (auto kind = KindOfEffect(cell.Effect, codes))
    Add(effects, *kind, cell.Effect.Value == kNone ? 0 : cell.Effect.Value,
        EffectPlace::NoteColumn);
  if (auto kind = KindOfColumnCommand(cell.Volume, false, codes))
    Add(effects, *kind, ColumnDigit(cell.Volume.Text[1]),
        EffectPlace::VolumeColumn);
  if (auto kind = KindOfColumnCommand(cell.Panning, true, codes))
    Add(effects, *kind, ColumnDigit(cell.Panning.Text[1]),
        EffectPlace::PanningColumn);
  for (const EffectCommand& effect : line)
    if (auto kind = KindOfEffect(effect, codes))
      Add(effects, *kind, effect.Value == kNone ? 0 : effect.Value,
          EffectPlace::Line);
  return effects;
}

}  // namespace morvel
