/*
 * Turns a song document held in memory into a written score. OpenRun checks and gathers the
 * choices; ConvertDocument then indexes the document, finds the voices, plans a readable score if
 * one is asked for, and opens the target only when there is something to write. One
 * ConversionResult carries the model, settings, plan and notes from step to step. Two of the steps
 * share it with a helper thread that is joined at the end of its block, so later code sees
 * finished values. ConvertDocumentWithSecond reuses that result to write another format without
 * reading the song again.
 */
#include "run/pipeline.h"

#include <exception>
#include <optional>
#include <thread>

#include "core/messages.h"
#include "plan/kit_staves.h"
#include "plan/song_meter.h"
#include "run/chosen_arrangement.h"
#include "run/chosen_score.h"
#include "song/song_data.h"
#include "song/track_usage.h"

namespace morvel {

OpenedRun OpenRun(const ConversionSettings& settings,
                  const TrackSettings& tracks,
                  const ReadableRequest& readable) {
  OpenedRun opened;
  opened.Problem = LinesPerBarProblem(settings);
  opened.Choices.Settings = settings;
  // Replaces whatever key text the caller passed, so it follows the key name and mode: "Fis" with
  // MajorMode false becomes "fis \minor".
  opened.Choices.Settings.KeySignatureText =
      BuildKeySignatureText(settings.KeyName, settings.MajorMode);
  opened.Choices.Tracks = tracks;
  opened.Choices.Readable = readable;
  if (!opened.Problem.empty()) return opened;
  // A broken arrangement is refused before the song is read.
  try {
    opened.Choices.Arranged =
        ChosenArrangement(settings.SongFilePath, readable);
  } catch (const ArrangementError& error) {
    // Only an ArrangementError becomes a Problem to show; other exceptions pass on to the caller.
    opened.Problem = error.what();
  }
  return opened;
}

namespace {

SongReading IndexDocument(std::string document) {
  SongReading model;
  model.Lines = SongLines(std::move(document));
  IndexSongLines(model.Lines, model.Index);
  return model;
}

// Tracks as a reader lists them: "17", "17 to 20", "17, 19 and 22 to 24".
std::string TrackList(const std::vector<int32_t>& tracks) {
  std::vector<std::string> runs;
  // Each pass takes one run of consecutive numbers, with `end` one past its last. For 17, 18, 20
  // the first pass stops at end = 2 and gives "17 to 18", the second gives "20", and the text
  // becomes "17 to 18 and 20".
  for (size_t i = 0; i < tracks.size();) {
    size_t end = i + 1;
    while (end < tracks.size() && tracks[end] == tracks[end - 1] + 1) ++end;
    runs.push_back(std::to_string(tracks[i]) +
                   (end - i > 1 ? " to " + std::to_string(tracks[end - 1])
                                : std::string()));
    i = end;
  }
  std::string text;
  for (size_t i = 0; i < runs.size(); ++i)
    text += (i == 0 ? "" : i + 1 == runs.size() ? " and " : ", ") + runs[i];
  return text;
}

// Finds the voices: every track that holds notes in a score rendered from
// the music model (`everyTrack`), the first kMaxTracks in the default one,
// whose leaving out of later tracks goes to `notes`.
void FindVoices(SongReading& model, const TrackSettings& tracks,
                bool everyTrack, std::vector<std::string>& notes) {
  const TrackUsage usage = AnalyseTrackUsage(model.Lines, model.Index, tracks);
  // This is the last track number looked at, not a count of voices: with track 2 of three turned
  // off it is 3, while the voices are 1 and 3.
  model.UsedTrackCount = everyTrack ? usage.HighestTrack : usage.UsedTrackCount;
  for (int track = 1; track <= model.UsedTrackCount; ++track)
    if (tracks[track].Used) model.Voices.push_back({track, {}});
  if (!everyTrack && !usage.LaterTracks.empty())
    notes.push_back(
        std::string(usage.LaterTracks.size() == 1 ? "track " : "tracks ") +
        TrackList(usage.LaterTracks) +
        " left out: the score takes tracks 1 to " + std::to_string(kMaxTracks) +
        " (--readable or MusicXML take every track)");
}

}  // namespace

ConversionResult ConvertDocument(
    std::string document, const RunChoices& choices, const ScoreDate& date,
    const ScoreTarget& target, const std::function<void(PipelineStep)>& onStep,
    const AlongsideWork& alongside) {
  ConversionResult result;
  result.Model = IndexDocument(std::move(document));
  if (onStep) onStep(PipelineStep::TrackUsage);
  // A readable score follows the song as it plays: its breaks, muted slots
  // and speed, without the tracks turned off unless asked. That reading
  // needs only the indexed document, so it goes on beside the search for
  // voices.
  SongData song;
  std::optional<Playback> plays;
  // An exception leaving a thread's function would end the program, so it is kept here and
  // rethrown on the calling thread.
  std::exception_ptr readingFailure;
  {
    // Declared after the variables the thread fills and inside its own block: the jthread joins at
    // the closing brace, also when FindVoices throws, so nothing below reads them half written.
    std::optional<std::jthread> reading;
    if (choices.Readable.Enabled)
      reading.emplace([&] {
        try {
          song = ReadSongData(result.Model.Lines);
          // The switches below change this copy only; `song` keeps the states as read for the plan
          // and for FindUnheardNotes.
          SongData heard = song;
          if (choices.Readable.InactiveTracks)
            heard.TrackActive.assign(heard.TrackActive.size(), true);
          if (choices.Readable.OffColumns) heard.NoteColumnsActive.clear();
          plays = ReadPlayback(result.Model.Lines, result.Model.Index, heard);
        } catch (...) {
          readingFailure = std::current_exception();
        }
      });
    // Runs while the thread reads Lines and Index, so it may change only the model's other
    // members, here Voices and UsedTrackCount.
    FindVoices(result.Model, choices.Tracks, ModelRendered(choices),
               result.Notes);
  }
  result.Statistics.Voices = static_cast<int32_t>(result.Model.Voices.size());
  // Tested before the reading failure, so a song without voices ends with the no-notes message
  // even if that reading failed.
  if (result.Model.Voices.empty()) {
    result.Message = std::string(kNoNotesMessage);
    return result;
  }
  if (readingFailure) std::rethrow_exception(readingFailure);
  if (onStep) onStep(PipelineStep::Writing);
  // A copy, because the song's meter may change it below while `choices` stays as given.
  result.Settings = choices.Settings;
  if (choices.Readable.Enabled) {
    result.Model.Plays = std::move(plays);
    std::vector<std::string> meter =
        ApplySongMeter(song, choices.Readable, result.Settings);
    result.Notes.insert(result.Notes.end(), meter.begin(), meter.end());
    result.Readable = PlanReadableScore(
        song, result.Model, result.Settings, choices.Tracks, choices.Readable,
        result.Notes, choices.Arranged ? &*choices.Arranged : nullptr);
    result.Unheard = FindUnheardNotes(result.Model, song);
    for (std::string& line : UnheardLines(result.Unheard))
      result.Notes.push_back(std::move(line));
  }
  std::exception_ptr alongsideFailure;
  {
    // Joined before the score's own failure, if any, leaves this block.
    std::optional<std::jthread> beside;
    if (alongside)
      beside.emplace([&result, &alongside, &alongsideFailure] {
        try {
          alongside(result.Model, result.Settings, result.Readable);
        } catch (...) {
          alongsideFailure = std::current_exception();
        }
      });
    result.Statistics = WriteChosenScore(result.Model, choices, result.Settings,
                                         result.Readable, date, target.Open(),
                                         target.Name, result.Notes);
  }
  // Reached only when the score was written; if the writer throws, its exception leaves the block
  // first and this one is dropped.
  if (alongsideFailure) std::rethrow_exception(alongsideFailure);
  result.HasScore = true;
  result.Message = BuildStatisticsMessage(
      result.Statistics, result.Settings.TimeSignatureNumerator);
  return result;
}

ConversionResult ConvertDocumentWithSecond(
    std::string document, const RunChoices& choices, const ScoreDate& date,
    const ScoreTarget& target, const SecondScore& second,
    const std::function<void(PipelineStep)>& onStep) {
  ConversionResult result =
      ConvertDocument(std::move(document), choices, date, target, onStep);
  if (!result.HasScore) return result;
  RunChoices again = choices;
  again.Format = second.Format;
  // The default score's voices end at the 16th track; a score from the
  // music model takes every track, and the model keeps the first's voices.
  SongReading& model = result.Model;
  // True for a default score followed by MusicXML: with twenty used tracks the first holds 16
  // voices and the second needs all 20.
  const bool widen = !ModelRendered(choices) && ModelRendered(again);
  std::vector<VoiceModel> firstVoices;
  const int32_t firstCount = model.UsedTrackCount;
  if (widen) {
    // The swap also empties the model's list, which FindVoices needs since it appends to it.
    firstVoices.swap(model.Voices);
    std::vector<std::string> ignored;
    FindVoices(model, choices.Tracks, true, ignored);
  }
  // The returned statistics are not kept, so the result's figures and message remain those of the
  // first score.
  WriteChosenScore(model, again, result.Settings, result.Readable, date,
                   second.Target.Open(), second.Target.Name, result.Notes);
  if (widen) {
    model.Voices = std::move(firstVoices);
    model.UsedTrackCount = firstCount;
  }
  return result;
}

std::vector<int> StaffTracks(const ReadableVoice& voice) {
  return PlayedTracks(voice);
}

}  // namespace morvel
