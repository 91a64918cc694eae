// The notes each staff of a readable score must sound, from the song as
// it plays and the facts the score carries alone.
#pragma once

#include "core/settings.h"
#include "song/song_reading.h"
#include "verify/song_notes.h"
#include "verify/written_score.h"

namespace morvel {

/// The key a kit's hit of instrument `instrumentNumber` at `pitch` sounds:
/// its drum machine's pitch, else its instrument, else the key of an
/// instrument the score names nowhere.
int KitKey(const WrittenVoice& voice, int16_t instrumentNumber, int pitch);

/// The hits a kit staff must sound: each note cell of its tracks at the key
/// the score writes for it, a key struck twice at once sounding once, each
/// as long as an engraver may write it. `units`: the settings in the
/// score's units; `written` with its bar cuts in them.
VoiceNotes KitNotes(const SongReading& model, const WrittenVoice& voice,
                    const WrittenScore& written,
                    const ConversionSettings& units);

/// The notes a pitched voice of a readable score must sound: with ties as
/// its note columns sound them, else each row's notes cut at the score's
/// bars. `units` and `written` as for KitNotes.
VoiceNotes PitchedNotes(const SongReading& model, const WrittenVoice& voice,
                        const WrittenScore& written,
                        const ConversionSettings& units);

}  // namespace morvel
