#include "ui/score_engraver.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "core/temporary_files.h"

namespace morvel {
namespace {

// Killing LilyPond must not take long; SIGKILL ends it within this.
constexpr int kStopWaitMilliseconds = 10000;

std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

LilyPondError OwnError(const std::string& text) {
  LilyPondError error;
  error.Text = error.Message = text;
  return error;
}

// The score's path without ".ly".
QString ScoreBase(const QString& score) {
  const QFileInfo info(score);
  return info.dir().filePath(info.completeBaseName());
}

}  // namespace

ScoreEngraver::ScoreEngraver(QObject* parent,
                             std::optional<std::chrono::milliseconds> timeLimit)
    : QObject(parent),
      process_(new QProcess(this)),
      timer_(new QTimer(this)),
      timeLimit_(timeLimit) {
  // LilyPond runs Ghostscript as a child of its own; a group of their own
  // lets Cancel, a time limit and our own end stop both.
  process_->setChildProcessModifier([] { ::setpgid(0, 0); });
  process_->setStandardInputFile(QProcess::nullDevice());
  process_->setStandardOutputFile(QProcess::nullDevice());
  timer_->setSingleShot(true);
  connect(process_, &QProcess::started, this, &ScoreEngraver::ProcessStarted);
  connect(process_, &QProcess::finished, this, &ScoreEngraver::ProcessFinished);
  connect(process_, &QProcess::errorOccurred, this,
          &ScoreEngraver::ProcessFailedToStart);
  connect(process_, &QProcess::readyReadStandardError, this,
          &ScoreEngraver::ReadErrors);
  connect(timer_, &QTimer::timeout, this, &ScoreEngraver::TimeRanOut);
}

ScoreEngraver::~ScoreEngraver() {
  if (!IsRunning()) return;
  Stop();
  RemoveTemporaries();
}

void ScoreEngraver::Start(const QString& score) {
  Cancel();
  result_ = EngravingResult{};
  result_.Score = score;
  result_.Pdf = ScoreBase(score) + QStringLiteral(".pdf");
  result_.Midi = ScoreBase(score) + QStringLiteral(".midi");
  errors_.clear();
  errorsCut_ = false;
  const auto lilypond = FindProgramOnPath(std::string(kLilyPondProgram));
  if (!lilypond) {
    Finish(EngravingOutcome::LilyPondMissing,
           OwnError(std::string(kLilyPondMissingMessage)));
    return;
  }
  try {
    place_ = PrepareEngraving(ToPath(score));
  } catch (const std::runtime_error& error) {
    Finish(EngravingOutcome::Failed, OwnError(error.what()));
    return;
  }
  std::error_code unknown;
  const uintmax_t bytes = std::filesystem::file_size(ToPath(score), unknown);
  limits_ = ProgramLimits{};
  limits_.TimeLimit =
      timeLimit_ ? *timeLimit_ : DefaultTimeLimit(unknown ? 0 : bytes);
  QStringList arguments;
  for (const std::string& argument : EngravingArguments(*place_, false))
    arguments << QFile::decodeName(QByteArray::fromStdString(argument));
  process_->setWorkingDirectory(
      QFile::decodeName(QByteArray::fromStdString(place_->Folder)));
  process_->start(QFile::decodeName(QByteArray::fromStdString(*lilypond)),
                  arguments);
  if (limits_.TimeLimit.count() > 0)
    timer_->start(static_cast<int>(
        std::min<int64_t>(limits_.TimeLimit.count(), INT32_MAX)));
}

void ScoreEngraver::Cancel() {
  if (!IsRunning()) return;
  Stop();
  RemoveTemporaries();
  Finish(EngravingOutcome::Cancelled);
}

bool ScoreEngraver::IsRunning() const { return place_.has_value(); }

void ScoreEngraver::ProcessStarted() {
  // From here a SIGINT or SIGTERM of ours ends LilyPond too.
  const auto pid = static_cast<pid_t>(process_->processId());
  if (pid > 0) group_ = StartChildProcess([pid] { return pid; });
}

void ScoreEngraver::ReadErrors() {
  const QByteArray chunk = process_->readAllStandardError();
  errors_.append(chunk.constData(), static_cast<size_t>(chunk.size()));
  // Trimmed in large steps: one copy per kept length, not one per read.
  if (errors_.size() > 2 * limits_.KeptErrorBytes) {
    errors_.erase(0, errors_.size() - limits_.KeptErrorBytes);
    errorsCut_ = true;
  }
}

void ScoreEngraver::ProcessFinished(int exitCode,
                                    QProcess::ExitStatus exitStatus) {
  if (!IsRunning()) return;
  ReadErrors();
  ProgramOutcome ended;
  ended.Started = true;
  // Qt gives the signal's number as the exit code of a crash.
  if (exitStatus == QProcess::NormalExit)
    ended.ExitStatus = exitCode;
  else
    ended.Signal = exitCode;
  Conclude(ended);
}

void ScoreEngraver::TimeRanOut() {
  if (!IsRunning()) return;
  Stop();
  ReadErrors();
  ProgramOutcome ended;
  ended.Started = true;
  ended.TimedOut = true;
  Conclude(ended);
}

void ScoreEngraver::Conclude(ProgramOutcome& ended) {
  timer_->stop();
  if (errorsCut_) {
    const size_t newline = errors_.find('\n');
    if (newline != std::string::npos) errors_.erase(0, newline + 1);
  }
  const std::string log = WithScoreName(errors_, *place_);
  result_.Log =
      QString::fromLocal8Bit(log.data(), static_cast<qsizetype>(log.size()));
  const std::vector<std::string> problems =
      EngravingProblems(ProgramFailure("lilypond", ended, limits_),
                        ended.TimedOut || ended.Signal != 0, log);
  std::optional<LilyPondError> failure;
  if (!problems.empty()) {
    if (!ended.TimedOut && ended.Signal == 0) failure = FirstLilyPondError(log);
    if (!failure) failure = OwnError(problems.front());
  } else if (const auto why = MoveEngravingIntoPlace(*place_, false)) {
    failure = OwnError(*why);
  }
  RemoveTemporaries();
  Finish(failure ? EngravingOutcome::Failed : EngravingOutcome::Engraved,
         failure);
}

void ScoreEngraver::ProcessFailedToStart(QProcess::ProcessError error) {
  // Other errors are followed by finished().
  if (error != QProcess::FailedToStart || !IsRunning()) return;
  timer_->stop();
  const QString why = QStringLiteral("cannot run %1: %2")
                          .arg(process_->program(), process_->errorString());
  result_.Log = why;
  RemoveTemporaries();
  Finish(EngravingOutcome::Failed, OwnError(why.toUtf8().toStdString()));
}

void ScoreEngraver::Stop() {
  timer_->stop();
  if (process_->state() == QProcess::NotRunning) return;
  // A LilyPond killed on purpose is no failure to report.
  const QSignalBlocker quiet(process_);
  const auto pid = static_cast<pid_t>(process_->processId());
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    // Before its setpgid the child is in our group, not in one of its own.
    ::kill(pid, SIGKILL);
  } else {
    process_->kill();
  }
  process_->waitForFinished(kStopWaitMilliseconds);
}

void ScoreEngraver::RemoveTemporaries() {
  if (group_ > 0) ForgetChildProcess(group_);
  group_ = 0;
  if (place_) RemoveEngravingTemporaries(*place_);
}

void ScoreEngraver::Finish(EngravingOutcome outcome,
                           std::optional<LilyPondError> firstError) {
  place_.reset();
  result_.Outcome = outcome;
  result_.FirstError = std::move(firstError);
  emit Ended(result_);
}

}  // namespace morvel
