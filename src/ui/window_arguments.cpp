/*
 * Turns the window program's argument list into flags, one song path and at most one complaint,
 * and builds the help text. Reading goes on to the end of the list after a complaint, so a later
 * --help still sets its flag. Nothing is printed here; the caller acts on the result.
 */
#include "ui/window_arguments.h"

#include <QDir>

namespace morvel {

WindowArguments ReadWindowArguments(const QStringList& arguments,
                                    const QString& workingDirectory) {
  WindowArguments read;
  QStringList songs;
  bool optionsEnded = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (optionsEnded || !argument.startsWith(QLatin1Char('-'))) {
      songs << argument;
    } else if (argument == QLatin1String("--")) {
      optionsEnded = true;
    } else if (argument == QLatin1String("-h") ||
               argument == QLatin1String("--help")) {
      read.Help = true;
    } else if (argument == QLatin1String("--version")) {
      // Only the first unknown option is kept, and it also takes precedence over the complaint
      // about several songs below.
      read.Version = true;
    } else if (read.Error.isEmpty()) {
      read.Error = QStringLiteral("unknown option %1").arg(argument);
    }
  }
  if (read.Error.isEmpty() && songs.size() > 1)
    read.Error = QStringLiteral("one song at a time, not %1: %2")
                     .arg(songs.size())
                     .arg(songs.join(QStringLiteral(", ")));
  // The song is filled in even beside an unknown option, but stays empty when several are named.
  // The path is worked out as text, so the file need not exist.
  if (songs.size() == 1)
    read.Song =
        QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(songs[0]));
  return read;
}

QString WindowHelpText(const QString& program) {
  return QStringLiteral(
             "Usage: %1 [SONG.xrns]\n"
             "Opens the MORVEL-Converter window, with SONG.xrns chosen when "
             "it is named.\n"
             "\n"
             "  -h, --help  show this help and exit\n"
             "  --version   show the version and exit\n"
             "\n"
             "Qt's own options (-platform, -style and the like) are taken "
             "too.\n"
             "\n"
             "Exit status: 0 when the window was closed or this help or the "
             "version shown,\n"
             "2 for a command line it does not take.\n")
      .arg(program);
}

}  // namespace morvel
