#include "run/conversion_run.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "core/messages.h"
#include "core/song_file.h"
#include "core/temporary_files.h"
#include "core/text.h"
#include "run/directory_lock.h"
#include "run/lead_sheet.h"
#include "run/opening_bars.h"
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

// A tidy run's own unpacking folder. What a killed run left there goes
// first (the directory lock says no other run uses it now), and all of it
// goes when the run ends, however it ends.
class UnpackFolder {
 public:
  explicit UnpackFolder(fs::path path) : path_(std::move(path)) {
    Remove();
    std::error_code error;
    if (!fs::create_directory(path_, error))
      throw std::runtime_error("cannot create directory " + path_.string() +
                               ": " + error.message());
  }
  ~UnpackFolder() { Remove(); }
  void Remove() {
    std::error_code ignored;  // the next run removes what is left
    fs::remove_all(path_, ignored);
  }
  UnpackFolder(const UnpackFolder&) = delete;
  UnpackFolder& operator=(const UnpackFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string FolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? "." : folder;
}

// Why the run cannot write into `folder`; empty when it can.
std::string UnwritableReason(std::string folder) {
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return {};
  std::string why = std::strerror(errno);
  if (!why.empty()) why.front() = static_cast<char>(std::tolower(why.front()));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return "cannot write to " + folder + ": " + why;
}

bool NamesSongDocument(const std::string& problem) {
  const std::string prefix = std::string(kSongDocumentName) + ": ";
  return problem.size() > prefix.size() &&
         EqualsIgnoreCase(problem.substr(0, prefix.size()), prefix);
}

// Why unpacking gave no song document, and the fixed message it shows: the
// archive could not be opened (libzip reports that under the archive's
// path), its song document could not be written, or it holds none.
std::pair<std::string, std::string_view> NoDocumentReason(
    const std::string& archivePath, const Extraction& extraction) {
  const std::string archive = archivePath + ": ";
  for (const std::string& problem : extraction.Problems) {
    if (problem.rfind(archive, 0) == 0) {
      const std::string why = problem.substr(archive.size());
      return {EqualsIgnoreCase(why, "not a zip archive")
                  ? "not a ZIP archive"
                  : "not a readable ZIP archive: " + why,
              kUnzipFailedMessage};
    }
    if (NamesSongDocument(problem)) return {problem, kUnzipFailedMessage};
  }
  return {"no Song.xml in the archive", kNoNotesMessage};
}

// A tidy run's end when there is nothing to convert: one message, with its
// reason told first.
RunOutcome EndWithReason(RunObserver& observer, const std::string& reason,
                         std::string_view message) {
  ReportProgress(observer, 4);
  ReportStatus(observer, "");
  observer.ReportProblem(reason);
  observer.ShowMessage(message);
  observer.SetStartEnabled(true);
  observer.SetProgressVisible(false);
  return RunOutcome::NoScore;
}

// Why a tidy run cannot write into its work folder or beside its score,
// told before anything is touched rather than as a failed entry or score
// file halfway through; false when it can.
bool RefusedPlaces(const std::string& workFolder, const std::string& scorePath,
                   RunObserver& observer) {
  for (const auto& [folder, message] :
       {std::pair{workFolder, kUnzipFailedMessage},
        std::pair{FolderOf(scorePath), kScoreUnwritableMessage}}) {
    const std::string reason = UnwritableReason(folder);
    if (reason.empty()) continue;
    observer.ReportProblem(reason);
    observer.ShowMessage(message);
    return true;
  }
  return false;
}

// The song's document as the run unpacked it, removed when the run ends.
struct UnpackedSong {
  std::optional<UnpackFolder> Folder;
  std::optional<UnpackedDocument> Document;
  std::string Text;

  void Remove() {
    if (Document) Document->Remove();
    if (Folder) Folder->Remove();
  }
};

// Unpacks the song into `song` and reads its document; the run's outcome
// when it ends there.
std::optional<RunOutcome> UnpackSong(const ConversionSettings& settings,
                                     const std::string& workFolder, bool tidy,
                                     RunObserver& observer,
                                     UnpackedSong& song) {
  ReportProgress(observer, 0);
  ReportStatus(observer, "Entpacke Song...");
  if (tidy) {
    song.Folder.emplace(fs::path(workFolder) / kUnpackFolderName);
    Extraction extraction =
        ExtractEntries(settings.SongFilePath, song.Folder->Path());
    // Entries besides the song document are removed unread: their problems
    // are none of the conversion's.
    if (!extraction.SongDocument) {
      const auto [reason, message] =
          NoDocumentReason(settings.SongFilePath, extraction);
      return EndWithReason(observer, reason, message);
    }
    song.Document.emplace(std::move(extraction.SongDocument));
  } else {
    song.Document.emplace(ExtractSongArchive(
        settings.SongFilePath, settings.ApplicationDirectory, observer));
  }
  ReportProgress(observer, 1);
  ReportStatus(observer,
               "\xC3\x96"
               "ffne XML...");
  const std::optional<fs::path>& path = song.Document->Path();
  if (path && !ReadDocumentFile(path->string(), song.Text)) {
    if (tidy)
      return EndWithReason(observer, "cannot read " + path->string(),
                           kSongUnreadableMessage);
    observer.ShowMessage(kSongUnreadableMessage);
    song.Text.clear();
  }
  return std::nullopt;
}

// What a run wrote: the conversion's result and the parts in place.
struct WrittenSet {
  ConversionResult Result;
  std::vector<PartFile> Parts;
  std::optional<StagedLeadSheet> Lead;
};

// Converts `document` and puts the score, its MusicXML, its parts and its
// lead sheet into place as one set: all of it, or none. Parts and a lead
// sheet of an earlier song must not pass for this one's, so those this run
// did not write go, also when it wrote none.
WrittenSet ConvertAndCommit(std::string document, const OpenedRun& opened,
                            const ScoreDate& date, const std::string& scorePath,
                            const std::string& songPath, bool alsoMusicXml,
                            bool alsoParts, RunObserver& observer) {
  std::optional<AtomicFile> score;
  const ScoreTarget target{scorePath, [&]() -> std::ostream& {
                             return score.emplace(scorePath, songPath).Stream();
                           }};
  const std::string musicXmlPath = MusicXmlPathBeside(scorePath);
  std::optional<AtomicFile> musicXml;
  const SecondScore second{
      ScoreFormat::MusicXml,
      {musicXmlPath, [&]() -> std::ostream& {
         return musicXml.emplace(musicXmlPath, songPath).Stream();
       }}};
  const auto onStep = [&observer](PipelineStep step) {
    const bool usage = step == PipelineStep::TrackUsage;
    ReportProgress(observer, usage ? 2 : 3);
    ReportStatus(observer, usage ? "Tracknutzung..." : "Konviertieren...");
  };
  WrittenSet written{
      alsoMusicXml
          ? ConvertDocumentWithSecond(std::move(document), opened.Choices, date,
                                      target, second, onStep)
          : ConvertDocument(std::move(document), opened.Choices, date, target,
                            onStep),
      {},
      {}};
  const ConversionResult& result = written.Result;
  std::deque<AtomicFile> partFiles;  // and the lead sheet's
  const bool readableScore = result.HasScore && opened.Choices.Readable.Enabled;
  if (alsoParts && readableScore)
    written.Parts = WriteParts(result.Model, opened.Choices, result.Settings,
                               result.Readable, scorePath, songPath, partFiles);
  if (opened.Choices.Readable.LeadSheet && readableScore)
    written.Lead =
        StageLeadSheet(result.Model, opened.Choices, result.Settings,
                       result.Readable, scorePath, songPath, partFiles);
  std::vector<AtomicFile*> set;
  for (AtomicFile& part : partFiles) set.push_back(&part);
  if (musicXml) set.push_back(&*musicXml);
  if (score) set.push_back(&*score);
  CommitTogether(set);
  if (result.HasScore) {
    RemoveEarlierParts(scorePath, written.Parts);
    if (!written.Lead) RemoveEarlierLeadSheet(scorePath, opened.Choices.Format);
  }
  return written;
}

}  // namespace

std::string MusicXmlPathBeside(const std::string& scorePath) {
  return fs::path(scorePath).replace_extension(".musicxml").string();
}

RunOutcome RunConversion(ConversionSettings& settings,
                         const TrackSettings& tracks, RunObserver& observer,
                         const ScoreDate& date, const ReadableRequest& readable,
                         bool alsoMusicXml, bool alsoParts,
                         const RunPlaces& places) {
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

  const std::string& directory = settings.ApplicationDirectory;
  const std::string workFolder = directory.empty() ? "." : directory;
  const std::string scorePath = places.ScorePath.empty()
                                    ? directory + std::string(kScoreFileName)
                                    : places.ScorePath;
  if (places.Tidy && RefusedPlaces(workFolder, scorePath, observer))
    return RunOutcome::Refused;

  observer.SetStartEnabled(false);
  observer.Repaint();
  observer.SetProgressRange(0, 4);
  observer.SetProgressVisible(true);

  const DirectoryLock lock(workFolder, observer);
  // Leftovers of runs that were killed before they could clean up.
  RemoveStaleTemporaryFiles(workFolder);
  UnpackedSong song;
  if (const std::optional<RunOutcome> ended =
          UnpackSong(settings, workFolder, places.Tidy, observer, song))
    return *ended;
  WrittenSet written = ConvertAndCommit(std::move(song.Text), opened, date,
                                        scorePath, settings.SongFilePath,
                                        alsoMusicXml, alsoParts, observer);
  ConversionResult& result = written.Result;
  // The document's memory and file are not kept while the message is open;
  // the opening bars are all a face may still want of it.
  std::string openingBars;
  if (result.HasScore)
    openingBars =
        OpeningBarsScore(std::move(result.Model), opened.Choices,
                         result.Settings, result.Readable, date, kOpeningBars);
  result.Model = SongReading{};
  song.Remove();

  ReportProgress(observer, 4);
  ReportStatus(observer, "");
  if (result.HasScore) {
    if (!written.Parts.empty()) observer.PartsInPlace(written.Parts);
    if (written.Lead) observer.LeadSheetInPlace(written.Lead->Path);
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
