// What a song's commands do to a note while it sounds, read from the note's
// row: the effect of its note column, its volume and panning columns'
// commands, and the line's effect columns (which act on every note of the
// track). Renoise wrote numbers for these before document version 31 and
// letters since (see CommandCodes); both are named in note_effects.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/effect_kinds.h"
#include "song/pattern_row.h"
#include "song/playback.h"

namespace morvel {

/// Where in its row an effect on a note is written.
enum class EffectPlace : uint8_t {
  NoteColumn,
  VolumeColumn,
  PanningColumn,
  Line
};

struct NoteEffect {
  EffectKind Kind = EffectKind::Other;
  /// The command's amount: 0 to 255 in an effect column, 0 to 15 in a
  /// volume or panning column.
  int16_t Amount = 0;
  EffectPlace Where = EffectPlace::NoteColumn;

  /// Ticks of a cut or between a retrigger's strikes: the amount's low
  /// digit (Renoise's "xy": y ticks).
  int32_t Ticks() const;

  bool operator==(const NoteEffect&) const = default;
};

/// The effects on one note, in the order of their places.
struct NoteEffects {
  static constexpr size_t kMost = 12;
  std::array<NoteEffect, kMost> Items{};
  uint8_t Count = 0;

  bool Has(EffectKind kind) const { return Find(kind) != nullptr; }
  /// The first effect of `kind`; none when the note has none.
  const NoteEffect* Find(EffectKind kind) const;
  std::span<const NoteEffect> All() const { return {Items.data(), Count}; }
};

/// The kind an effect command stands for in `codes`; none for an empty
/// command and for the song's own (tempo, breaks), which act on no note.
std::optional<EffectKind> KindOfEffect(const EffectCommand& effect,
                                       CommandCodes codes);

/// The kind a volume (or panning) column's command stands for; none for a
/// level or a blank.
std::optional<EffectKind> KindOfColumnCommand(const LevelColumn& column,
                                              bool panning, CommandCodes codes);

/// What happens to the note of `cell` on a line with the effect columns
/// `line`.
NoteEffects EffectsOfNote(const NoteColumnCell& cell,
                          std::span<const EffectCommand> line,
                          CommandCodes codes);

}  // namespace morvel
