// The window that shows an engraved score: LilyPond runs in the background
// behind a busy bar and a Cancel button, then the PDF's pages appear with
// page navigation, zoom to width and hand-offs to the desktop's own viewer
// and file manager. LilyPond's errors and a missing LilyPond are shown here.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

#include "ui/score_engraver.h"

class QCloseEvent;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace morvel {

/// Opens a URL with the desktop (QDesktopServices::openUrl in the program).
using UrlOpener = std::function<bool(const QUrl& url)>;

class ScorePreview : public QWidget {
  Q_OBJECT

 public:
  explicit ScorePreview(UrlOpener openUrl, QWidget* parent = nullptr);
  ~ScorePreview() override;

  /// Shows the window and starts engraving `score` (a .ly file); the PDF
  /// and MIDI go beside it. Returns at once.
  void Engrave(const QString& score);
  void CancelEngraving();
  bool IsEngraving() const;
  const QPdfDocument& Document() const { return *document_; }
  /// How the last engraving ended; Failed before any.
  const EngravingResult& LastResult() const { return result_; }

 signals:
  /// The engraving ended, whichever way; the window shows the outcome.
  void EngravingEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void ShowOutcome(const EngravingResult& result);
  void ShowFailure(const EngravingResult& result);
  void ShowPage(int page);
  void UpdatePageControls();
  void ToggleLog();
  void OpenUrl(const QUrl& url);

  UrlOpener openUrl_;
  ScoreEngraver* engraver_ = nullptr;
  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QProgressBar* busyBar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* showLogButton_ = nullptr;
  QPlainTextEdit* logText_ = nullptr;
  QPushButton* previousButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QLabel* pageLabel_ = nullptr;
  QPushButton* zoomButton_ = nullptr;
  QPushButton* openPdfButton_ = nullptr;
  QPushButton* openFolderButton_ = nullptr;
  EngravingResult result_;
};

}  // namespace morvel
