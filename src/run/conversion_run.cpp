#include "run/conversion_run.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/atomic_file.h"
#include "core/messages.h"
#include "run/pipeline.h"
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

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

// Removes the song document this run unpacked when the run ends, however it
// ends: the next run must never find it.
class UnpackedDocument {
 public:
  explicit UnpackedDocument(std::optional<fs::path> path)
      : path_(std::move(path)) {}
  ~UnpackedDocument() { Remove(); }
  void Remove() {
    std::error_code ignored;  // a document that cannot be removed is harmless
    if (path_) fs::remove(*path_, ignored);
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
                         const ScoreDate& date,
                         const ReadableRequest& readable) {
  if (!IsExistingFile(settings.SongFilePath)) {
    observer.ShowMessage(kSongNotFoundMessage);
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
  ReportProgress(observer, 0);
  ReportStatus(observer, "Entpacke Song...");
  UnpackedDocument unpacked(
      ExtractSongArchive(settings.SongFilePath, directory, observer));

  ReportProgress(observer, 1);
  ReportStatus(observer, "\xC3\x96" "ffne XML...");
  std::string document;
  if (unpacked.Path() && !ReadDocumentFile(unpacked.Path()->string(), document)) {
    observer.ShowMessage(kSongUnreadableMessage);
    document.clear();
  }

  const std::string scorePath = directory + std::string(kScoreFileName);
  std::optional<AtomicFile> score;
  const ScoreTarget target{scorePath, [&]() -> std::ostream& {
                             return score.emplace(scorePath).Stream();
                           }};
  ConversionResult result = ConvertDocument(
      std::move(document), opened.Choices, date, target,
      [&observer](PipelineStep step) {
        const bool usage = step == PipelineStep::TrackUsage;
        ReportProgress(observer, usage ? 2 : 3);
        ReportStatus(observer, usage ? "Tracknutzung..." : "Konviertieren...");
      });
  if (score) score->Commit();
  // The document's memory and file are not kept while the message is open.
  result.Model = ScoreModel{};
  unpacked.Remove();

  ReportProgress(observer, 4);
  ReportStatus(observer, "");
  observer.ShowMessage(result.Message);
  observer.SetStartEnabled(true);
  observer.SetProgressVisible(false);
  return result.HasScore ? RunOutcome::ScoreWritten : RunOutcome::NoScore;
}

}  // namespace morvel
