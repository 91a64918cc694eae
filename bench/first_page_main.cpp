// Time to the first page of the window's preview, per song: the real window
// offscreen, driven as a user drives it (choose the song, tick "Show the
// score after conversion", Start), timed from the click to the first page
// shown and to all pages shown. Songs are read in place.
//   morvel-first-page-bench [FOLDER_OR_SONG.xrns]...   (default: the corpus)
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
#include <optional>

#include "ui/main_window.h"

namespace {

// A song LilyPond cannot finish in this long counts as failed.
constexpr int kEngravingTimeoutMs = 600000;

struct Timing {
  qint64 MessageMs = 0;    ///< Start to the final message
  qint64 FirstPageMs = 0;  ///< Start to the first page shown
  qint64 AllPagesMs = 0;   ///< Start to all pages shown
};

std::optional<Timing> TimeSong(const QString& song) {
  QTemporaryDir directory;
  if (!directory.isValid()) return std::nullopt;
  QElapsedTimer clock;
  Timing timing;
  morvel::WindowDialogs dialogs;
  dialogs.ShowMessage = [&](QWidget*, const QString&) {
    timing.MessageMs = clock.elapsed();
  };
  dialogs.ChooseFile = [&](QWidget*, const QString&) { return song; };
  dialogs.OpenUrl = [](const QUrl&) { return false; };
  morvel::MainWindow window(
      (directory.path() + QLatin1Char('/')).toUtf8().toStdString(),
      std::move(dialogs));
  window.show();
  window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  window.findChild<QAction*>(QStringLiteral("ShowScoreAction"))->trigger();
  QEventLoop loop;
  QTimer::singleShot(kEngravingTimeoutMs, &loop, &QEventLoop::quit);
  clock.start();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  morvel::ScorePreview* preview = window.Preview();
  if (preview == nullptr) return std::nullopt;
  QObject::connect(preview, &morvel::ScorePreview::FirstPageShown,
                   [&] { timing.FirstPageMs = clock.elapsed(); });
  QObject::connect(preview, &morvel::ScorePreview::EngravingEnded, &loop,
                   &QEventLoop::quit);
  if (preview->IsEngraving()) loop.exec();
  timing.AllPagesMs = clock.elapsed();
  if (preview->LastResult().Outcome != morvel::EngravingOutcome::Engraved)
    return std::nullopt;
  // Without a first page of their own the pages come all at once.
  if (timing.FirstPageMs == 0) timing.FirstPageMs = timing.AllPagesMs;
  return timing;
}

QStringList Songs(int argc, char* argv[]) {
  QStringList given;
  for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
  if (given.isEmpty()) given << QStringLiteral(MORVEL_CORPUS_DIR);
  QStringList songs;
  for (const QString& path : given) {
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

  std::printf("%-70s %9s %11s %10s\n", "song", "message", "first page",
              "all pages");
  qint64 worst = 0;
  QString worstSong;
  int failed = 0;
  for (const QString& song : Songs(argc, argv)) {
    const QString name = QFileInfo(song).completeBaseName();
    const std::optional<Timing> timing = TimeSong(song);
    if (!timing) {
      std::printf("%-70s  no score or no PDF\n", qPrintable(name));
      ++failed;
      continue;
    }
    std::printf("%-70s %7.2f s %9.2f s %8.2f s\n", qPrintable(name),
                timing->MessageMs / 1000.0, timing->FirstPageMs / 1000.0,
                timing->AllPagesMs / 1000.0);
    std::fflush(stdout);
    if (timing->FirstPageMs > worst) {
      worst = timing->FirstPageMs;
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
