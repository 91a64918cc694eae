/*
 * Drives one conversion from song archive to score file, and builds the closing statistics text.
 * RunConversion checks the song path, collects and checks the settings, then passes the shared
 * ConversionState through extraction, indexing, usage analysis and score writing. The observer
 * hears of each step before it starts. Exceptions are not caught here, so they leave the run at
 * the step that threw.
 */
#include "core/run.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "notation/track_walker.h"
#include "song/song_archive.h"
#include "song/song_index.h"
#include "song/track_usage.h"

namespace morvel {
namespace {

void ReportProgress(RunObserver& observer, int32_t position) {
  observer.SetProgressPosition(position);
  observer.Repaint();
}

void ReportStatus(RunObserver& observer, std::string_view text) {
  observer.SetStatusText(text);
  observer.Repaint();
}

// The error_code overload makes an unreadable path count as absent instead of throwing.
bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Archives may spell the name "Song.xml" or "SONG.XML", so the file is looked up without regard to
// case.
void RemoveSongDocument(const std::string& directory) {
  if (auto found = FindFileIgnoringCase(directory, kSongDocumentName)) {
    std::error_code ignored;  // a document that cannot be removed is harmless
    std::filesystem::remove(*found, ignored);
  }
}

}  // namespace

std::string LinesPerBarProblem(const ConversionSettings& settings) {
  if (ComputeLinesPerBar(settings) >= 1) return {};
  return "A time signature of " +
         std::to_string(settings.TimeSignatureNumerator) + "/" +
         std::to_string(settings.TimeSignatureDenominator) +
         " with one pattern line as 1/" +
         std::to_string(settings.LineNoteValue) +
         " gives less than one pattern line per bar.\n"
         "Choose a shorter line value or a longer bar.";
}

void RunConversion(ConversionState& state, RunObserver& observer) {
  ConversionSettings& settings = state.Settings;
  if (!IsExistingFile(settings.SongFilePath)) {
    observer.ShowMessage(kSongNotFoundMessage);
    return;
  }
  observer.CollectSettings(settings);
  // Refused before anything is touched: no bar could ever be filled.
  if (const std::string problem = LinesPerBarProblem(settings);
      !problem.empty()) {
    observer.ShowMessage(problem);
    return;
  }
  // Must follow CollectSettings, which supplies the key name and mode.
  settings.KeySignatureText =
      BuildKeySignatureText(settings.KeyName, settings.MajorMode);
  // Comes after both refusals, so a refused run keeps the counters of the run before it.
  ResetStatistics(state.Statistics);

  observer.SetStartEnabled(false);
  observer.Repaint();
  observer.SetProgressRange(0, 4);
  observer.SetProgressVisible(true);

  const std::string& directory = settings.ApplicationDirectory;
  ReportProgress(observer, 0);
  ReportStatus(observer, "Entpacke Song...");
  ExtractSongArchive(settings.SongFilePath, directory, observer);

  ReportProgress(observer, 1);
  ReportStatus(observer, "\xC3\x96" "ffne XML...");
  BuildSongIndex(state, directory + std::string(kSongDocumentName), observer);

  ReportProgress(observer, 2);
  ReportStatus(observer, "Tracknutzung...");
  // Without voices, step 3 is skipped and a score from an earlier run stays as it was; progress
  // then jumps from 2 to 4.
  const bool hasVoices = AnalyseTrackUsage(state);
  if (hasVoices) {
    ReportProgress(observer, 3);
    ReportStatus(observer, "Konviertieren...");
    WriteScoreFile(state, directory + std::string(kScoreFileName));
  }

  state.Lines.reset();
  RemoveSongDocument(directory);
  ReportProgress(observer, 4);
  ReportStatus(observer, "");
  observer.ShowMessage(hasVoices ? BuildStatisticsMessage(
                                       state.Statistics,
                                       settings.TimeSignatureNumerator)
                                 : std::string(kNoNotesMessage));
  observer.SetStartEnabled(true);
  observer.SetProgressVisible(false);
}

// Ties continue a note already counted, so they are subtracted. With 10 events, 2 ties, 4 bars, 2
// voices and numerator 4: (10 - 2) / (4 * 2) = 1, times 100 is 100, divided by 4 is 25.
int64_t NoteDensity(const ConversionStatistics& statistics,
                    int32_t numerator) {
  const int64_t a = int64_t{statistics.SoundingEvents} - statistics.NoteTies;
  // Widened before multiplying, so that large counts cannot overflow 32 bits.
  const int64_t b = int64_t{statistics.Bars} * statistics.Voices;
  if (b == 0 || numerator == 0) return 0;
  // Keep this order of operations: dividing first leaves a rounding error that can decide a
  // halfway case. For 47 events in 20 bars the exact value at numerator 2 is 117.5, which would
  // round to 118, yet the tests expect 117.
  long double x = static_cast<long double>(a) / b;
  x = x * 100;
  x = x / numerator;
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int64_t>(std::nearbyint(x));
}

std::string BuildStatisticsMessage(const ConversionStatistics& statistics,
                                   int32_t numerator) {
  const auto n = [](int64_t value) { return std::to_string(value); };
  const ConversionStatistics& s = statistics;
  return "Conversion finished!\n\nNote density: " +
         n(NoteDensity(s, numerator)) + "%\nVoices: " + n(s.Voices) +
         "\nBars: " + n(s.Bars) + "\n\nNotes: " +
         n(int64_t{s.SoundingEvents} - s.NoteTies - s.ChordEvents) +
         "\nRests: " + n(s.Rests) + "\nChords: " +
         n(int64_t{s.ChordEvents} - s.ChordTies) + "\n\nNote ties: " +
         n(s.NoteTies) + "\nChord ties: " + n(s.ChordTies);
}

}  // namespace morvel
