#include "run/conversion_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/song_file.h"
#include "core/temporary_files.h"
#include "run/directory_lock.h"
#include "run/pipeline.h"
#include "run/score_parts.h"
#include "song/song_archive.h"
#include "song/song_index.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

void ReportProgress(RunObserver& observer, int32_t position) {
  observer.SetProgressPosition(position);
  observer.Repaint();
}

void ReportStatus(RunObserver& observer, std::string_view text) {
  observer.SetStatusText(text);
  observer.Repaint();
}

// Removes the song document this run unpacked when the run ends, however it
// ends: the next run must never find it. Unpacking registered it for removal
// on a signal; that ends here too.
class UnpackedDocument {
 public:
  explicit UnpackedDocument(std::optional<fs::path> path)
      : path_(std::move(path)) {}
  ~UnpackedDocument() { Remove(); }
  void Remove() {
    if (!path_) return;
    std::error_code ignored;  // a document that cannot be removed is harmless
    fs::remove(*path_, ignored);
    ForgetTemporaryPath(path_->string());
    path_.reset();
  }
  UnpackedDocument(const UnpackedDocument&) = delete;
  UnpackedDocument& operator=(const UnpackedDocument&) = delete;
  const std::optional<fs::path>& Path() const { return path_; }

 private:
  std::optional<fs::path> path_;
};

}  // namespace

RunOutcome RunConversion(ConversionSettings& settings,
                         const TrackSettings& tracks, RunObserver& observer,
                         const ScoreDate& date, const ReadableRequest& readable,
                         bool alsoMusicXml, bool alsoParts) {
  const std::string songProblem = SongFileProblem(settings.SongFilePath);
  if (!songProblem.empty()) {
    observer.ShowMessage(songProblem);
    return RunOutcome::Refused;
  }
  observer.CollectSettings(settings);
  // Refused before anything is touched: no bar could ever be filled.
  ReadableRequest request = readable;
  if (request.FileTitle.empty())
    request.FileTitle = fs::path(settings.SongFilePath).stem().string();
  const OpenedRun opened = OpenRun(settings, tracks, request);
  if (!opened.Problem.empty()) {
    observer.ShowMessage(opened.Problem);
    return RunOutcome::Refused;
  }
  settings.KeySignatureText = opened.Choices.Settings.KeySignatureText;

  observer.SetStartEnabled(false);
  observer.Repaint();
  observer.SetProgressRange(0, 4);
  observer.SetProgressVisible(true);

  const std::string& directory = settings.ApplicationDirectory;
  const DirectoryLock lock(directory.empty() ? "." : directory, observer);
  // Leftovers of runs that were killed before they could clean up.
  RemoveStaleTemporaryFiles(directory.empty() ? "." : directory);
  ReportProgress(observer, 0);
  ReportStatus(observer, "Entpacke Song...");
  UnpackedDocument unpacked(
      ExtractSongArchive(settings.SongFilePath, directory, observer));

  ReportProgress(observer, 1);
  ReportStatus(observer,
               "\xC3\x96"
               "ffne XML...");
  std::string document;
  if (unpacked.Path() &&
      !ReadDocumentFile(unpacked.Path()->string(), document)) {
    observer.ShowMessage(kSongUnreadableMessage);
    document.clear();
  }

  const std::string scorePath = directory + std::string(kScoreFileName);
  std::optional<AtomicFile> score;
  const ScoreTarget target{
      scorePath, [&]() -> std::ostream& {
        return score.emplace(scorePath, settings.SongFilePath).Stream();
      }};
  const std::string musicXmlPath = directory + std::string(kMusicXmlFileName);
  std::optional<AtomicFile> musicXml;
  const SecondScore second{
      ScoreFormat::MusicXml,
      {musicXmlPath, [&]() -> std::ostream& {
         return musicXml.emplace(musicXmlPath, settings.SongFilePath).Stream();
       }}};
  const auto onStep = [&observer](PipelineStep step) {
    const bool usage = step == PipelineStep::TrackUsage;
    ReportProgress(observer, usage ? 2 : 3);
    ReportStatus(observer, usage ? "Tracknutzung..." : "Konviertieren...");
  };
  ConversionResult result =
      alsoMusicXml
          ? ConvertDocumentWithSecond(std::move(document), opened.Choices, date,
                                      target, second, onStep)
          : ConvertDocument(std::move(document), opened.Choices, date, target,
                            onStep);
  // The score, its MusicXML and its parts are one set: all of it goes into
  // place, or none. Parts of an earlier song must not pass for this one's,
  // so those this run did not write go, also when it wrote none.
  std::deque<AtomicFile> partFiles;
  std::vector<PartFile> parts;
  if (alsoParts && result.HasScore && opened.Choices.Readable.Enabled)
    parts = WriteParts(result.Model, opened.Choices, result.Settings,
                       result.Readable, scorePath, settings.SongFilePath,
                       partFiles);
  std::vector<AtomicFile*> set;
  for (AtomicFile& part : partFiles) set.push_back(&part);
  if (musicXml) set.push_back(&*musicXml);
  if (score) set.push_back(&*score);
  CommitTogether(set);
  if (result.HasScore) RemoveEarlierParts(scorePath, parts);
  // The document's memory and file are not kept while the message is open;
  // the opening bars are all a face may still want of it.
  std::string openingBars;
  if (result.HasScore)
    openingBars =
        OpeningBarsScore(std::move(result.Model), opened.Choices,
                         result.Settings, result.Readable, date, kOpeningBars);
  result.Model = ScoreModel{};
  unpacked.Remove();

  ReportProgress(observer, 4);
  ReportStatus(observer, "");
  if (result.HasScore) {
    if (!parts.empty()) observer.PartsInPlace(parts);
    observer.ScoreInPlace(openingBars);
  }
  // What the readable score leaves out, or keeps though it is never heard,
  // is told beside the counts.
  std::string message = result.Message;
  for (const std::string& line : UnheardLines(result.Unheard))
    message += "\n" + line;
  observer.ShowMessage(message);
  observer.SetStartEnabled(true);
  observer.SetProgressVisible(false);
  return result.HasScore ? RunOutcome::ScoreWritten : RunOutcome::NoScore;
}

}  // namespace morvel
