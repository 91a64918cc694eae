/*
 * Picks the window's settings and work folders from the folder the program runs in. A build folder
 * serves for both as it is. For an installed program the user's config and data folders are used
 * instead, and only then is a folder made on disk.
 */
#include "ui/window_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace morvel {
namespace {

constexpr char kFolderName[] = "morvel";

// Cleaning drops a trailing slash except from the root, so "/a" and "/a/" both give "/a/", and "/"
// stays "/".
std::string WithSlash(const QString& folder) {
  QString path = QDir::cleanPath(folder);
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path.toUtf8().toStdString();
}

// The generic locations honour $XDG_CONFIG_HOME and $XDG_DATA_HOME and do
// not depend on the application's name, which a test program has too.
QString UserFolder(QStandardPaths::StandardLocation location) {
  const QString folder = QStandardPaths::writableLocation(location) +
                         QLatin1Char('/') + QLatin1String(kFolderName);
  QDir().mkpath(folder);
  return folder;
}

}  // namespace

bool IsInstalledProgramFolder(const QString& programFolder) {
  const QDir folder(programFolder);
  if (folder.dirName().endsWith(QLatin1String("bin"))) return true;
  // A folder that does not exist is not writable either, so it counts as installed.
  if (!QFileInfo(programFolder).isWritable()) return true;
  return QFileInfo::exists(
      folder.filePath(QStringLiteral("../share/applications/morvel.desktop")));
}

WindowFolders ChooseWindowFolders(const QString& programFolder) {
  if (!IsInstalledProgramFolder(programFolder))
    return {WithSlash(programFolder), WithSlash(programFolder)};
  return {WithSlash(UserFolder(QStandardPaths::GenericConfigLocation)),
          WithSlash(UserFolder(QStandardPaths::GenericDataLocation))};
}

}  // namespace morvel
