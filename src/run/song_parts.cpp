/*
 * Turns a song's planned score into rows a user can edit, and lays the edited rows back over the
 * arrangement they came from. Reading carries the whole arrangement along in Kept, since a row
 * holds only some of a part's fields. Keeping compares the edited rows with the shown ones by
 * position, merges the differences into a copy of Kept and writes it. What it returns serves as
 * the shown parts of the next edit.
 */
#include "run/song_parts.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/atomic_file.h"
#include "music/instruments.h"
#include "run/chosen_arrangement.h"
#include "run/direct_conversion.h"
#include "song/arrangement.h"
#include "song/arrangement_file.h"
#include "song/arrangement_writer.h"

namespace morvel {

SongParts ReadSongParts(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const ReadableRequest& readable) {
  ReadableRequest request = readable;
  request.Enabled = true;
  request.FirstGuess = false;
  SongParts parts;
  parts.BesideSong = ArrangementPathFor(songPath);
  parts.File = request.ArrangementFile.empty() ? parts.BesideSong
                                               : request.ArrangementFile;
  std::optional<Arrangement> file;
  try {
    // The file is read apart from the conversion so that its error sets BrokenFile, while a song
    // without a score sets Problem alone. Kept stays null in both cases, which KeepSongParts
    // refuses.
    file = ChosenArrangement(songPath, request);
  } catch (const ArrangementError& error) {
    parts.Problem = error.what();
    parts.BrokenFile = true;
    return parts;
  }
  SongConversion conversion =
      ConvertSong(songPath, settings, tracks, {}, false, request);
  if (!conversion.HasScore) {
    parts.Problem = std::move(conversion.Message);
    return parts;
  }
  Arrangement planned = ArrangementOf(conversion.Readable);
  for (size_t at = 0; at < planned.Parts.size(); ++at) {
    const ArrangementPart& part = planned.Parts[at];
    PartRow row;
    row.Tracks.assign(part.Tracks.begin(), part.Tracks.end());
    // A row cannot tell an unset field from an empty or zero one, so edits are later found by
    // comparing two rows, not a row with its part.
    row.Name = part.Name.value_or(std::string());
    row.Instrument = part.Instrument.value_or(std::string());
    row.Octave = part.Octave.value_or(0);
    // The plan's parts and the voices are taken to run in the same order, one voice for each part.
    row.Drums = conversion.Readable.Voices[at].Drums;
    parts.Rows.push_back(std::move(row));
  }
  parts.FromFile = file.has_value();
  // The file's own arrangement is kept, not the plan made from it, so that what the file leaves
  // unset is still unset after an edit.
  parts.Kept = std::make_shared<const Arrangement>(file ? std::move(*file)
                                                        : std::move(planned));
  return parts;
}

std::vector<std::string> InstrumentNames() {
  std::vector<std::string> names;
  for (const music::Instrument& instrument : music::Instruments())
    names.emplace_back(instrument.Name);
  return names;
}

bool IsKitName(const std::string& name) {
  const music::Instrument* instrument = music::FindInstrument(name);
  return instrument != nullptr && music::IsKit(*instrument);
}

namespace {

bool SharesTrack(const ArrangementPart& part, const PartRow& row) {
  return std::any_of(part.Tracks.begin(), part.Tracks.end(), [&](int track) {
    return std::find(row.Tracks.begin(), row.Tracks.end(), track) !=
           row.Tracks.end();
  });
}

// Sets on `part` the fields `edited` changed from `shown`. A short name
// the converter made, or one that was the old name, would tell of the old
// name still: the converter makes one of the new.
void SetChanged(const PartRow& shown, const PartRow& edited, bool guessed,
                ArrangementPart& part) {
  if (edited.Name != shown.Name) {
    part.Name = edited.Name.empty() ? std::nullopt
                                    : std::optional<std::string>(edited.Name);
    // With a file, "K." beside the old name "Keys" stays, but a short name equal to "Keys" goes.
    // An unset short name equals no name.
    if (guessed || part.ShortName == shown.Name) part.ShortName.reset();
  }
  if (edited.Instrument != shown.Instrument)
    part.Instrument = edited.Instrument.empty()
                          ? std::nullopt
                          : std::optional<std::string>(edited.Instrument);
  // An octave edited back to 0 is stored as 0, while an emptied name or instrument becomes unset.
  if (edited.Octave != shown.Octave) part.Octave = edited.Octave;
}

// The kept arrangement with `edited` laid over it. Its listed parts come
// first in the score, in its order, and the rows of the tracks it does not
// list after them; so a row it did not list is added with those before it,
// and the order stays.
Arrangement Edited(const SongParts& shown, const std::vector<PartRow>& edited) {
  const Arrangement& kept = *shown.Kept;
  Arrangement result = kept;
  result.Parts.clear();
  // Marks the kept parts already taken, so that no two rows edit the same one.
  std::vector<bool> used(kept.Parts.size(), false);
  std::vector<ArrangementPart> unlisted;
  for (size_t row = 0; row < edited.size(); ++row) {
    size_t at = 0;
    while (at < kept.Parts.size() &&
           (used[at] || !SharesTrack(kept.Parts[at], shown.Rows[row])))
      ++at;
    ArrangementPart part;
    if (at < kept.Parts.size()) {
      used[at] = true;
      part = kept.Parts[at];
    } else {
      part.Tracks.assign(shown.Rows[row].Tracks.begin(),
                         shown.Rows[row].Tracks.end());
    }
    const bool listed = at < kept.Parts.size();
    const bool changed = edited[row] != shown.Rows[row];
    SetChanged(shown.Rows[row], edited[row], !shown.FromFile, part);
    // An unlisted, unchanged row is only held back. With track 2 listed and rows 2, 1, 3, an edit
    // to row 3 adds 1 and then 3, while an edit to row 1 adds 1 alone and leaves 3 out.
    if (!listed && !changed) {
      unlisted.push_back(std::move(part));
      continue;
    }
    for (ArrangementPart& before : unlisted)
      result.Parts.push_back(std::move(before));
    unlisted.clear();
    result.Parts.push_back(std::move(part));
  }
  // Kept parts that no row took go last, so that saving does not drop them.
  for (size_t at = 0; at < kept.Parts.size(); ++at)
    if (!used[at]) result.Parts.push_back(kept.Parts[at]);
  return result;
}

}  // namespace

SongParts KeepSongParts(const SongParts& shown,
                        const std::vector<PartRow>& edited,
                        const std::string& path, const std::string& songPath) {
  // A failed read has no rows, so an empty `edited` would match it in size; the test of Kept is
  // what stops it from replacing a broken file.
  if (!shown.Kept || edited.size() != shown.Rows.size())
    throw std::invalid_argument("the parts to keep are not the " +
                                std::to_string(shown.Rows.size()) +
                                " parts shown");
  for (size_t row = 0; row < edited.size(); ++row)
    if (edited[row].Tracks != shown.Rows[row].Tracks)
      throw std::invalid_argument("part " + std::to_string(row + 1) +
                                  " plays other tracks than shown");
  auto kept = std::make_shared<const Arrangement>(Edited(shown, edited));
  AtomicFile file(path, songPath, LinkPolicy::WriteThrough);
  file.Stream() << WriteArrangement(*kept);
  file.Commit();
  // The rows are returned as edited, not planned anew, so an emptied name stays empty until the
  // next ReadSongParts. FromFile makes the next edit treat the short names as the file's own.
  SongParts parts;
  parts.Rows = edited;
  parts.File = path;
  parts.BesideSong = shown.BesideSong;
  parts.FromFile = true;
  parts.Kept = std::move(kept);
  return parts;
}

}  // namespace morvel
