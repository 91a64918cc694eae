// Where the window keeps its settings file and its work files (the
// unpacked song and the fixed score). A program run from its build folder
// keeps both beside itself; an installed one never writes beside itself.
#pragma once

#include <QString>
#include <string>

namespace morvel {

/// The window's two folders, each ending with '/'.
struct WindowFolders {
  std::string Settings;  ///< MORVEL.ini
  std::string Work;      ///< the unpacked song and the fixed score
};

/// Whether the program in `programFolder` counts as installed: the folder
/// is a `bin` folder (bin, sbin, ...), is not writable, or has the
/// program's desktop entry installed beside it in ../share.
bool IsInstalledProgramFolder(const QString& programFolder);

/// `programFolder` for both, or, for an installed program, the user's XDG
/// config folder ($XDG_CONFIG_HOME/morvel) for the settings and the XDG
/// data folder ($XDG_DATA_HOME/morvel) for the work files, made when
/// missing.
WindowFolders ChooseWindowFolders(const QString& programFolder);

}  // namespace morvel
