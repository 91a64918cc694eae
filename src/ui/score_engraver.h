// Engraves a score with LilyPond in the background: a QProcess the event
// loop watches, so the window keeps answering while LilyPond works. It runs
// twice: first on the score's opening bars alone, whose PDF is handed over
// as soon as it is there, then on the whole score. A LilyPond started ahead
// (Prepare) waits for the opening bars on its standard input with its
// start-up, the larger part of a short engraving, already behind it. The PDF
// and MIDI reach their places beside the score only whole: LilyPond writes
// under a temporary name in the same folder, renamed into place on success
// and removed on failure or cancel. LilyPond gets a time limit that grows
// with the score, and only the end of its error output is kept.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "core/child_process.h"
#include "core/engraving.h"

namespace morvel {

/// Prefix of the temporary names LilyPond writes under (those of every
/// temporary file of ours).
inline constexpr char kEngravingTemporaryPrefix[] = ".morvel-";

/// What LilyPond engraves while an engraving runs.
enum class EngravingStage {
  FirstPage,  ///< the opening bars, for a first page soon
  AllPages,   ///< the whole score
};

enum class EngravingOutcome {
  Engraved,         ///< the PDF (and MIDI) are in place
  Failed,           ///< LilyPond reported errors, could not run or ran
                    ///< out of time
  Cancelled,        ///< stopped by Cancel; nothing written
  LilyPondMissing,  ///< no `lilypond` on PATH
};

struct EngravingResult {
  EngravingOutcome Outcome = EngravingOutcome::Failed;
  QString Score;
  QString Pdf;   ///< the score's name with .pdf
  QString Midi;  ///< the score's name with .midi
  QString Log;   ///< the end of what LilyPond wrote to standard error
  /// Why it failed: LilyPond's first error, or a line of our own.
  std::optional<LilyPondError> FirstError;
};

class ScoreEngraver : public QObject {
  Q_OBJECT

 public:
  /// `timeLimit` replaces the limit that grows with the score's size.
  explicit ScoreEngraver(
      QObject* parent = nullptr,
      std::optional<std::chrono::milliseconds> timeLimit = std::nullopt);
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
  /// A LilyPond process whose signals count while it is the running one.
  QProcess* NewProcess();
  /// Runs LilyPond on the opening bars: the one started ahead when it
  /// waits, else one of its own; on the whole score when there are none or
  /// their file cannot be written.
  void StartFirstPage(const QByteArray& openingBars);
  void StartAllPages();
  /// Runs our own LilyPond on the place's score.
  void StartOwnProcess(const EngravingPlace& place);
  /// Makes `process` the running one and starts its time limit.
  void Run(QProcess* process);
  void FirstPageFinished(bool succeeded);
  void ProcessStarted();
  void ProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void ProcessFailedToStart(QProcess::ProcessError error);
  /// Keeps the end of LilyPond's error output as it comes.
  void ReadErrors();
  /// Stops a LilyPond that ran out of time and reports why.
  void TimeRanOut();
  /// Reads how LilyPond ended, moves its files into place and reports.
  void Conclude(ProgramOutcome& ended);
  /// Kills LilyPond's process group and waits for LilyPond to end.
  void Stop();
  void RemoveTemporaries();
  void Finish(EngravingOutcome outcome,
              std::optional<LilyPondError> firstError = std::nullopt);

  QProcess* process_ = nullptr;  ///< LilyPond on a file of ours
  QProcess* waiting_ = nullptr;  ///< started ahead, reading standard input
  QProcess* running_ = nullptr;  ///< one of the two, or none
  std::unique_ptr<QTemporaryDir> waitingFolder_;  ///< where it writes
  pid_t waitingGroup_ = 0;  ///< its process group once it started
  /// The opening bars' output when the waiting LilyPond took them.
  std::unique_ptr<QTemporaryDir> firstPageFolder_;
  QString firstPagePdf_;
  QString lilypond_;  ///< the program found on PATH
  EngravingStage stage_ = EngravingStage::FirstPage;
  QTimer* timer_ = nullptr;
  std::optional<std::chrono::milliseconds> timeLimit_;
  ProgramLimits limits_;  ///< of the engraving that runs
  EngravingResult result_;
  std::string errors_;  ///< the end of LilyPond's error output
  bool errorsCut_ = false;
  std::optional<EngravingPlace> place_;  ///< none when no engraving runs
  pid_t group_ = 0;  ///< LilyPond's process group once it started
};

}  // namespace morvel
