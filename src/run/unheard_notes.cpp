#include "run/unheard_notes.h"

#include <algorithm>
#include <map>

#include "core/text.h"
#include "song/note_cell.h"
#include "song/track_walker.h"

namespace morvel {
namespace {

bool IsNote(std::string_view cell) { return cell != kNoteOffCell; }

// The notes of `track` that the columns switched off hold, in the lines
// and slots that play: walked with every column on, the off ones counted.
int64_t OffColumnNotes(const ScoreModel& model, const Playback& plays,
                       int track) {
  const std::vector<bool>* off = OffColumnsOf(&plays, track);
  if (off == nullptr) return 0;
  Playback allOn = plays;
  allOn.OffColumns.clear();
  int64_t notes = 0;
  WalkNoteColumns(
      model.Lines, model.Index, track,
      [&](const ColumnRow& row) {
        for (size_t cell = 0; cell < row.Columns.size(); ++cell) {
          const auto column = static_cast<unsigned char>(row.Columns[cell]);
          if (column < off->size() && (*off)[column] &&
              IsNote(row.Cells.substr(3 * cell, 3)))
            ++notes;
        }
      },
      &allOn, false);
  return notes;
}

}  // namespace

UnheardNotes FindUnheardNotes(const ScoreModel& model, const SongData& song) {
  UnheardNotes unheard;
  if (model.Plays)
    for (const VoiceModel& voice : model.Voices)
      unheard.OffColumnNotes +=
          OffColumnNotes(model, *model.Plays, voice.Track);
  const std::vector<bool>& silent = song.InstrumentSilent;
  if (std::find(silent.begin(), silent.end(), true) == silent.end())
    return unheard;
  std::map<std::string, int64_t> notes;  // by the number as written
  for (const VoiceModel& voice : model.Voices)
    WalkTrackWithInstrumentsOf(
        model, voice.Track,
        [&](std::string_view text, std::string_view instruments,
            std::string_view, int64_t) {
          for (size_t cell = 0; 3 * cell + 3 <= text.size(); ++cell) {
            const std::string_view written = instruments.substr(2 * cell, 2);
            const std::optional<int32_t> number = ParseHexNumber(written);
            if (number && static_cast<size_t>(*number) < silent.size() &&
                silent[static_cast<size_t>(*number)] &&
                IsNote(text.substr(3 * cell, 3)))
              ++notes[std::string(written)];
          }
        });
  for (const auto& [number, count] : notes) {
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
