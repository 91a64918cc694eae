// The window program's command line: --help and --version, which answer
// before any display is opened, and the one song the window opens with.
#pragma once

#include <QString>
#include <QStringList>

namespace morvel {

/// What the command line asks of the window program.
struct WindowArguments {
  bool Help = false;     ///< -h or --help
  bool Version = false;  ///< --version
  QString Song;          ///< the song named, absolute; empty when none
  QString Error;         ///< why the command line is refused; empty when not
};

/// Reads `arguments` (the program's name first); a relative song is taken
/// from `workingDirectory`. Qt's own options must be taken out before.
WindowArguments ReadWindowArguments(const QStringList& arguments,
                                    const QString& workingDirectory);

/// The text --help prints.
QString WindowHelpText(const QString& program);

}  // namespace morvel
