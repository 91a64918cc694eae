// The window program: the converter's main window on Qt's event loop.
#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdio>

#include "core/temporary_files.h"
#include "ui/main_window.h"
#include "ui/window_arguments.h"
#include "ui/window_folders.h"

namespace {

constexpr char kProgram[] = "morvel";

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

  // Beside the program in its build folder; an installed program keeps
  // them in the user's XDG folders.
  morvel::MainWindow window(
      morvel::ChooseWindowFolders(QCoreApplication::applicationDirPath()),
      morvel::StandardDialogs());
  if (!arguments.Song.isEmpty()) window.OpenSong(arguments.Song);
  window.show();
  return application.exec();
}
