// The window program: the converter's main window on Qt's event loop.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <clocale>
#include <cstdio>

#include "core/temporary_files.h"
#include "ui/main_window.h"
#include "ui/window_arguments.h"

namespace {

constexpr char kProgram[] = "morvel";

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

QStringList ArgumentList(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Asked before Qt opens a display, so they answer without one.
  const QString program = QString::fromLatin1(kProgram);
  const morvel::WindowArguments asked = morvel::ReadWindowArguments(
      ArgumentList(argc, argv), QDir::currentPath());
  if (asked.Help) {
    std::fputs(qPrintable(morvel::WindowHelpText(program)), stdout);
    return 0;
  }
  if (asked.Version) {
    std::printf("%s (MORVEL-Converter) %s\n", kProgram, MORVEL_VERSION);
    return 0;
  }

  morvel::InstallTemporaryFileCleanup();
  // QApplication takes every locale category from the environment, so the
  // score's date follows the user's regional format (LC_TIME).
  QApplication application(argc, argv);
  // Numbers in the score never depend on the region.
  std::setlocale(LC_NUMERIC, "C");

  // Qt has taken its own options out of argv by now.
  const morvel::WindowArguments arguments = morvel::ReadWindowArguments(
      ArgumentList(argc, argv), QDir::currentPath());
  if (!arguments.Error.isEmpty()) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program),
                 qPrintable(arguments.Error), qPrintable(program));
    return 2;
  }

  morvel::MainWindow window(ApplicationDirectory().toUtf8().toStdString(),
                            morvel::StandardDialogs());
  if (!arguments.Song.isEmpty()) window.OpenSong(arguments.Song);
  window.show();
  return application.exec();
}
