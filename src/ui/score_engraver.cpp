#include "ui/score_engraver.h"

#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace morvel {
namespace {

// Killing LilyPond must not take long; SIGKILL ends it within this.
constexpr int kStopWaitMilliseconds = 10000;

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

LilyPondError OwnError(const QString& text) {
  LilyPondError error;
  error.Text = error.Message = text.toUtf8().toStdString();
  return error;
}

// The score's path without ".ly".
QString ScoreBase(const QString& score) {
  const QFileInfo info(score);
  return info.dir().filePath(info.completeBaseName());
}

// The opening bars' score and output, under the engraving's temporary name
// so that they go with the rest of its files.
QString FirstPageBase(const QString& temporaryBase) {
  return temporaryBase + QStringLiteral(".first");
}

// Kills LilyPond with everything it started and waits for it to end.
void StopProcess(QProcess* process) {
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

ScoreEngraver::ScoreEngraver(QObject* parent)
    : QObject(parent), process_(NewProcess()), waiting_(NewProcess()) {}

ScoreEngraver::~ScoreEngraver() {
  StopProcess(waiting_);
  if (!IsRunning()) return;
  Stop();
  RemoveTemporaries();
}

QProcess* ScoreEngraver::NewProcess() {
  auto* process = new QProcess(this);
  // LilyPond runs Ghostscript as a child of its own; a group of their own
  // lets Cancel stop both.
  process->setChildProcessModifier([] { ::setpgid(0, 0); });
  process->setStandardOutputFile(QProcess::nullDevice());
  // The two processes trade places; only the running one reports.
  connect(process, &QProcess::finished, this,
          [this, process](int exitCode, QProcess::ExitStatus exitStatus) {
            if (process == process_) ProcessFinished(exitCode, exitStatus);
          });
  connect(process, &QProcess::errorOccurred, this,
          [this, process](QProcess::ProcessError error) {
            if (process == process_) ProcessFailedToStart(error);
          });
  return process;
}

void ScoreEngraver::Prepare() {
  if (waiting_->state() != QProcess::NotRunning) return;
  const auto lilypond = FindProgramOnPath(std::string(kLilyPondProgram));
  if (!lilypond) return;
  auto folder = std::make_unique<QTemporaryDir>();
  if (!folder->isValid()) return;
  QStringList arguments;
  for (const std::string& argument : EngravingArguments(
           "-", ToPath(folder->filePath(QStringLiteral("first"))),
           /*midiOnly=*/false))
    arguments << QFile::decodeName(QByteArray::fromStdString(argument));
  waitingFolder_ = std::move(folder);
  waiting_->start(QFile::decodeName(QByteArray::fromStdString(*lilypond)),
                  arguments);
}

void ScoreEngraver::Start(const QString& score, const QByteArray& openingBars) {
  Cancel();
  result_ = EngravingResult{};
  result_.Score = score;
  result_.Pdf = ScoreBase(score) + QStringLiteral(".pdf");
  result_.Midi = ScoreBase(score) + QStringLiteral(".midi");
  const auto lilypond = FindProgramOnPath(std::string(kLilyPondProgram));
  if (!lilypond) {
    Finish(EngravingOutcome::LilyPondMissing,
           OwnError(ToQString(std::string(kLilyPondMissingMessage))));
    return;
  }
  // The empty file holds the name while LilyPond writes beside it.
  const QString folder = QFileInfo(score).absolutePath();
  QTemporaryFile placeholder(QDir(folder).filePath(
      QLatin1String(kEngravingTemporaryPrefix) + QStringLiteral("XXXXXX")));
  placeholder.setAutoRemove(false);
  if (!placeholder.open()) {
    Finish(EngravingOutcome::Failed,
           OwnError(QStringLiteral("cannot write in %1: %2")
                        .arg(folder, placeholder.errorString())));
    return;
  }
  temporaryBase_ = placeholder.fileName();
  placeholder.close();
  lilypond_ = QFile::decodeName(QByteArray::fromStdString(*lilypond));
  StartFirstPage(openingBars);
}

void ScoreEngraver::StartFirstPage(const QByteArray& openingBars) {
  if (openingBars.isEmpty()) {
    StartAllPages();
    return;
  }
  const std::string text =
      FirstPageScore(openingBars.toStdString(), kFirstPageWholeNotes);
  const auto size = static_cast<qint64>(text.size());
  stage_ = EngravingStage::FirstPage;
  if (waiting_->state() == QProcess::Running && waitingFolder_) {
    std::swap(process_, waiting_);
    firstPageFolder_ = std::move(waitingFolder_);
    firstPagePdf_ = firstPageFolder_->filePath(QStringLiteral("first.pdf"));
    emit StageStarted(stage_);
    process_->write(text.data(), size);
    process_->closeWriteChannel();
    return;
  }
  const QString score = FirstPageBase(temporaryBase_) + QStringLiteral(".ly");
  QFile file(score);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), size) != size || !file.flush()) {
    // The whole score still comes, only later.
    StartAllPages();
    return;
  }
  file.close();
  firstPagePdf_ = FirstPageBase(temporaryBase_) + QStringLiteral(".pdf");
  emit StageStarted(stage_);
  RunLilyPond(score, FirstPageBase(temporaryBase_));
}

void ScoreEngraver::StartAllPages() {
  stage_ = EngravingStage::AllPages;
  emit StageStarted(stage_);
  RunLilyPond(result_.Score, temporaryBase_);
}

void ScoreEngraver::RunLilyPond(const QString& score,
                                const QString& outputBase) {
  QStringList arguments;
  for (const std::string& argument : EngravingArguments(
           ToPath(score), ToPath(outputBase), /*midiOnly=*/false))
    arguments << QFile::decodeName(QByteArray::fromStdString(argument));
  process_->setWorkingDirectory(QFileInfo(result_.Score).absolutePath());
  process_->start(lilypond_, arguments);
}

void ScoreEngraver::FirstPageFinished(bool succeeded) {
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

bool ScoreEngraver::IsRunning() const { return !temporaryBase_.isEmpty(); }

void ScoreEngraver::ProcessFinished(int exitCode,
                                    QProcess::ExitStatus exitStatus) {
  if (!IsRunning()) return;
  const QByteArray log = process_->readAllStandardError();
  if (stage_ == EngravingStage::FirstPage) {
    // Its log is no measure: LilyPond's MIDI performers complain of a score
    // cut short, while the PDF is fine.
    FirstPageFinished(exitStatus == QProcess::NormalExit && exitCode == 0);
    return;
  }
  result_.Log = QString::fromLocal8Bit(log);
  const std::string logText = log.toStdString();
  const std::vector<std::string> problems = EngravingProblems(
      exitStatus == QProcess::NormalExit ? exitCode : -1, logText);
  std::optional<LilyPondError> failure;
  if (!problems.empty()) {
    failure = FirstLilyPondError(logText);
    if (!failure) failure = OwnError(ToQString(problems.front()));
  } else if (const auto why = MoveIntoPlace()) {
    failure = OwnError(*why);
  }
  RemoveTemporaries();
  Finish(failure ? EngravingOutcome::Failed : EngravingOutcome::Engraved,
         failure);
}

void ScoreEngraver::ProcessFailedToStart(QProcess::ProcessError error) {
  // Other errors are followed by finished().
  if (error != QProcess::FailedToStart || !IsRunning()) return;
  const QString why = QStringLiteral("cannot run %1: %2")
                          .arg(process_->program(), process_->errorString());
  result_.Log = why;
  RemoveTemporaries();
  Finish(EngravingOutcome::Failed, OwnError(why));
}

void ScoreEngraver::Stop() { StopProcess(process_); }

std::optional<QString> ScoreEngraver::MoveIntoPlace() {
  const QString pdf = temporaryBase_ + QStringLiteral(".pdf");
  const QString midi = temporaryBase_ + QStringLiteral(".midi");
  if (!QFile::exists(pdf))
    return QStringLiteral("LilyPond ended without writing a PDF");
  // rename() replaces the old file in one step, never leaving half of one.
  for (const auto& [from, to] :
       {std::pair(pdf, result_.Pdf), std::pair(midi, result_.Midi)}) {
    if (!QFile::exists(from)) continue;
    if (std::rename(QFile::encodeName(from).constData(),
                    QFile::encodeName(to).constData()) != 0)
      return QStringLiteral("cannot write %1: %2")
          .arg(to, QString::fromLocal8Bit(std::strerror(errno)));
  }
  return std::nullopt;
}

void ScoreEngraver::RemoveTemporaries() {
  firstPageFolder_.reset();
  if (temporaryBase_.isEmpty()) return;
  const QFileInfo base(temporaryBase_);
  QDir folder = base.dir();
  const QStringList leftovers =
      folder.entryList({base.fileName() + QLatin1Char('*')},
                       QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : leftovers) folder.remove(name);
}

void ScoreEngraver::Finish(EngravingOutcome outcome,
                           std::optional<LilyPondError> firstError) {
  temporaryBase_.clear();
  result_.Outcome = outcome;
  result_.FirstError = std::move(firstError);
  // A user who has just seen a score is likely to convert again soon.
  if (outcome == EngravingOutcome::Engraved ||
      outcome == EngravingOutcome::Failed)
    Prepare();
  emit Ended(result_);
}

}  // namespace morvel
