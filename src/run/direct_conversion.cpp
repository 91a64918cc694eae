/*
 * Converts one song file straight into a score, with no unpacking step between. ConvertSong checks
 * the song path, fixes the run's choices, reads the document from the archive and hands it to
 * ConvertDocument along with two callbacks: one opens the score's stream on demand, the other
 * writes the parts and lead sheet while the model is at hand. Files are only staged during the
 * conversion; they are committed together once it has returned. TakeConverted then moves the
 * outcome into the SongConversion, and failures found before that leave through WithoutScore.
 */
#include "run/direct_conversion.h"

#include <deque>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/song_file.h"
#include "run/score_parts.h"
#include "song/song_archive.h"

namespace morvel {
namespace {

// HasScore keeps its default of false, so the caller finds the reason in Message.
SongConversion WithoutScore(std::string reason) {
  SongConversion result;
  result.Message = std::move(reason);
  return result;
}

}  // namespace

// Events come out voice by voice, not merged by time: all of the first voice's precede the
// second's. Each carries its voice's track, since the flat list no longer shows where one voice
// ends.
std::vector<RecordedEvent> RecordEvents(const SongReading& model) {
  std::vector<RecordedEvent> events;
  for (const VoiceModel& voice : model.Voices)
    for (TimedEvent& event : VoiceEvents(model, voice))
      events.push_back({voice.Track, std::move(event.Text), event.Lines});
  return events;
}

namespace {

// Hands on to `result` what the conversion made: its outcome, and the
// model verification reads (with its events, when `recordEvents`).
void TakeConverted(ConversionResult converted, bool recordEvents,
                   SongConversion& result) {
  result.HasScore = converted.HasScore;
  result.Message = std::move(converted.Message);
  result.Statistics = converted.Statistics;
  result.Settings = converted.Settings;
  result.Notes = std::move(converted.Notes);
  result.Readable = std::move(converted.Readable);
  result.Unheard = std::move(converted.Unheard);
  // Without a score the model, events and voice tracks stay empty; the message, statistics and
  // notes above are handed on either way.
  if (!result.HasScore) return;
  for (const VoiceModel& voice : converted.Model.Voices)
    result.VoiceTracks.push_back(voice.Track);
  // The events are read from the converted model, so this has to come before the model is moved
  // out on the next line.
  if (recordEvents) result.Events = RecordEvents(converted.Model);
  result.Model = std::move(converted.Model);
}

}  // namespace

SongConversion ConvertSong(const std::string& songPath,
                           const ConversionSettings& settings,
                           const TrackSettings& tracks,
                           const std::string& scorePath, bool recordEvents,
                           const ReadableRequest& readable, ScoreFormat format,
                           bool parts) {
  std::string problem = SongFileProblem(songPath);
  if (!problem.empty()) return WithoutScore(std::move(problem));
  // Paths in the caller's settings are not used: the song path comes from the argument, and the
  // application directory is cleared.
  ConversionSettings withoutPaths = settings;
  withoutPaths.SongFilePath = songPath;
  withoutPaths.ApplicationDirectory.clear();
  // Enabled may be switched on in this copy alone. The tests for parts and lead sheet below read
  // the caller's `readable`, so a playing format does not bring them about by itself.
  ReadableRequest request = readable;
  // The song as it plays takes the parts of a readable plan.
  if (FormatOf(format).Play != nullptr) request.Enabled = true;
  // Without a title of its own the request takes the file name less its ending: "songs/band.xrns"
  // gives "band".
  if (request.FileTitle.empty())
    request.FileTitle = std::filesystem::path(songPath).stem().string();
  OpenedRun opened = OpenRun(withoutPaths, tracks, request);
  if (!opened.Problem.empty()) return WithoutScore(std::move(opened.Problem));

  std::string document;
  // Only the archive read is guarded. What ConvertDocument throws later passes through to the
  // caller instead of becoming a message.
  try {
    document = ReadSongDocument(songPath);
  } catch (const std::runtime_error& error) {
    return WithoutScore(error.what());
  }

  SongConversion result;
  result.Choices = std::move(opened.Choices);
  result.Choices.Format = format;
  result.Date = LocalScoreDate();
  // The user named the target: a link there is written through, as other
  // tools do.
  std::optional<AtomicFile> file;
  // Receives the score when there is no path; `file` then stays empty and the commit below is
  // skipped.
  std::ostringstream memory;
  const ScoreTarget target{
      scorePath.empty() ? songPath + " (score in memory)" : scorePath,
      [&]() -> std::ostream& {
        if (scorePath.empty()) return memory;
        return file.emplace(scorePath, songPath, LinkPolicy::WriteThrough)
            .Stream();
      }};
  std::deque<AtomicFile> partFiles;  // and the lead sheet's
  AlongsideWork writeBeside;
  // Parts need a readable score, a format with no reason against them, and a path to stand beside;
  // a score in memory gets none.
  const bool withParts = parts && readable.Enabled &&
                         FormatOf(format).NoParts.empty() && !scorePath.empty();
  const bool withLead =
      readable.LeadSheet && readable.Enabled && !scorePath.empty();
  if (withParts || withLead)
    writeBeside = [&](const SongReading& model,
                      const ConversionSettings& written,
                      const ReadablePlan& plan) {
      if (withParts)
        result.Parts =
            WriteParts(model, result.Choices, written, plan, scorePath,
                       songPath, partFiles, LinkPolicy::WriteThrough);
      if (withLead)
        result.LeadSheet =
            StageLeadSheet(model, result.Choices, written, plan, scorePath,
                           songPath, partFiles, LinkPolicy::WriteThrough);
    };
  ConversionResult converted =
      ConvertDocument(std::move(document), result.Choices, result.Date, target,
                      {}, writeBeside);
  // The score and its parts are one set: all of it goes into place, or none,
  // and parts an earlier run gave this score and this one did not go.
  if (file) {
    // The pointers stay valid because nothing is added to the deque after this point. The score
    // itself comes last in the set.
    std::vector<AtomicFile*> set;
    for (AtomicFile& part : partFiles) set.push_back(&part);
    set.push_back(&*file);
    CommitTogether(set);
    // Earlier parts are removed only after the commit has returned, so a commit that throws leaves
    // them in place.
    if (withParts) RemoveEarlierParts(scorePath, result.Parts);
  }
  TakeConverted(std::move(converted), recordEvents, result);
  // This follows TakeConverted because that assigns Notes anew and would wipe a note added
  // earlier.
  if (withLead && result.HasScore && !result.LeadSheet)
    result.Notes.push_back(std::string(kNoLeadSheetNote));
  if (result.HasScore && scorePath.empty())
    result.Score = std::move(memory).str();
  return result;
}

}  // namespace morvel
