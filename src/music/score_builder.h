// The score builder: fills the music model from the song's timed events and,
// for a readable score, the readable plan. Every musical decision is made
// here once, for every writer: bar splitting, ties over bar lines, note
// values by the bar or against the beat, whole-bar rests, clefs, octave
// brackets, drum pieces, and the octaves MusicXML can hold.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/statistics.h"
#include "music/music_score.h"
#include "music/score_plan.h"
#include "song/song_reading.h"

namespace morvel::music {

/// Which score to build.
struct ScoreRequest {
  /// The readable plan; null for the default form, which follows the
  /// chosen clefs and octaves, places each voice as LilyPond's relative
  /// start does, and shows no names.
  const ReadablePlan* Plan = nullptr;
  /// Pitched parts moved by whole octaves into octaves 0 to 9, all MusicXML
  /// holds.
  bool MusicXmlOctaves = false;
  /// The default form's values spelled against the beat (the readable
  /// form takes the plan's).
  bool BeatRhythm = false;
  /// A drum hit's written length by another rule than HitLines (see
  /// Rhythm::HitReach): a fault a test injects.
  decltype(Rhythm::HitReach) HitReach = nullptr;
};

/// The score of `model` without its measures: titles, tempo, meter, key,
/// and per voice its part. `settings` give meter, line value, key and
/// spelling; `tracks` the default form's clefs and octaves. Adds a note to
/// `notes` for each part moved into MusicXML's octaves. Throws
/// std::runtime_error when a part spans more octaves than MusicXML holds,
/// SongDocumentError for a malformed pattern.
Score BuildScoreHead(const SongReading& model,
                     const ConversionSettings& settings,
                     const TrackSettings& tracks, const ScoreRequest& request,
                     std::vector<std::string>& notes);

/// Builds the measures of `score.Parts[part]` in order and hands each to
/// `sink`; the last one says so, and a part has one at least. Counts notes,
/// rests, chords and ties into `statistics`, and bars while building the
/// first part.
void BuildMeasures(const SongReading& model, const Score& score, size_t part,
                   ConversionStatistics& statistics, const MeasureSink& sink);

/// Hands a voice's timed events to a sink, in order.
using EventSource = std::function<void(const CellEventSink&)>;

/// As BuildMeasures, from the events of `events` in place of the part's
/// track.
void BuildPartMeasures(const Score& score, size_t part,
                       const EventSource& events,
                       ConversionStatistics& statistics,
                       const MeasureSink& sink);

/// The measures of `score`'s parts, built from `model` as a writer asks
/// for them; counts into `statistics` as BuildMeasures does. The model,
/// score and statistics must outlive it.
PartMeasures MeasuresOf(const SongReading& model, const Score& score,
                        ConversionStatistics& statistics);

}  // namespace morvel::music
