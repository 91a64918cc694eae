#include "ui/score_engraver.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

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

QString FromPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// Our environment with the variables LilyPond at `lilypond` needs.
QProcessEnvironment LilyPondProcessEnvironment(const std::string& lilypond) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const std::string& variable : LilyPondEnvironment(lilypond)) {
    const size_t equals = variable.find('=');
    environment.insert(QString::fromStdString(variable.substr(0, equals)),
                       FromPath(variable.substr(equals + 1)));
  }
  return environment;
}

// From here a SIGINT or SIGTERM of ours ends LilyPond too; its group, or 0.
pid_t KilledWithUs(const QProcess* process) {
  const auto pid = static_cast<pid_t>(process->processId());
  return pid > 0 ? StartChildProcess([pid] { return pid; }) : 0;
}

// Kills LilyPond's process group and waits for LilyPond to end.
void Kill(QProcess* process) {
  if (process->state() == QProcess::NotRunning) return;
  // A LilyPond killed on purpose is no failure to report.
  const QSignalBlocker quiet(process);
  const auto pid = static_cast<pid_t>(process->processId());
  if (pid > 0) {
    ::kill(-pid, SIGKILL);
    // Before its setpgid the child is in our group, not in one of its own.
    ::kill(pid, SIGKILL);
  } else {
    process->kill();
  }
  process->waitForFinished(kStopWaitMilliseconds);
}

}  // namespace

ScoreEngraver::ScoreEngraver(QObject* parent,
                             std::optional<std::chrono::milliseconds> timeLimit)
    : QObject(parent),
      process_(NewProcess()),
      waiting_(NewProcess()),
      timer_(new QTimer(this)),
      timeLimit_(timeLimit) {
  process_->setStandardInputFile(QProcess::nullDevice());
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &ScoreEngraver::TimeRanOut);
}

ScoreEngraver::~ScoreEngraver() {
  if (IsRunning()) {
    Stop();
    RemoveTemporaries();
  }
  Kill(waiting_);
  if (waitingGroup_ > 0) ForgetChildProcess(waitingGroup_);
}

QProcess* ScoreEngraver::NewProcess() {
  auto* process = new QProcess(this);
  // LilyPond runs Ghostscript as a child of its own; a group of their own
  // lets Cancel, a time limit and our own end stop both. Killed without a
  // chance to stop it (SIGKILL), we still take LilyPond with us; the pid is
  // compared in case we ended before the death signal was set.
  const pid_t window = ::getpid();
  process->setChildProcessModifier([window] {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != window) ::_exit(127);
  });
  process->setStandardOutputFile(QProcess::nullDevice());
  // Only the running one is heard; the one started ahead waits unheard.
  connect(process, &QProcess::started, this, [this, process] {
    if (process == running_)
      ProcessStarted();
    else if (process == waiting_)
      waitingGroup_ = KilledWithUs(process);
  });
  connect(process, &QProcess::finished, this,
          [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
            if (process == running_) ProcessFinished(exitCode, exitStatus);
          });
  connect(process, &QProcess::errorOccurred, this,
          [this, process](QProcess::ProcessError error) {
            if (process == running_) ProcessFailedToStart(error);
          });
  connect(process, &QProcess::readyReadStandardError, this, [this, process] {
    if (process == running_) ReadErrors();
  });
  return process;
}

void ScoreEngraver::Prepare() {
  if (waiting_->state() != QProcess::NotRunning || running_ == waiting_) return;
  // One that ended by itself leaves its registration behind.
  if (waitingGroup_ > 0) ForgetChildProcess(waitingGroup_);
  waitingGroup_ = 0;
  const auto lilypond = FindProgramOnPath(std::string(kLilyPondProgram));
  if (!lilypond) return;
  auto folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid()) return;
  waiting_->setWorkingDirectory(folder->path());
  waiting_->setProcessEnvironment(LilyPondProcessEnvironment(*lilypond));
  waitingFolder_ = std::move(folder);
  // "-": the score comes on standard input; LilyPond starts up meanwhile.
  waiting_->start(FromPath(*lilypond),
                  {QStringLiteral("--loglevel=ERROR"), QStringLiteral("-o"),
                   QStringLiteral("first"), QStringLiteral("-")});
}

void ScoreEngraver::Start(const QString& score, const QByteArray& openingBars) {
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
  lilypond_ = FromPath(*lilypond);
  process_->setProcessEnvironment(LilyPondProcessEnvironment(*lilypond));
  StartFirstPage(openingBars);
}

void ScoreEngraver::StartFirstPage(const QByteArray& openingBars) {
  if (openingBars.isEmpty()) {
    StartAllPages();
    return;
  }
  const QByteArray& text = openingBars;
  const auto size = static_cast<qint64>(text.size());
  stage_ = EngravingStage::FirstPage;
  // One still starting takes its score once it runs: starting anew would
  // only add a second start-up beside its own.
  if (waiting_->state() != QProcess::NotRunning && waitingFolder_) {
    firstPageFolder_ = std::move(waitingFolder_);
    firstPagePdf_ = firstPageFolder_->filePath(QStringLiteral("first.pdf"));
    emit StageStarted(stage_);
    Run(waiting_);
    // Its group is ours to forget now; one still starting is registered
    // when it starts.
    group_ = std::exchange(waitingGroup_, 0);
    waiting_->write(text.data(), size);
    waiting_->closeWriteChannel();
    return;
  }
  // The opening bars under the engraving's base name go with its files.
  EngravingPlace first = *place_;
  first.Base += ".first";
  QFile file(FromPath(first.Base + ".ly"));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), size) != size || !file.flush()) {
    StartAllPages();  // the whole score still comes, only later
    return;
  }
  file.close();
  firstPagePdf_ = FromPath(first.Base + ".pdf");
  emit StageStarted(stage_);
  StartOwnProcess(first);
}

void ScoreEngraver::StartAllPages() {
  stage_ = EngravingStage::AllPages;
  emit StageStarted(stage_);
  StartOwnProcess(*place_);
}

void ScoreEngraver::StartOwnProcess(const EngravingPlace& place) {
  QStringList arguments;
  for (const std::string& argument : EngravingArguments(place, false))
    arguments << FromPath(argument);
  process_->setWorkingDirectory(FromPath(place.Folder));
  Run(process_);
  process_->start(lilypond_, arguments);
}

void ScoreEngraver::Run(QProcess* process) {
  running_ = process;
  errors_.clear();
  errorsCut_ = false;
  if (limits_.TimeLimit.count() > 0)
    timer_->start(static_cast<int>(
        std::min<int64_t>(limits_.TimeLimit.count(), INT32_MAX)));
}

void ScoreEngraver::FirstPageFinished(bool succeeded) {
  timer_->stop();
  if (group_ > 0) ForgetChildProcess(group_);
  group_ = 0;
  const QString pdf = firstPagePdf_;
  // A failure here shows again, with the whole log, in the whole score's run.
  StartAllPages();
  if (succeeded && QFile::exists(pdf)) emit FirstPageReady(pdf);
}

void ScoreEngraver::Cancel() {
  if (!IsRunning()) return;
  Stop();
  RemoveTemporaries();
  Finish(EngravingOutcome::Cancelled);
}

bool ScoreEngraver::IsRunning() const { return place_.has_value(); }

void ScoreEngraver::ProcessStarted() { group_ = KilledWithUs(running_); }

void ScoreEngraver::ReadErrors() {
  const QByteArray chunk = running_->readAllStandardError();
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
  if (stage_ == EngravingStage::FirstPage) {
    // Its log is no measure: LilyPond's MIDI performers complain of a score
    // cut short, while the PDF is fine.
    FirstPageFinished(exitStatus == QProcess::NormalExit && exitCode == 0);
    return;
  }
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
  if (stage_ == EngravingStage::FirstPage) {
    FirstPageFinished(false);
    return;
  }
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
                          .arg(running_->program(), running_->errorString());
  result_.Log = why;
  RemoveTemporaries();
  Finish(EngravingOutcome::Failed, OwnError(why.toUtf8().toStdString()));
}

void ScoreEngraver::Stop() {
  timer_->stop();
  if (running_ != nullptr) Kill(running_);
}

void ScoreEngraver::RemoveTemporaries() {
  firstPageFolder_.reset();
  if (group_ > 0) ForgetChildProcess(group_);
  group_ = 0;
  if (place_) RemoveEngravingTemporaries(*place_);
}

void ScoreEngraver::Finish(EngravingOutcome outcome,
                           std::optional<LilyPondError> firstError) {
  place_.reset();
  running_ = nullptr;
  result_.Outcome = outcome;
  result_.FirstError = std::move(firstError);
  // A user who has just seen a score is likely to convert again soon.
  if (outcome == EngravingOutcome::Engraved ||
      outcome == EngravingOutcome::Failed)
    Prepare();
  emit Ended(result_);
}

}  // namespace morvel
