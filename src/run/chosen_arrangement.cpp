/*
 * Moves arrangements both ways between files and readable plans. ChosenArrangement loads the file
 * a run follows and rejects unknown instruments and drum pieces before planning can meet them.
 * ArrangementOf turns a finished plan back into an arrangement, and WriteFirstArrangement converts
 * a song without following a file, then saves that result for editing.
 */
#include "run/chosen_arrangement.h"

#include <filesystem>

#include "core/atomic_file.h"
#include "music/drum_kit.h"
#include "music/instruments.h"
#include "plan/kit_staves.h"
#include "song/arrangement_file.h"
#include "song/arrangement_writer.h"

namespace morvel {

std::optional<Arrangement> ChosenArrangement(const std::string& songPath,
                                             const ReadableRequest& readable) {
  // A first guess follows no arrangement, even where the request names a file.
  if (!readable.Enabled || readable.FirstGuess) return std::nullopt;
  const bool named = !readable.ArrangementFile.empty();
  if (!named && songPath.empty()) return std::nullopt;
  const std::string path =
      named ? readable.ArrangementFile : ArrangementPathFor(songPath);
  std::optional<Arrangement> arrangement = LoadArrangement(path);
  if (!arrangement) {
    if (named) throw ArrangementError(path, 0, {}, "no such file");
    return std::nullopt;
  }
  for (size_t at = 0; at < arrangement->Parts.size(); ++at) {
    const ArrangementPart& part = arrangement->Parts[at];
    // A part without an instrument passes.
    if (part.Instrument && !music::FindInstrument(*part.Instrument))
      throw ArrangementError(
          path, part.InstrumentWhere.Line, ArrangementPartKey(at, "instrument"),
          "\"" + *part.Instrument + "\" is no instrument this program knows");
  }
  // Shared by both drum tables; each choice carries its own line and key, so the error points at
  // the entry itself.
  const auto checkPiece = [&path](const DrumChoice& choice) {
    if (!music::KitPieceNamed(choice.Piece))
      throw ArrangementError(path, choice.Where.Line, choice.Key,
                             "\"" + choice.Piece +
                                 "\" is no drum piece this program knows "
                                 "(a General MIDI drum's name, such as "
                                 "\"open hi-hat\" or \"bass drum\")");
  };
  for (const auto& [number, choice] : arrangement->DrumsByInstrument)
    checkPiece(choice);
  for (const auto& [sample, choice] : arrangement->DrumsBySample)
    checkPiece(choice);
  return arrangement;
}

Arrangement ArrangementOf(const ReadablePlan& plan) {
  Arrangement arrangement;
  arrangement.Title = plan.Title;
  // An empty composer stays unset rather than becoming an empty text.
  if (!plan.Composer.empty()) arrangement.Composer = plan.Composer;
  for (const ReadableVoice& voice : plan.Voices) {
    ArrangementPart part;
    // A voice may play several tracks, and the part has to list them all.
    for (const int track : PlayedTracks(voice)) part.Tracks.push_back(track);
    part.Name = voice.Name;
    part.ShortName = voice.ShortName;
    const music::Instrument* plays =
        voice.Drums ? music::FindInstrument("drum-kit")
                    : music::FindInstrument(voice.Instrument);
    // Left unset when the lookup finds nothing, since ChosenArrangement refuses a name it cannot
    // find but accepts a part without one.
    if (plays != nullptr) part.Instrument = std::string(plays->Name);
    // A drum part gets neither octave nor staves: ChooseStaves ignores an arrangement's staves for
    // drums and gives them the percussion clef.
    if (!voice.Drums) {
      part.Octave = voice.OctaveOffset;
      part.Staves = music::StavesOfSplit(voice.SplitKey);
    }
    arrangement.Parts.push_back(std::move(part));
  }
  return arrangement;
}

std::string ArrangementFileFor(const std::string& songPath) {
  return ArrangementPathFor(songPath);
}

FirstArrangement WriteFirstArrangement(const std::string& songPath,
                                       const ConversionSettings& settings,
                                       const TrackSettings& tracks,
                                       const ReadableRequest& readable,
                                       const std::string& path) {
  // Works on a copy, so the caller's request keeps its flags. Both are forced: without Enabled
  // there would be no readable plan to take the arrangement from.
  ReadableRequest guess = readable;
  guess.Enabled = true;
  guess.FirstGuess = true;
  SongConversion conversion =
      ConvertSong(songPath, settings, tracks, {}, false, guess);
  FirstArrangement result;
  // Moved out before the score is checked, so the notes reach the caller even when no file is
  // written.
  result.Notes = std::move(conversion.Notes);
  // Returns before the file is opened, with Written false and Path empty.
  if (!conversion.HasScore) {
    result.Message = std::move(conversion.Message);
    return result;
  }
  result.Path = path.empty() ? ArrangementPathFor(songPath) : path;
  AtomicFile file(result.Path, songPath, LinkPolicy::WriteThrough);
  file.Stream() << WriteArrangement(ArrangementOf(conversion.Readable));
  // Written is set only after Commit returns; if rendering or committing throws, the caller gets
  // the exception and no result.
  file.Commit();
  result.Written = true;
  result.Message = "arrangement written to " + result.Path;
  return result;
}

}  // namespace morvel
