/*
 * Runs one ScoreEngraver and shows what it makes in a Qt PDF view. Engrave, and OpenListed for a
 * score without a current PDF, go through StartEngraving, which cancels, clears the window and
 * starts; the engraver's signals then come back to ShowStage, ShowFirstPage and ShowOutcome.
 * result_ names the score from the start but says Engraved only once its PDF is ready, and the
 * buttons depend on that. showsFirstPages_ marks the loaded pages as the opening bars', and
 * keptPage_ carries a page number over to the next engraving. UpdatePageControls derives labels
 * and buttons from this state, so it has to follow each change.
 */
#include "ui/score_preview.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>

namespace morvel {
namespace {

// The button has no parent yet; it gets one when BuildControls adds the row to the window's
// layout.
QPushButton* AddButton(QHBoxLayout* row, const char* name, const QString& text,
                       const QString& toolTip = QString()) {
  auto* button = new QPushButton(text);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(toolTip);
  row->addWidget(button);
  return button;
}

// Passing the size keeps text after a null byte; bytes that are not UTF-8 turn into replacement
// characters.
QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Line `number` (from 1) of a text file, trimmed; empty when it has none.
QString FileLine(const QString& fileName, int number) {
  // A file that cannot be opened gives the same empty string as a number past its end, and
  // ShowFailure then leaves the line out.
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  QTextStream in(&file);
  for (int line = 1; !in.atEnd(); ++line) {
    const QString text = in.readLine();
    if (line == number) return text.trimmed();
  }
  return QString();
}

}  // namespace

ScorePreview::ScorePreview(UrlOpener openUrl, QWidget* parent)
    : QWidget(parent, Qt::Window),
      openUrl_(std::move(openUrl)),
      engraver_(new ScoreEngraver(this)),
      document_(new QPdfDocument(this)) {
  setObjectName(QStringLiteral("ScorePreview"));
  setWindowTitle(QStringLiteral("MORVEL-Converter: score"));
  // Comes before the connections below, which need view_, and after document_ exists, which the
  // view is given.
  BuildControls();
  connect(engraver_, &ScoreEngraver::StageStarted, this,
          &ScorePreview::ShowStage);
  connect(engraver_, &ScoreEngraver::FirstPageReady, this,
          &ScorePreview::ShowFirstPage);
  connect(engraver_, &ScoreEngraver::Ended, this, &ScorePreview::ShowOutcome);
  connect(document_, &QPdfDocument::pageCountChanged, this,
          &ScorePreview::UpdatePageControls);
  connect(view_->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this,
          &ScorePreview::UpdatePageControls);
  // At most nine tenths of the free screen: with 1366 by 768 available, the window becomes 760
  // wide and 691 high.
  QSize size(760, 900);
  if (const QScreen* desktop = screen())
    size = size.boundedTo(desktop->availableGeometry().size() * 9 / 10);
  resize(size);
}

ScorePreview::~ScorePreview() {
  // The document, a child, goes after this object's own part and reports
  // its closing to slots that are gone by then.
  disconnect(document_, nullptr, this, nullptr);
  // Both are children of this window, and the document may be destroyed first; detached, the view
  // no longer follows a document that is closing.
  view_->setDocument(nullptr);
}

void ScorePreview::Engrave(const QString& score, const QString& songName,
                           const QByteArray& openingBars) {
  listed_.clear();
  partChoice_->hide();
  // Stored before StartEngraving, which takes the window title from it, and kept for OpenListed,
  // whose parts belong to the same song.
  songName_ = songName;
  StartEngraving(score, openingBars);
}

// Takes the full score from result_.Score, so it belongs after Engrave and before OpenListed,
// which puts a part's file there.
void ScorePreview::ListParts(const QList<ListedScore>& parts) {
  listed_.clear();
  const QSignalBlocker quiet(partChoice_);
  partChoice_->clear();
  partChoice_->hide();
  if (parts.isEmpty() || result_.Score.isEmpty()) return;
  listed_.append({QStringLiteral("Full score"), result_.Score});
  listed_.append(parts);
  // The full score holds index 0, so the index serves as the part number: Violin and Cello become
  // "Part 1: Violin" and "Part 2: Cello". An entry that is not a part shows its name alone but
  // still uses up a number.
  for (qsizetype i = 0; i < listed_.size(); ++i)
    partChoice_->addItem(
        i == 0 || !listed_[i].Part
            ? listed_[i].Name
            : QStringLiteral("Part %1: %2").arg(i).arg(listed_[i].Name));
  partChoice_->show();
}

void ScorePreview::OpenListed(int index) {
  if (index < 0 || index >= listed_.size()) return;
  const QString& score = listed_[index].Score;
  {
    // Brings the list in line when the call comes from code and not from the user's choice.
    const QSignalBlocker quiet(partChoice_);
    partChoice_->setCurrentIndex(index);
  }
  const QFileInfo written(score);
  // completeBaseName drops the last suffix alone, so song.v2.ly looks for song.v2.pdf.
  const QFileInfo pdf(written.path() + QLatin1Char('/') +
                      written.completeBaseName() + QStringLiteral(".pdf"));
  // A score engraved before is shown at once: going back to the full score
  // after a part costs no second engraving.
  if (!engraver_->IsRunning() && pdf.exists() &&
      pdf.lastModified() >= written.lastModified()) {
    // Fills in what the engraver would have reported. The MIDI's name is set without looking for
    // the file, and EngravingEnded is not emitted on this path.
    result_ = EngravingResult{};
    result_.Score = score;
    result_.Pdf = pdf.filePath();
    result_.Midi = written.path() + QLatin1Char('/') +
                   written.completeBaseName() + QStringLiteral(".midi");
    result_.Outcome = EngravingOutcome::Engraved;
    // Makes ShowAllPages open on keptPage_ and not on the page reached in the score shown before.
    showsFirstPages_ = false;
    // ShowAllPages hides the label on success but writes to it when the PDF cannot be loaded, and
    // an earlier success may have left it hidden.
    statusLabel_->show();
    ShowAllPages(result_.Pdf);
    UpdatePageControls();
    return;
  }
  StartEngraving(score, QByteArray());
}

void ScorePreview::StartEngraving(const QString& score,
                                  const QByteArray& openingBars) {
  const QString& songName = songName_;
  // Stopped before the busy state is shown, which its Cancelled would undo.
  engraver_->Cancel();
  // The old pages would pass for the new score's while LilyPond works.
  document_->close();
  showsFirstPages_ = false;
  // The default outcome is Failed, which keeps Open PDF off while LilyPond works; with the score
  // set, Open folder is usable at once.
  result_ = EngravingResult{};
  result_.Score = score;
  setWindowTitle(
      songName.isEmpty()
          ? QStringLiteral("MORVEL-Converter: score")
          : QStringLiteral("MORVEL-Converter: score of %1").arg(songName));
  previousLabel_->hide();
  statusLabel_->setText(QStringLiteral("Engraving the score with LilyPond..."));
  statusLabel_->show();
  busyBar_->show();
  cancelButton_->show();
  showLogButton_->hide();
  logText_->hide();
  logText_->clear();
  UpdatePageControls();
  show();
  raise();
  activateWindow();
  // Comes last because a missing LilyPond is reported from within Start: ShowOutcome must find the
  // busy bar and Cancel button already shown to hide them again.
  engraver_->Start(score, openingBars);
}

void ScorePreview::MarkAsPrevious() {
  if (result_.Score.isEmpty()) return;  // nothing engraved yet
  previousLabel_->setText(
      songName_.isEmpty()
          ? QStringLiteral("Previous score, not the last run's.")
          : QStringLiteral("Previous song's score (%1), not the last run's.")
                .arg(songName_));
  previousLabel_->show();
  // A second call finds the suffix there and leaves the title as it is; StartEngraving sets a
  // fresh one.
  setWindowTitle(windowTitle().endsWith(QStringLiteral(" (previous)"))
                     ? windowTitle()
                     : windowTitle() + QStringLiteral(" (previous)"));
}

void ScorePreview::CancelEngraving() { engraver_->Cancel(); }

bool ScorePreview::IsEngraving() const { return engraver_->IsRunning(); }

void ScorePreview::Prepare() { engraver_->Prepare(); }

void ScorePreview::closeEvent(QCloseEvent* event) {
  CancelEngraving();
  event->accept();
}

// Builds the widgets first, then lays them out, and connects last, as ConnectControls uses
// pointers from all three builders.
void ScorePreview::BuildControls() {
  QHBoxLayout* pages = BuildPageControls();
  previousLabel_ = new QLabel;
  previousLabel_->setObjectName(QStringLiteral("PreviousScoreLabel"));
  previousLabel_->setWordWrap(true);
  // Set apart from the page controls: it must not be overlooked.
  previousLabel_->setStyleSheet(QStringLiteral(
      "QLabel { background: #fff1b8; color: #5a3d00; font-weight: bold;"
      " padding: 4px; }"));
  QHBoxLayout* status = BuildStatusControls();
  BuildLogAndView();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(previousLabel_);
  layout->addLayout(pages);
  layout->addLayout(status);
  // While the log is open it gets one part of the spare height to the pages' three; hidden, it
  // takes none.
  layout->addWidget(logText_, 1);
  layout->addWidget(view_, 3);
  // A child hidden explicitly stays hidden when the window is shown, and ToggleLog reads that same
  // state.
  logText_->hide();
  previousLabel_->hide();
  busyBar_->hide();
  cancelButton_->hide();
  showLogButton_->hide();
  ConnectControls();
}

// The part choice, the page buttons and label, and what opens the files.
QHBoxLayout* ScorePreview::BuildPageControls() {
  auto* pages = new QHBoxLayout;
  partChoice_ = new QComboBox;
  partChoice_->setObjectName(QStringLiteral("PartChoice"));
  partChoice_->setToolTip(
      QStringLiteral("The full score, or a player's part, to show"));
  pages->addWidget(partChoice_);
  partChoice_->hide();
  previousButton_ =
      AddButton(pages, "PreviousPageButton", QStringLiteral("< Previous"));
  nextButton_ = AddButton(pages, "NextPageButton", QStringLiteral("Next >"));
  pageLabel_ = new QLabel;
  pageLabel_->setObjectName(QStringLiteral("PageLabel"));
  pages->addWidget(pageLabel_);
  pages->addStretch();
  zoomButton_ = AddButton(
      pages, "ZoomToWidthButton", QStringLiteral("Zoom to width"),
      QStringLiteral("Pages as wide as the window; off: whole pages"));
  zoomButton_->setCheckable(true);
  // Must agree with the zoom mode BuildLogAndView gives the view: the button is not connected yet,
  // so checking it changes no zoom.
  zoomButton_->setChecked(true);
  openPdfButton_ =
      AddButton(pages, "OpenPdfButton", QStringLiteral("Open PDF"),
                QStringLiteral("Opens the PDF in the desktop's viewer"));
  openFolderButton_ = AddButton(
      pages, "OpenFolderButton", QStringLiteral("Open folder"),
      QStringLiteral("Opens the folder with the score, its PDF and MIDI"));
  return pages;
}

// What the engraving is doing, and its log.
QHBoxLayout* ScorePreview::BuildStatusControls() {
  auto* status = new QHBoxLayout;
  statusLabel_ = new QLabel;
  statusLabel_->setObjectName(QStringLiteral("EngravingLabel"));
  statusLabel_->setWordWrap(true);
  statusLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status->addWidget(statusLabel_, 1);
  busyBar_ = new QProgressBar;
  busyBar_->setObjectName(QStringLiteral("EngravingProgress"));
  busyBar_->setRange(0, 0);  // LilyPond tells nothing of its progress
  status->addWidget(busyBar_);
  cancelButton_ =
      AddButton(status, "CancelEngravingButton", QStringLiteral("Cancel"));
  showLogButton_ =
      AddButton(status, "ShowLogButton", QStringLiteral("Show log"));
  return status;
}

void ScorePreview::BuildLogAndView() {
  logText_ = new QPlainTextEdit;
  logText_->setObjectName(QStringLiteral("LogText"));
  logText_->setReadOnly(true);
  // LilyPond shows where an error is by indenting the rest of the source line under the first
  // part; wrapping or a proportional font would lose that place.
  logText_->setLineWrapMode(QPlainTextEdit::NoWrap);
  logText_->setFont(QFont(QStringLiteral("monospace")));

  view_ = new QPdfView(this);
  view_->setObjectName(QStringLiteral("PdfView"));
  view_->setDocument(document_);
  // All pages scroll in one column, and scrolling changes the navigator's current page, which is
  // why the constructor listens to it as well as to the buttons.
  view_->setPageMode(QPdfView::PageMode::MultiPage);
  view_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
}

void ScorePreview::ConnectControls() {
  // May ask for page -1 or one past the end; ShowPage ignores both.
  connect(previousButton_, &QPushButton::clicked, this,
          [this] { ShowPage(view_->pageNavigator()->currentPage() - 1); });
  connect(nextButton_, &QPushButton::clicked, this,
          [this] { ShowPage(view_->pageNavigator()->currentPage() + 1); });
  connect(zoomButton_, &QPushButton::toggled, this, [this](bool toWidth) {
    view_->setZoomMode(toWidth ? QPdfView::ZoomMode::FitToWidth
                               : QPdfView::ZoomMode::FitInView);
  });
  // Reads result_ at the click, not when connected, so it opens the PDF of the score shown then.
  connect(openPdfButton_, &QPushButton::clicked, this,
          [this] { OpenUrl(QUrl::fromLocalFile(result_.Pdf)); });
  connect(openFolderButton_, &QPushButton::clicked, this, [this] {
    OpenUrl(QUrl::fromLocalFile(QFileInfo(result_.Score).absolutePath()));
  });
  connect(cancelButton_, &QPushButton::clicked, this,
          &ScorePreview::CancelEngraving);
  connect(showLogButton_, &QPushButton::clicked, this,
          &ScorePreview::ToggleLog);
  // `activated` comes from the user's choice alone, so setCurrentIndex in OpenListed does not lead
  // back here. It also comes when the current entry is chosen again.
  connect(partChoice_, &QComboBox::activated, this, &ScorePreview::OpenListed);
}

// Has to be called while the old pages are still loaded, since StartEngraving closes them.
// ShowOutcome sets the page back to 0, so it does not carry into a later engraving.
void ScorePreview::KeepPage() {
  keptPage_ =
      document_->pageCount() > 0 ? view_->pageNavigator()->currentPage() : 0;
}

void ScorePreview::ShowStage(EngravingStage stage) {
  statusLabel_->setText(
      stage == EngravingStage::FirstPage
          ? QStringLiteral("Engraving the score with LilyPond: first page...")
          : QStringLiteral("Engraving the score with LilyPond: all pages..."));
}

void ScorePreview::ShowFirstPage(const QString& pdf) {
  // A failure here ends nothing: the whole score is still being engraved, and ShowAllPages loads
  // its PDF later.
  if (document_->load(pdf) != QPdfDocument::Error::None) return;
  // Set before ShowPage, which refreshes the label and then says "so far".
  showsFirstPages_ = true;
  statusLabel_->setText(QStringLiteral(
      "Engraving the score with LilyPond: all pages (the first is shown)..."));
  // The opening bars may have fewer pages than the score had: a kept index of 4 with two pages
  // loaded gives index 1, the second page.
  ShowPage(std::clamp(keptPage_, 0, document_->pageCount() - 1));
  emit FirstPageShown();
}

void ScorePreview::ShowOutcome(const EngravingResult& result) {
  // Stored first, as the page controls refreshed further down read the outcome from here.
  result_ = result;
  busyBar_->hide();
  cancelButton_->hide();
  logText_->setPlainText(result.Log);
  // The opening bars' pages go with their file, which the engraving removed.
  if (showsFirstPages_ && result.Outcome != EngravingOutcome::Engraved) {
    document_->close();
    showsFirstPages_ = false;
  }
  switch (result.Outcome) {
    case EngravingOutcome::Engraved:
      ShowAllPages(result.Pdf);
      break;
    case EngravingOutcome::Failed:
      ShowFailure(result);
      break;
    case EngravingOutcome::Cancelled:
      statusLabel_->setText(
          QStringLiteral("Engraving cancelled; no PDF was written."));
      break;
    case EngravingOutcome::LilyPondMissing:
      statusLabel_->setText(ToQString(std::string(kLilyPondMissingMessage)));
      break;
  }
  keptPage_ = 0;
  UpdatePageControls();
  // Emitted last, so that a listener finds the result, the pages and the buttons settled.
  emit EngravingEnded();
}

// ShowOutcome leaves showsFirstPages_ set after a success so that the page can be worked out here.
// With page index 4 kept and index 1 showing, the larger, 4, wins; with 0 kept and the user on
// index 2, it is 2.
void ScorePreview::ShowAllPages(const QString& pdf) {
  // Paging on while the first pages were shown wins over the kept page.
  const int page =
      showsFirstPages_
          ? std::max(view_->pageNavigator()->currentPage(), keptPage_)
          : keptPage_;
  // Cleared after the page is chosen but before load, whose change of page count already rewrites
  // the label.
  showsFirstPages_ = false;
  if (document_->load(pdf) != QPdfDocument::Error::None) {
    statusLabel_->setText(
        QStringLiteral("The PDF %1 cannot be shown.").arg(pdf));
    return;
  }
  statusLabel_->hide();
  ShowPage(std::clamp(page, 0, document_->pageCount() - 1));
}

void ScorePreview::ShowFailure(const EngravingResult& result) {
  QString text = QStringLiteral("LilyPond could not engrave the score.");
  if (result.FirstError) {
    const LilyPondError& error = *result.FirstError;
    // With a line number the message is shown with the file's name and that line of the score;
    // without one, the error's whole text stands alone.
    if (error.Line) {
      // File name and message go in with one call, so a "%3" within the file name is not taken for
      // a placeholder.
      text += QStringLiteral("\nLine %1 of %2: %3")
                  .arg(*error.Line)
                  .arg(QFileInfo(result.Score).fileName(),
                       ToQString(error.Message));
      const QString scoreLine = FileLine(result.Score, *error.Line);
      if (!scoreLine.isEmpty()) text += QStringLiteral("\n    ") + scoreLine;
    } else {
      text += QLatin1Char('\n') + ToQString(error.Text);
    }
  }
  statusLabel_->setText(text);
  // StartEngraving hides the log but leaves the button's text, which may still say "Hide log".
  showLogButton_->setText(QStringLiteral("Show log"));
  showLogButton_->setVisible(!result.Log.isEmpty());
}

void ScorePreview::ShowPage(int page) {
  if (page < 0 || page >= document_->pageCount()) return;
  QPdfPageNavigator* navigator = view_->pageNavigator();
  // Goes to the top of the page and passes the present zoom on, so that paging does not change it.
  navigator->jump(page, QPointF(), navigator->currentZoom());
  // A jump to the page already current need not emit a change, yet the label may need new wording.
  UpdatePageControls();
}

void ScorePreview::UpdatePageControls() {
  const int count = document_->pageCount();
  const int current = view_->pageNavigator()->currentPage();
  QString pages;
  if (count > 0)
    pages = (showsFirstPages_ ? QStringLiteral("Page %1 of %2 so far")
                              : QStringLiteral("Page %1 of %2"))
                .arg(current + 1)
                .arg(count);
  pageLabel_->setText(pages);
  previousButton_->setEnabled(count > 0 && current > 0);
  // Page numbers count from 0: of three pages the last is 2, and 3 < 3 turns the button off. An
  // empty document does so too.
  nextButton_->setEnabled(current + 1 < count);
  zoomButton_->setEnabled(count > 0);
  // Pages alone are not enough: the opening bars' pages are loaded while the score's own PDF is
  // still being made.
  openPdfButton_->setEnabled(count > 0 &&
                             result_.Outcome == EngravingOutcome::Engraved);
  openFolderButton_->setEnabled(!result_.Score.isEmpty());
}

void ScorePreview::OpenUrl(const QUrl& url) {
  // An empty opener would throw through Qt's event loop.
  if (openUrl_ && openUrl_(url)) return;
  statusLabel_->setText(
      QStringLiteral("No program to open %1 is installed here.")
          .arg(QDir::toNativeSeparators(url.toLocalFile())));
  // The label is hidden while a whole score is shown, so the message would go unseen without this.
  statusLabel_->show();
}

void ScorePreview::ToggleLog() {
  // isHidden tells whether the log itself was hidden, whether or not the window is on screen,
  // which isVisible would mix in.
  const bool show = logText_->isHidden();
  logText_->setVisible(show);
  showLogButton_->setText(show ? QStringLiteral("Hide log")
                               : QStringLiteral("Show log"));
}

}  // namespace morvel
