// The window program: the converter's main window on Qt's event loop.
#include <QApplication>
#include <clocale>

#include "core/temporary_files.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
  morvel::InstallTemporaryFileCleanup();
  // QApplication takes every locale category from the environment, so the
  // score's date follows the user's regional format (LC_TIME).
  QApplication application(argc, argv);
  // Numbers in the score never depend on the region.
  std::setlocale(LC_NUMERIC, "C");

  const QString applicationDirectory =
      QCoreApplication::applicationDirPath() + QLatin1Char('/');
  morvel::MainWindow window(applicationDirectory.toUtf8().toStdString(),
                            morvel::StandardDialogs());
  window.show();
  return application.exec();
}
