// The lead sheet's melody: which voice of a readable plan carries the song's
// tune. The arrangement may name it; else it is the busiest voice that
// sings above middle C one note at a time, as a band's lead does, never the
// drums nor a part that mostly strikes chords.
#pragma once

#include <cstddef>
#include <optional>

#include "music/score_plan.h"
#include "song/arrangement.h"
#include "song/song_reading.h"

namespace morvel {

/// The index into `plan.Voices` of the lead: the voice that plays the
/// first track of the arrangement's part marked lead, when the plan has
/// it; else the pitched voice, not mostly chords, with the most sounding
/// rows, those whose notes lie on average from middle C (C-4) up and that
/// no bass plays first, then any pitched voice. None where every voice is
/// drums.
std::optional<size_t> LeadVoice(const SongReading& model,
                                const ReadablePlan& plan,
                                const Arrangement* arrangement = nullptr);

}  // namespace morvel
