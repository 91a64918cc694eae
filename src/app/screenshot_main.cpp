// Saves a picture of the main window as it opens, so the README's picture is
// made by the program itself: morvel-screenshot <file.png>
#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.png>\n", argv[0]);
    return 2;
  }
  // No display is needed; an explicit platform choice still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);

  // A fresh application directory: the picture shows the first start, and
  // no settings file is written beside this tool.
  QTemporaryDir directory;
  if (!directory.isValid()) {
    std::fprintf(stderr, "cannot create a temporary directory\n");
    return 1;
  }
  morvel::WindowDialogs dialogs = morvel::StandardDialogs();
  morvel::MainWindow window(
      (directory.path() + QLatin1Char('/')).toUtf8().toStdString(), dialogs);
  window.show();
  const QString fileName = QString::fromLocal8Bit(argv[1]);
  if (!window.grab().save(fileName, "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
