#include "run/pipeline.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "core/messages.h"
#include "music/score_builder.h"
#include "music/score_chords.h"
#include "notation/conversion_state.h"
#include "notation/score_file.h"
#include "notation/score_writer.h"
#include "plan/kit_staves.h"
#include "plan/song_meter.h"
#include "plan/voice_names.h"
#include "run/chosen_arrangement.h"
#include "run/measures_ahead.h"
#include "run/musicxml_container.h"
#include "run/write_behind.h"
#include "song/song_data.h"
#include "song/track_usage.h"

namespace morvel {

OpenedRun OpenRun(const ConversionSettings& settings,
                  const TrackSettings& tracks,
                  const ReadableRequest& readable) {
  OpenedRun opened;
  opened.Problem = LinesPerBarProblem(settings);
  opened.Choices.Settings = settings;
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
    opened.Problem = error.what();
  }
  return opened;
}

namespace {

ScoreModel IndexDocument(std::string document) {
  ScoreModel model;
  model.Lines = SongLines(std::move(document));
  IndexSongLines(model.Lines, model.Index);
  return model;
}

// Tracks as a reader lists them: "17", "17 to 20", "17, 19 and 22 to 24".
std::string TrackList(const std::vector<int32_t>& tracks) {
  std::vector<std::string> runs;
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
void FindVoices(ScoreModel& model, const TrackSettings& tracks, bool everyTrack,
                std::vector<std::string>& notes) {
  const TrackUsage usage = AnalyseTrackUsage(model.Lines, model.Index, tracks);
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

// Whether `choices` ask for a score rendered from the music model: every
// one but the default LilyPond score, which streams on its own path.
bool ModelRendered(const RunChoices& choices) {
  return choices.Readable.Enabled ||
         FormatOf(choices.Format).Writer != ScoreWriter::LilyPond;
}

void CountChords(const std::vector<music::ScoreChord>& chords,
                 ConversionStatistics& statistics) {
  for (const music::ScoreChord& chord : chords)
    ++(chord.Chord == music::kNoChord ? statistics.NoChordSpans
                                      : statistics.ChordsNamed);
}

ConversionStatistics WriteDefaultScore(const ScoreModel& model,
                                       const RunChoices& choices,
                                       const ScoreDate& date, std::ostream& out,
                                       const std::string& outName) {
  ConversionState state;
  state.Settings = choices.Settings;
  state.Tracks = choices.Tracks;
  state.UsedTrackCount = model.UsedTrackCount;
  state.Statistics.Voices = static_cast<int32_t>(model.Voices.size());
  state.BeatRhythm = choices.Readable.BeatRhythm;
  ScoreFile file(out, outName);
  WriteScore(state, model, date, file);
  return state.Statistics;
}

ConversionStatistics WriteModelScore(const ScoreModel& model,
                                     const RunChoices& choices,
                                     const ConversionSettings& settings,
                                     const ReadableScore& plan,
                                     std::ostream& out,
                                     const std::string& outName,
                                     std::vector<std::string>& notes) {
  const FormatRow& format = FormatOf(choices.Format);
  ConversionStatistics statistics;
  music::ScoreRequest request;
  request.Plan = choices.Readable.Enabled ? &plan : nullptr;
  request.MusicXmlOctaves = format.OctavesZeroToNine;
  request.BeatRhythm = choices.Readable.BeatRhythm;
  music::Score score =
      music::BuildScoreHead(model, settings, choices.Tracks, request, notes);
  if (request.Plan != nullptr) score.LeadSheet = plan.LeadSheet;
  if (request.Plan != nullptr && !plan.Chords.empty())
    score.Chords = plan.Chords;
  else if (choices.Readable.Chords)
    score.Chords = music::ScoreChords(model, score);
  CountChords(score.Chords, statistics);
  statistics.Voices = static_cast<int32_t>(score.Parts.size());
  std::optional<MxlWriter> container;
  if (format.Container) container.emplace(out, outName);
  std::optional<WriteBehind> behind;
  if (format.WriteBehind && !container) behind.emplace(out, outName);
  std::ostream& text = container ? container->Score()
                       : behind  ? behind->Stream()
                                 : out;
  if (format.BuildAhead) {
    MeasuresAhead ahead(music::MeasuresOf(model, score, statistics),
                        score.Parts.size());
    format.Render(score, ahead.Measures(), text, outName);
    ahead.Finish();
  } else {
    format.Render(score, music::MeasuresOf(model, score, statistics), text,
                  outName);
  }
  if (container) container->Finish();
  if (behind) behind->Finish();
  return statistics;
}

}  // namespace

ConversionStatistics WriteChosenScore(const ScoreModel& model,
                                      const RunChoices& choices,
                                      const ConversionSettings& settings,
                                      const ReadableScore& plan,
                                      const ScoreDate& date, std::ostream& out,
                                      const std::string& outName,
                                      std::vector<std::string>& notes) {
  return ModelRendered(choices)
             ? WriteModelScore(model, choices, settings, plan, out, outName,
                               notes)
             : WriteDefaultScore(model, choices, date, out, outName);
}

namespace {

// Cuts the model after its first `lines` lines, taken up to a whole bar of
// `linesPerBar` (one bar at least): the sequence after the entry that
// reaches them, and that entry's pattern after them, where no earlier kept
// entry plays the pattern whole. Rows past a pattern's length are not read.
void KeepOpening(ScoreModel& model, int64_t lines, int64_t linesPerBar) {
  const int64_t wanted =
      std::max<int64_t>(1, (lines + linesPerBar - 1) / linesPerBar) *
      linesPerBar;
  SongIndex& index = model.Index;
  std::vector<int32_t>& sequence = index.SequencePatterns;
  int64_t held = 0;
  for (size_t entry = 0; entry < sequence.size(); ++entry) {
    const PlayedPattern played = PatternOfEntry(index, entry);
    if (held + played.LineCount < wanted) {
      held += played.LineCount;
      continue;
    }
    sequence.resize(entry + 1);
    if (std::count(sequence.begin(), sequence.end() - 1, played.Pattern) == 0)
      index.PatternLineCounts[static_cast<size_t>(played.Pattern)] =
          static_cast<int32_t>(wanted - held);
    return;
  }
}

// The line of the first row of `voice`'s track, or nothing when it has none.
std::optional<int64_t> FirstRowLine(const ScoreModel& model,
                                    const VoiceModel& voice) {
  std::optional<int64_t> first;
  WalkVoice(model, voice, [&first](std::string_view text, int64_t lines) {
    // A leading rest lasts until the first row.
    if (!first) first = text == kRestMarker ? lines : 0;
  });
  return first;
}

}  // namespace

std::string OpeningBarsScore(ScoreModel model, const RunChoices& choices,
                             const ConversionSettings& settings,
                             const ReadableScore& plan, const ScoreDate& date,
                             int32_t bars) {
  const int64_t linesPerBar = std::max(1, ComputeLinesPerBar(settings));
  // A voice silent through the opening would have a staff without a bar,
  // not even a rest: the opening reaches every voice's first row up to a
  // bound, and leaves out the voices silent through that.
  KeepOpening(model, kOpeningBarsBound * linesPerBar, linesPerBar);
  int64_t lines = static_cast<int64_t>(bars) * linesPerBar;
  std::set<int> silent;
  for (const VoiceModel& voice : model.Voices) {
    if (const auto first = FirstRowLine(model, voice))
      lines = std::max(lines, *first + 1);
    else
      silent.insert(voice.Track);
  }
  KeepOpening(model, lines, linesPerBar);
  RunChoices opening = choices;
  ReadableScore openingPlan = plan;
  // A repeat plays in the opening as often as the opening holds it.
  for (music::RepeatSpan& span : openingPlan.Repeats)
    span.Times = static_cast<int32_t>(std::min<int64_t>(
        span.Times, std::max<int64_t>(0, lines - span.Line) / span.Lines));
  std::erase_if(openingPlan.Repeats,
                [](const music::RepeatSpan& span) { return span.Times < 2; });
  if (silent.size() < model.Voices.size()) {
    const auto isSilent = [&silent](const auto& voice) {
      return silent.count(voice.Track) > 0;
    };
    std::erase_if(model.Voices, isSilent);
    std::erase_if(openingPlan.Voices, isSilent);
    // The names the song's other voices made alike are alike no more.
    NameReadableVoices(openingPlan.Voices);
    for (const int track : silent) opening.Tracks[track].Used = false;
  }
  // The preview engraves LilyPond, whatever the run wrote.
  opening.Format = ScoreFormat::LilyPond;
  std::ostringstream out;
  std::vector<std::string> notes;
  WriteChosenScore(model, opening, settings, openingPlan, date, out,
                   "the opening bars", notes);
  return out.str();
}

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
  std::exception_ptr readingFailure;
  {
    std::optional<std::jthread> reading;
    if (choices.Readable.Enabled)
      reading.emplace([&] {
        try {
          song = ReadSongData(result.Model.Lines);
          SongData heard = song;
          if (choices.Readable.InactiveTracks)
            heard.TrackActive.assign(heard.TrackActive.size(), true);
          if (choices.Readable.OffColumns) heard.NoteColumnsActive.clear();
          plays = ReadPlayback(result.Model.Lines, result.Model.Index, heard);
        } catch (...) {
          readingFailure = std::current_exception();
        }
      });
    FindVoices(result.Model, choices.Tracks, ModelRendered(choices),
               result.Notes);
  }
  result.Statistics.Voices = static_cast<int32_t>(result.Model.Voices.size());
  if (result.Model.Voices.empty()) {
    result.Message = std::string(kNoNotesMessage);
    return result;
  }
  if (readingFailure) std::rethrow_exception(readingFailure);
  if (onStep) onStep(PipelineStep::Writing);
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
  ScoreModel& model = result.Model;
  const bool widen = !ModelRendered(choices) && ModelRendered(again);
  std::vector<VoiceModel> firstVoices;
  const int32_t firstCount = model.UsedTrackCount;
  if (widen) {
    firstVoices.swap(model.Voices);
    std::vector<std::string> ignored;
    FindVoices(model, choices.Tracks, true, ignored);
  }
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
