// The window program: the converter's main window on Qt's event loop.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <clocale>

#include "core/temporary_files.h"
#include "ui/main_window.h"

namespace {

// The window keeps its settings, the unpacked song and the score beside the
// program. An installed program's folder (/usr/bin) is not the user's to
// write; the user's data folder stands in for it then.
QString ApplicationDirectory() {
  const QString programFolder = QCoreApplication::applicationDirPath();
  if (QFileInfo(programFolder).isWritable())
    return programFolder + QLatin1Char('/');
  const QString data =
      QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
  QDir().mkpath(data);
  return data + QLatin1Char('/');
}

}  // namespace

int main(int argc, char* argv[]) {
  morvel::InstallTemporaryFileCleanup();
  // QApplication takes every locale category from the environment, so the
  // score's date follows the user's regional format (LC_TIME).
  QApplication application(argc, argv);
  // Numbers in the score never depend on the region.
  std::setlocale(LC_NUMERIC, "C");

  morvel::MainWindow window(ApplicationDirectory().toUtf8().toStdString(),
                            morvel::StandardDialogs());
  window.show();
  return application.exec();
}
