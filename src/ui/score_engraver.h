// Engraves a score with LilyPond in the background: a QProcess the event
// loop watches, so the window keeps answering while LilyPond works. The PDF
// and MIDI reach their places beside the score only whole: LilyPond writes
// under a temporary name in the same folder, renamed into place on success
// and removed on failure or cancel. LilyPond gets a time limit that grows
// with the score, and only the end of its error output is kept.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

#include "run/child_process.h"
#include "run/engraving.h"

namespace morvel {

/// Prefix of the temporary names LilyPond writes under (those of every
/// temporary file of ours).
inline constexpr char kEngravingTemporaryPrefix[] = ".morvel-";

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

  /// Starts engraving `score` (a .ly file) and returns at once; Ended
  /// follows, at once when LilyPond is missing. A running engraving is
  /// cancelled first.
  void Start(const QString& score);
  /// Stops LilyPond with everything it started, removes its output and
  /// reports Cancelled; nothing when no engraving runs.
  void Cancel();
  bool IsRunning() const;

 signals:
  void Ended(const morvel::EngravingResult& result);

 private:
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

  QProcess* process_ = nullptr;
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
