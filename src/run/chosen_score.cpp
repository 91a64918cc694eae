/*
 * Chooses how a song is written in the requested format and returns the statistics of that run.
 * WriteChosenScore lets a format with its own Play function do the whole job; otherwise
 * ModelRendered decides between building a score model for the format's renderer and writing
 * directly from the song reading. The model path builds the score's head, adds chords, picks the
 * stream to write to, renders, and finishes that stream last.
 */
#include "run/chosen_score.h"

#include <optional>

#include "music/score_builder.h"
#include "music/score_chords.h"
#include "notation/conversion_state.h"
#include "notation/score_file.h"
#include "notation/score_writer.h"
#include "run/measures_ahead.h"
#include "run/musicxml_container.h"
#include "run/score_format.h"
#include "run/write_behind.h"

namespace morvel {
namespace {

// Each span adds to exactly one of the two counts, so their sum is the number of chord spans.
void CountChords(const std::vector<music::ScoreChord>& chords,
                 ConversionStatistics& statistics) {
  for (const music::ScoreChord& chord : chords)
    ++(chord.Chord == music::kNoChord ? statistics.NoChordSpans
                                      : statistics.ChordsNamed);
}

// The direct path: it takes its settings from `choices` and gets neither the plan nor the list of
// notes. The statistics are read from the state only after WriteScore has run on it.
ConversionStatistics WriteDefaultScore(const SongReading& model,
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

ConversionStatistics WriteModelScore(const SongReading& model,
                                     const RunChoices& choices,
                                     const ConversionSettings& settings,
                                     const ReadablePlan& plan,
                                     std::ostream& out,
                                     const std::string& outName,
                                     std::vector<std::string>& notes) {
  const FormatRow& format = FormatOf(choices.Format);
  ConversionStatistics statistics;
  music::ScoreRequest request;
  // A null plan stands for a default score; the checks below test this pointer, because `plan`
  // itself is a reference and is there either way.
  request.Plan = choices.Readable.Enabled ? &plan : nullptr;
  request.MusicXmlOctaves = format.OctavesZeroToNine;
  request.BeatRhythm = choices.Readable.BeatRhythm;
  music::Score score =
      music::BuildScoreHead(model, settings, choices.Tracks, request, notes);
  if (request.Plan != nullptr) score.LeadSheet = plan.LeadSheet;
  // Chords already in the plan win. A readable score whose plan has none still gets them worked
  // out when the request asks for chords, as a default score does. This follows BuildScoreHead
  // because ScoreChords reads the score.
  if (request.Plan != nullptr && !plan.Chords.empty())
    score.Chords = plan.Chords;
  else if (choices.Readable.Chords)
    score.Chords = music::ScoreChords(model, score);
  CountChords(score.Chords, statistics);
  statistics.Voices = static_cast<int32_t>(score.Parts.size());
  std::optional<MxlWriter> container;
  if (format.Container) container.emplace(out, outName);
  std::optional<WriteBehind> behind;
  // At most one of the two wrappers exists: a container format writes through its container even
  // if its row also asks for writing behind.
  if (format.WriteBehind && !container) behind.emplace(out, outName);
  std::ostream& text = container ? container->Score()
                       : behind  ? behind->Stream()
                                 : out;
  // Both branches render the same measures. `statistics` is also handed to MeasuresOf, so it is
  // returned only once rendering and Finish are over.
  if (format.BuildAhead) {
    MeasuresAhead ahead(music::MeasuresOf(model, score, statistics),
                        score.Parts.size());
    format.Render(score, ahead.Measures(), text, outName);
    ahead.Finish();
  } else {
    format.Render(score, music::MeasuresOf(model, score, statistics), text,
                  outName);
  }
  // Reached only when rendering did not throw, so a failed render is never finished as if it were
  // whole.
  if (container) container->Finish();
  if (behind) behind->Finish();
  return statistics;
}

}  // namespace

// A readable score goes through the model in any format; a default score does so unless its writer
// is LilyPond, which leaves default LilyPond as the one case for WriteDefaultScore.
bool ModelRendered(const RunChoices& choices) {
  return choices.Readable.Enabled ||
         FormatOf(choices.Format).Writer != ScoreWriter::LilyPond;
}

ConversionStatistics WriteChosenScore(const SongReading& model,
                                      const RunChoices& choices,
                                      const ConversionSettings& settings,
                                      const ReadablePlan& plan,
                                      const ScoreDate& date, std::ostream& out,
                                      const std::string& outName,
                                      std::vector<std::string>& notes) {
  const FormatRow& format = FormatOf(choices.Format);
  // Tested first, so a format with Play takes this way whether or not a readable score was asked
  // for.
  if (format.Play != nullptr)
    return format.Play(model, plan, settings, out, outName, notes);
  return ModelRendered(choices)
             ? WriteModelScore(model, choices, settings, plan, out, outName,
                               notes)
             : WriteDefaultScore(model, choices, date, out, outName);
}

}  // namespace morvel
