/*
 * Turns small song texts into the inputs of writer tests: an indexed reading, a conversion state,
 * or a single cell event. A document can have an instrument changed as text before it is read. The
 * event path parses note text into cells, then passes them to the sink.
 */
#include "support/song_reading_fixture.h"

#include <stdexcept>

#include "song/song_index.h"
#include "song/track_usage.h"

namespace morvel::test {

SongReading ModelOf(const std::string& document) {
  SongReading model;
  model.Lines = SongLines(document);
  IndexSongLines(model.Lines, model.Index);
  model.UsedTrackCount =
      AnalyseTrackUsage(model.Lines, model.Index, {}).UsedTrackCount;
  for (int track = 1; track <= model.UsedTrackCount; ++track)
    model.Voices.push_back({track, {}});
  return model;
}

ConversionState StateFor(const ConversionSettings& settings) {
  ConversionState state;
  state.Settings = settings;
  state.Settings.KeySignatureText =
      BuildKeySignatureText(settings.KeyName, settings.MajorMode);
  return state;
}

std::string WithInstrument(std::string document, int cell,
                           const std::string& instrument) {
  const std::string tag = "<Instrument>";
  size_t at = document.find(tag);
  for (int i = 0; i < cell && at != std::string::npos; ++i)
    at = document.find(tag, at + 1);
  if (at == std::string::npos)
    throw std::invalid_argument("no note cell " + std::to_string(cell));
  // Overwrites exactly two characters after the tag, so the value already there must be two wide
  // or the closing tag is damaged.
  document.replace(at + tag.size(), 2, instrument);
  return document;
}

std::vector<NoteColumnCell> CellsOf(std::string_view notes,
                                    const std::vector<int16_t>& levels) {
  std::vector<NoteColumnCell> cells;
  // Notes are three characters each; a shorter remainder is dropped, and unreadable text throws
  // from value().
  for (size_t at = 0; at + 3 <= notes.size(); at += 3) {
    NoteColumnCell cell = CellOfText(notes.substr(at, 3)).value();
    if (cells.size() < levels.size()) {
      constexpr std::string_view kDigits = "0123456789ABCDEF";
      const auto level = static_cast<size_t>(levels[cells.size()]);
      // Level 64 becomes "40": 64 / 16 is 4, 64 % 16 is 0.
      const char text[] = {kDigits[level / 16 % 16], kDigits[level % 16]};
      cell.Volume = LevelColumnOf({text, 2}, 0x80);
    }
    cells.push_back(cell);
  }
  return cells;
}

// Empty `notes` still make one call, with no cells.
void HandEvent(const CellEventSink& to, std::string_view notes, int64_t lines,
               const std::vector<int16_t>& levels) {
  const std::vector<NoteColumnCell> cells = CellsOf(notes, levels);
  to({cells, {}, lines});
}

}  // namespace morvel::test
