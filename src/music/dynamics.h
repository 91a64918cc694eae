// Dynamics from a tracker's volume column: each note's level (00 to 80,
// 80 full, as Renoise writes it) read as a dynamic mark, the marks a
// player needs (where a voice's level changes and holds), accents on
// single loud notes, and the MIDI velocity of a level.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "song/pattern_row.h"

namespace morvel::music {

/// ppp to f: a tracker's full volume is a plain forte, as loud as it plays.
enum class Dynamic { PPP, PP, P, MP, MF, F };

/// The loudest level Renoise's volume column holds.
inline constexpr int32_t kFullVolume = 0x80;

/// "pp" for Dynamic::PP.
std::string_view DynamicName(Dynamic dynamic);

/// The mark of a level of 0 to kFullVolume: bands of about 3 dB under full
/// for mf, 6 for mp, 10 for p, 16 for pp.
Dynamic DynamicOfVolume(int32_t volume);

/// The MIDI velocity (1 to 127) of a level, in proportion to it.
int32_t VelocityOfVolume(int32_t volume);

/// The level of a volume column (a command or none: full).
int32_t VolumeOf(const LevelColumn& volume);

/// A note's start (in lines) and level.
struct NoteLevel {
  int64_t Line = 0;
  int32_t Volume = kFullVolume;

  bool operator==(const NoteLevel&) const = default;
};

/// A hairpin: louder or softer.
enum class Wedge { Crescendo, Diminuendo };

/// A hairpin from the mark it starts at to the mark at line `End`.
struct Hairpin {
  int64_t End = 0;
  Wedge Shape = Wedge::Crescendo;
  bool Niente = false;  ///< a diminuendo to silence

  bool operator==(const Hairpin&) const = default;
};

struct DynamicsPlan {
  std::map<int64_t, Dynamic> Marks;  ///< by the line of the note they stand at
  std::set<int64_t> Accents;         ///< lines of single loud notes
  std::map<int64_t, Hairpin> Hairpins;  ///< by the line of their first mark

  bool operator==(const DynamicsPlan&) const = default;
};

/// The marks of a voice whose notes are `notes`, in order: none when every
/// note is at full volume; else the level at the first note, and each new
/// level that the next kHeldNotes notes keep. A note two marks or more
/// above the level in force, that starts no new level, is accented.
DynamicsPlan PlanDynamics(const std::vector<NoteLevel>& notes);

/// Notes at a new level that make it a level held.
inline constexpr size_t kHeldNotes = 3;

/// PlanDynamics over notes handed on one at a time, holding no more of
/// them than it needs to see whether a new level is held: a long song's
/// marks without its notes kept.
struct DynamicsState {
  DynamicsPlan Plan;
  std::vector<NoteLevel>
      Waiting;                   ///< notes not yet decided, kHeldNotes at most
  Dynamic Current = Dynamic::F;  ///< the level in force
  bool Started = false;          ///< a note came, and with it the first mark
  bool AllFull = true;           ///< every note so far is forte
};

/// Takes the next note (in order) into `state`.
void AddNoteLevel(DynamicsState& state, const NoteLevel& note);

/// The plan of all notes `state` took, as PlanDynamics gives it.
DynamicsPlan FinishDynamics(DynamicsState& state);

}  // namespace morvel::music
