// Engraves a score with LilyPond in the background: a QProcess the event
// loop watches, so the window keeps answering while LilyPond works. The PDF
// and MIDI reach their places beside the score only whole: LilyPond writes
// under a temporary name in the same folder, renamed into place on success
// and removed on failure or cancel.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <optional>

#include "run/engraving.h"

namespace morvel {

/// Prefix of the temporary names LilyPond writes under.
inline constexpr char kEngravingTemporaryPrefix[] = ".morvel-engrave-";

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
  void ProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
  void ProcessFailedToStart(QProcess::ProcessError error);
  /// Kills LilyPond's process group and waits for LilyPond to end.
  void Stop();
  /// Moves the PDF and MIDI into place; a reason when that failed.
  std::optional<QString> MoveIntoPlace();
  void RemoveTemporaries();
  void Finish(EngravingOutcome outcome,
              std::optional<LilyPondError> firstError = std::nullopt);

  QProcess* process_ = nullptr;
  EngravingResult result_;
  QString temporaryBase_;  ///< empty when no engraving runs
};

}  // namespace morvel
