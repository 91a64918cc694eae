// The run's final message as a box that stays open beside the window (the
// preview can be paged meanwhile): the counts, the files the run wrote and
// a button that opens their folder with the desktop's file manager.
#pragma once

#include <QDialog>
#include <QStringList>

#include "ui/score_preview.h"

class QLabel;

namespace morvel {

/// What a finished run wrote.
struct RunResult {
  QString Text;       ///< the run's final message
  QString Folder;     ///< where the files are; empty: none were written
  QStringList Files;  ///< their names in Folder, the score first
};

class ResultBox : public QDialog {
  Q_OBJECT

 public:
  ResultBox(UrlOpener openUrl, QWidget* parent);

  /// Shows `result` in place of what the box showed before.
  void Show(const RunResult& result);

 private:
  void OpenFolder();

  UrlOpener openUrl_;
  QString folder_;
  QLabel* text_ = nullptr;
  QLabel* files_ = nullptr;
  QLabel* noOpener_ = nullptr;
  QPushButton* openFolder_ = nullptr;
};

/// The lines that name the files of `result` below its text.
QString WrittenFilesText(const RunResult& result);

}  // namespace morvel
