// Time to the first page of the window's preview, per song: the real window
// offscreen, driven as a user drives it (tick "Show the score after
// conversion", choose the song, Start), timed from the click to the first
// page shown and to all pages shown. Songs are read in place.
//   morvel-first-page-bench [--cold] [FOLDER_OR_SONG.xrns]...
// (default: the corpus). Between choosing and Start the user takes a few
// seconds, in which the LilyPond started ahead gets ready; --cold clicks
// Start at once, as on a first Start right after ticking the item.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>

#include "ui/main_window.h"

namespace {

// A song LilyPond cannot finish in this long counts as failed.
constexpr int kEngravingTimeoutMs = 600000;
// The user's pause between choosing a song and Start.
constexpr int kChoosingMs = 4000;

void RunEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

enum class Outcome { Engraved, NoScore, Failed };

struct Timing {
  Outcome Result = Outcome::Failed;
  qint64 MessageMs = 0;    ///< Start to the final message
  qint64 FirstPageMs = 0;  ///< Start to the first page shown
  qint64 AllPagesMs = 0;   ///< Start to all pages shown
};

Timing TimeSong(const QString& song, bool cold) {
  QTemporaryDir directory;
  if (!directory.isValid()) return {};
  QElapsedTimer clock;
  Timing timing;
  morvel::WindowDialogs dialogs;
  dialogs.ShowMessage = [&](QWidget*, const QString&, const QString&) {
    timing.MessageMs = clock.elapsed();
  };
  dialogs.ChooseFile = [&](QWidget*, const QString&) { return song; };
  dialogs.OpenUrl = [](const QUrl&) { return false; };
  morvel::MainWindow window(
      (directory.path() + QLatin1Char('/')).toUtf8().toStdString(),
      std::move(dialogs));
  // The score goes to the temporary folder, never beside a corpus song.
  window.findChild<QAction*>(QStringLiteral("BesideSongAction"))
      ->setChecked(false);
  window.show();
  window.findChild<QAction*>(QStringLiteral("ShowScoreAction"))->trigger();
  window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  if (!cold) RunEventsFor(kChoosingMs);
  QEventLoop loop;
  QTimer::singleShot(kEngravingTimeoutMs, &loop, &QEventLoop::quit);
  clock.start();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  morvel::ScorePreview* preview = window.Preview();
  if (preview == nullptr || !preview->isVisible()) {
    timing.Result = Outcome::NoScore;
    return timing;
  }
  QObject::connect(preview, &morvel::ScorePreview::FirstPageShown,
                   [&] { timing.FirstPageMs = clock.elapsed(); });
  QObject::connect(preview, &morvel::ScorePreview::EngravingEnded, &loop,
                   &QEventLoop::quit);
  if (preview->IsEngraving()) loop.exec();
  timing.AllPagesMs = clock.elapsed();
  if (preview->LastResult().Outcome != morvel::EngravingOutcome::Engraved)
    return timing;
  timing.Result = Outcome::Engraved;
  // Without a first page of their own the pages come all at once.
  if (timing.FirstPageMs == 0) timing.FirstPageMs = timing.AllPagesMs;
  return timing;
}

QStringList Songs(const QStringList& given) {
  QStringList songs;
  for (const QString& path :
       given.isEmpty() ? QStringList{QStringLiteral(MORVEL_CORPUS_DIR)}
                       : given) {
    const QDir folder(path);
    if (!folder.exists()) {
      songs << path;
      continue;
    }
    for (const QString& name :
         folder.entryList({QStringLiteral("*.xrns")}, QDir::Files, QDir::Name))
      songs << folder.filePath(name);
  }
  return songs;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  QStringList given = application.arguments().mid(1);
  const bool cold = given.removeAll(QStringLiteral("--cold")) > 0;
  std::printf("%-70s %9s %11s %10s\n", "song", "message", "first page",
              "all pages");
  qint64 worst = 0;
  QString worstSong;
  int failed = 0;
  for (const QString& song : Songs(given)) {
    const QString name = QFileInfo(song).completeBaseName();
    const Timing timing = TimeSong(song, cold);
    if (timing.Result != Outcome::Engraved) {
      const bool noScore = timing.Result == Outcome::NoScore;
      std::printf("%-70s  %s\n", qPrintable(name),
                  noScore ? "no score (no notes)" : "LilyPond failed");
      if (!noScore) ++failed;
      continue;
    }
    std::printf("%-70s %7.2f s %9.2f s %8.2f s\n", qPrintable(name),
                timing.MessageMs / 1000.0, timing.FirstPageMs / 1000.0,
                timing.AllPagesMs / 1000.0);
    std::fflush(stdout);
    if (timing.FirstPageMs > worst) {
      worst = timing.FirstPageMs;
      worstSong = name;
    }
  }
  std::printf("worst first page: %.2f s (%s)%s\n", worst / 1000.0,
              qPrintable(worstSong),
              failed > 0
                  ? qPrintable(QStringLiteral("; %1 songs failed").arg(failed))
                  : "");
  return failed > 0 ? 1 : 0;
}
