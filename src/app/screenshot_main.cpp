// Saves pictures made by the program itself, for the README:
//   morvel-screenshot <file.png>                       the window as it opens
//   morvel-screenshot --preview <song.xrns> <file.png> the score preview after
//                                                      converting the song
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

#include "ui/main_window.h"

namespace {

// QPdfView draws its pages on worker threads after the first paint asks for
// them; this is ample time for a page or two.
constexpr int kPageRenderingMs = 2000;

void RunEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget& widget, const char* fileName) {
  if (widget.grab().save(QString::fromLocal8Bit(fileName), "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", fileName);
  return false;
}

int SaveWindow(const std::string& directory, const char* fileName) {
  morvel::MainWindow window(directory, morvel::StandardDialogs());
  window.show();
  return Save(window, fileName) ? 0 : 1;
}

int SavePreview(const std::string& directory, const char* song,
                const char* fileName) {
  morvel::WindowDialogs dialogs;
  dialogs.ShowMessage = [](QWidget*, const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
  };
  dialogs.ChooseFile = [song](QWidget*, const QString&) {
    return QString::fromLocal8Bit(song);
  };
  dialogs.OpenUrl = [](const QUrl&) { return false; };
  morvel::MainWindow window(directory, std::move(dialogs));
  window.show();
  // Driven as a user drives it: choose the song, tick the item, Start.
  window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
  window.findChild<QAction*>(QStringLiteral("ShowScoreAction"))->trigger();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  morvel::ScorePreview* preview = window.Preview();
  if (preview == nullptr) {
    std::fprintf(stderr, "the conversion wrote no score\n");
    return 1;
  }
  if (preview->IsEngraving()) {
    QEventLoop loop;
    QObject::connect(preview, &morvel::ScorePreview::EngravingEnded, &loop,
                     &QEventLoop::quit);
    loop.exec();
  }
  if (preview->LastResult().Outcome != morvel::EngravingOutcome::Engraved) {
    const auto* label =
        preview->findChild<QLabel*>(QStringLiteral("EngravingLabel"));
    std::fprintf(stderr, "%s\n%s", qPrintable(label->text()),
                 qPrintable(preview->LastResult().Log));
    return 1;
  }
  preview->grab();
  RunEventsFor(kPageRenderingMs);
  return Save(*preview, fileName) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool preview = argc == 4 && std::string_view(argv[1]) == "--preview";
  if (argc != 2 && !preview) {
    std::fprintf(stderr,
                 "usage: %s <file.png>\n"
                 "       %s --preview <song.xrns> <file.png>\n",
                 argv[0], argv[0]);
    return 2;
  }
  // No display is needed; an explicit platform choice still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Numbers in the score never depend on the region, as in the program.
  std::setlocale(LC_NUMERIC, "C");

  // A fresh application directory: the picture shows the first start, and
  // no settings file, score or PDF is written beside this tool.
  QTemporaryDir directory;
  if (!directory.isValid()) {
    std::fprintf(stderr, "cannot create a temporary directory\n");
    return 1;
  }
  const std::string path =
      (directory.path() + QLatin1Char('/')).toUtf8().toStdString();
  return preview ? SavePreview(path, argv[2], argv[3])
                 : SaveWindow(path, argv[1]);
}
