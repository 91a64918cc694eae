/*
 * Presents a finished run's message, the files it wrote and a button for their folder in a dialog
 * that can be reused from run to run. The constructor builds the widgets once; Show fills them
 * from a RunResult and hides what does not apply. OpenFolder works on the folder the last Show
 * stored and puts a hint in the box when the opener reports failure.
 */
#include "ui/result_box.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvel {

QString WrittenFilesText(const RunResult& result) {
  if (result.Files.isEmpty()) return QString();
  // Files a.ly and a.pdf in /tmp/x give "Written to /tmp/x:" and two indented lines, with no line
  // break at the end.
  QString text = QStringLiteral("Written to %1:")
                     .arg(QDir::toNativeSeparators(result.Folder));
  for (const QString& file : result.Files)
    text += QStringLiteral("\n  ") + file;
  return text;
}

ResultBox::ResultBox(UrlOpener openUrl, QWidget* parent)
    : QDialog(parent), openUrl_(std::move(openUrl)) {
  setObjectName(QStringLiteral("ResultBox"));
  setWindowTitle(QStringLiteral("MORVEL-Converter"));
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  text_ = new QLabel(this);
  text_->setObjectName(QStringLiteral("ResultText"));
  files_ = new QLabel(this);
  files_->setObjectName(QStringLiteral("ResultFiles"));
  noOpener_ = new QLabel(this);
  noOpener_->setObjectName(QStringLiteral("NoOpenerLabel"));
  for (QLabel* label : {text_, files_, noOpener_}) {
    // Plain text keeps a path or an error that quotes XML tags readable.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
  }
  noOpener_->setWordWrap(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  openFolder_ = buttons->addButton(QStringLiteral("Open &folder"),
                                   QDialogButtonBox::ActionRole);
  openFolder_->setObjectName(QStringLiteral("OpenFolderButton"));
  // An action button leaves the box open, beside the file manager.
  connect(openFolder_, &QPushButton::clicked, this, &ResultBox::OpenFolder);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
}

void ResultBox::Show(const RunResult& result) {
  // Copied, because the button is clicked after Show has returned and `result` may be gone.
  folder_ = result.Folder;
  text_->setText(result.Text);
  files_->setText(WrittenFilesText(result));
  files_->setVisible(!result.Files.isEmpty());
  openFolder_->setVisible(!result.Files.isEmpty());
  // A hint left from an earlier run would name that run's folder.
  noOpener_->hide();
  adjustSize();
  show();
  // A box that is already open may lie behind the window, and show() alone would not bring it
  // forward.
  raise();
}

void ResultBox::OpenFolder() {
  if (openUrl_(QUrl::fromLocalFile(folder_))) return;
  noOpener_->setText(
      QStringLiteral("No program to open folders is installed here (such as "
                     "a file manager); the files are in %1.")
          .arg(QDir::toNativeSeparators(folder_)));
  noOpener_->show();
  // The hint takes room the box did not have while it was hidden.
  adjustSize();
}

}  // namespace morvel
