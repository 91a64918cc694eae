// The clef of a voice's staff, or the two staves of a wide one, and who
// chose it: the user, the arrangement, the instrument, or the notes.
#pragma once

#include "core/readable_request.h"
#include "core/settings.h"
#include "music/clef.h"
#include "music/instruments.h"
#include "music/score_plan.h"
#include "song/arrangement.h"

namespace morvel {

/// The user's choices a voice's staves answer to.
struct StaffChoices {
  const ReadableRequest& Request;
  const TrackSettings& Tracks;
};

/// Gives `voice` the clef, or the two staves, of a voice that plays
/// `songKeys` (song keys), at most `widestBar` semitones apart within a
/// bar: the user's clef, else the arrangement's (`arranged`, may be null),
/// else the clef of the instrument it `plays` (may be null) where that
/// keeps its own, else the one the notes want.
void ChooseStaves(const StaffChoices& choices, const music::KeyCounts& songKeys,
                  int widestBar, const ArrangementPart* arranged,
                  const music::Instrument* plays, ReadableVoice& voice);

/// Puts a voice that spans too wide for one staff on two staves, as a piano
/// part: split at middle C when the voice crosses it, else at the C nearest
/// its middle, each staff in the clef that suits its notes. `keys` are the
/// voice's as written; false when it fits one staff, unless `always`.
bool SplitWideVoice(const music::KeyCounts& keys, int widestBar,
                    ReadableVoice& voice, bool always = false);

}  // namespace morvel
