/*
 * Counts the notes that make no sound, in two passes over the voices, and turns the counts into
 * text. The first pass needs the song's playback and adds up what switched-off columns hold; the
 * second tallies notes by instrument and is skipped when no instrument is silent. The text step
 * works from the counts alone.
 */
#include "run/unheard_notes.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "song/note_cell.h"
#include "song/track_walker.h"

namespace morvel {
namespace {

// The notes of `track` that the columns switched off hold, in the lines
// and slots that play: walked with every column on, the off ones counted.
int64_t OffColumnNotes(const SongReading& model, const Playback& plays,
                       int track) {
  const std::vector<bool>* off = OffColumnsOf(&plays, track);
  if (off == nullptr) return 0;
  // The walk gets a copy with no column off, so that it reaches the cells to be counted; `off` was
  // looked up in `plays`, which keeps its list.
  Playback allOn = plays;
  allOn.OffColumns.clear();
  int64_t notes = 0;
  WalkNoteColumns(
      model.Lines, model.Index, track,
      [&](const PatternRow& row) {
        // A column past the end of the list counts as on; the size is tested before the index.
        for (const NoteColumnCell& cell : row.Cells)
          if (cell.Column < off->size() && (*off)[cell.Column] && cell.Sounds())
            ++notes;
      },
      &allOn);
  return notes;
}

}  // namespace

UnheardNotes FindUnheardNotes(const SongReading& model, const SongData& song) {
  UnheardNotes unheard;
  if (model.Plays)
    for (const VoiceModel& voice : model.Voices)
      unheard.OffColumnNotes +=
          OffColumnNotes(model, *model.Plays, voice.Track);
  const std::vector<bool>& silent = song.InstrumentSilent;
  if (std::find(silent.begin(), silent.end(), true) == silent.end())
    return unheard;
  // Summed over the voices, so an instrument played on several tracks gets one entry; the map
  // hands them on sorted by text.
  std::map<std::string, int64_t> notes;  // by the number as written
  for (const VoiceModel& voice : model.Voices)
    WalkTrackCellsOf(model, voice.Track, [&](const NoteEvent& event) {
      for (const NoteColumnCell& cell : event.Cells)
        if (cell.Instrument >= 0 &&
            static_cast<size_t>(cell.Instrument) < silent.size() &&
            silent[static_cast<size_t>(cell.Instrument)] && cell.Sounds())
          ++notes[InstrumentText(cell.Instrument)];
    });
  for (const auto& [number, count] : notes) {
    // Back from text to index: "10" is hexadecimal and gives 16. A number beyond the name list
    // gets an empty name.
    const auto at = static_cast<size_t>(*ParseHexNumber(number));
    unheard.SilentInstruments.push_back(
        {number,
         at < song.InstrumentNames.size() ? song.InstrumentNames[at] : "",
         count});
  }
  return unheard;
}

std::vector<std::string> UnheardLines(const UnheardNotes& unheard) {
  std::vector<std::string> lines;
  const auto notes = [](int64_t count) {
    return std::to_string(count) + (count == 1 ? " note" : " notes");
  };
  if (unheard.OffColumnNotes > 0)
    lines.push_back(notes(unheard.OffColumnNotes) +
                    " of note columns the song switches off left out, as "
                    "Renoise never plays them");
  for (const SilentInstrument& instrument : unheard.SilentInstruments)
    lines.push_back("instrument " + instrument.Number +
                    (instrument.Name.empty() ? std::string()
                                             : " \"" + instrument.Name + "\"") +
                    " has no sample, plugin or MIDI output: the score keeps "
                    "its " +
                    notes(instrument.Notes) + ", though Renoise sounds none");
  return lines;
}

}  // namespace morvel
