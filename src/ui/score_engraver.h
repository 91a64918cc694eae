// Engraves a score with LilyPond in the background: a QProcess the event
// loop watches, so the window keeps answering while LilyPond works. It runs
// twice: first on the score's opening bars alone, whose PDF is handed over
// as soon as it is there, then on the whole score. A LilyPond started ahead
// (Prepare) waits for the opening bars on its standard input with its
// start-up, the larger part of a short engraving, already behind it. The PDF
// and MIDI reach their places beside the score only whole: LilyPond writes
// under a temporary name in the same folder, renamed into place on success and
// removed on failure or cancel.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "run/engraving.h"

namespace morvel {

/// Prefix of the temporary names LilyPond writes under.
inline constexpr char kEngravingTemporaryPrefix[] = ".morvel-engrave-";

/// What LilyPond engraves while an engraving runs.
enum class EngravingStage {
  FirstPage,  ///< the opening bars, for a first page soon
  AllPages,   ///< the whole score
};

enum class EngravingOutcome {
  Engraved,         ///< the PDF (and MIDI) are in place
  Failed,           ///< LilyPond reported errors or could not run
  Cancelled,        ///< stopped by Cancel; nothing written
  LilyPondMissing,  ///< no `lilypond` on PATH
};

struct EngravingResult {
  EngravingOutcome Outcome = EngravingOutcome::Failed;
  QString Score;
  QString Pdf;   ///< the score's name with .pdf
  QString Midi;  ///< the score's name with .midi
  QString Log;   ///< what LilyPond wrote to standard error
  /// Why it failed: LilyPond's first error, or a line of our own.
  std::optional<LilyPondError> FirstError;
};

class ScoreEngraver : public QObject {
  Q_OBJECT

 public:
  explicit ScoreEngraver(QObject* parent = nullptr);
  /// Stops a LilyPond still running and removes what it wrote.
  ~ScoreEngraver() override;

  /// Starts engraving `score` (a .ly file), `openingBars` (a LilyPond score
  /// of its first bars) first unless empty, and returns at once;
  /// StageStarted and FirstPageReady follow while it runs, Ended when it ends
  /// (at once when LilyPond is missing). A running engraving is cancelled
  /// first.
  void Start(const QString& score, const QByteArray& openingBars = {});
  /// Stops LilyPond with everything it started, removes its output and
  /// reports Cancelled; nothing when no engraving runs.
  void Cancel();
  bool IsRunning() const;
  /// Starts a LilyPond ahead for the next Start's opening bars, unless one
  /// waits already or there is no LilyPond; it writes into a temporary
  /// folder of its own. Each engraving that ends prepares the next.
  void Prepare();

 signals:
  void StageStarted(morvel::EngravingStage stage);
  /// The opening bars' PDF, a temporary file kept until Ended.
  void FirstPageReady(const QString& pdf);
  void Ended(const morvel::EngravingResult& result);

 private:
  /// Runs LilyPond on the opening bars; on the whole score when there are
  /// none or their file cannot be written.
  void StartFirstPage(const QByteArray& openingBars);
  void StartAllPages();
  void RunLilyPond(const QString& score, const QString& outputBase);
  void FirstPageFinished(bool succeeded);
  void ProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void ProcessFailedToStart(QProcess::ProcessError error);
  /// A LilyPond process whose signals count while it is the running one.
  QProcess* NewProcess();
  /// Kills LilyPond's process group and waits for LilyPond to end.
  void Stop();
  /// Moves the PDF and MIDI into place; a reason when that failed.
  std::optional<QString> MoveIntoPlace();
  void RemoveTemporaries();
  void Finish(EngravingOutcome outcome,
              std::optional<LilyPondError> firstError = std::nullopt);

  QProcess* process_ = nullptr;  ///< the running LilyPond
  QProcess* waiting_ = nullptr;  ///< started ahead by Prepare, or idle
  std::unique_ptr<QTemporaryDir> waitingFolder_;  ///< where it writes
  /// The opening bars' output when the waiting LilyPond took them.
  std::unique_ptr<QTemporaryDir> firstPageFolder_;
  QString firstPagePdf_;
  QString lilypond_;  ///< the program found on PATH
  EngravingResult result_;
  QString temporaryBase_;  ///< empty when no engraving runs
  EngravingStage stage_ = EngravingStage::FirstPage;
};

}  // namespace morvel
