// The clef of a voice's staff, or the grand staff of a keyboard's two
// hands, and who chose it: the user, the arrangement, the instrument, or
// the notes.
#pragma once

#include "core/readable_request.h"
#include "core/settings.h"
#include "music/clef.h"
#include "music/hand_split.h"
#include "music/instruments.h"
#include "music/score_plan.h"
#include "song/arrangement.h"

namespace morvel {

/// The user's choices a voice's staves answer to.
struct StaffChoices {
  const ReadableRequest& Request;
  const TrackSettings& Tracks;
};

/// What a voice plays, as song keys (MIDI keys before the voice's octave
/// and transposition).
struct PlayedKeys {
  const music::KeyCounts& Keys;
  const music::ChordCounts& Chords;
  int64_t Bars = 0;      ///< bars with notes
  int64_t WideBars = 0;  ///< of them, those wider than music::kWidestBar
};

/// Gives `voice` the clef, or the grand staff, of a voice that plays
/// `played`: the user's clef, else the arrangement's (`arranged`, may be
/// null), else the clef of the instrument it `plays` (may be null) where
/// that keeps its own, else what the notes want: a grand staff where both
/// hands play (music::NeedsGrandStaff), else one staff. A keyboard's staff
/// (IsKeyboard) and every grand staff is in a plain treble or bass clef;
/// its excursions take octave brackets.
void ChooseStaves(const StaffChoices& choices, const PlayedKeys& played,
                  const ArrangementPart* arranged,
                  const music::Instrument* plays, ReadableVoice& voice);

/// Whether `instrument` is read as a keyboard: a keyboard's or a synth
/// pad's, which take no octave clef.
bool IsKeyboard(const music::Instrument& instrument);

}  // namespace morvel
