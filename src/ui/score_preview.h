// The window that shows an engraved score: LilyPond runs in the background
// behind a busy bar that names its stage and a Cancel button; the first page
// appears as soon as the opening bars are engraved, all pages when the whole
// score is, with page navigation, zoom to width and hand-offs to the
// desktop's own viewer and file manager. LilyPond's errors and a missing
// LilyPond are shown here.
#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>

#include "ui/score_engraver.h"

class QCloseEvent;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace morvel {

/// Opens a URL with the desktop (QDesktopServices::openUrl in the program).
using UrlOpener = std::function<bool(const QUrl& url)>;

/// A score the preview lists to open: a player's part beside the full score.
struct ListedScore {
  QString Name;
  QString Score;     ///< the .ly file; its PDF goes beside it
  bool Part = true;  ///< listed by its number as a part; else by name
};

class ScorePreview : public QWidget {
  Q_OBJECT

 public:
  explicit ScorePreview(UrlOpener openUrl, QWidget* parent = nullptr);
  ~ScorePreview() override;

  /// Shows the window and starts engraving `score` (a .ly file) of the song
  /// `songName`; the PDF and MIDI go beside it. Returns at once.
  /// `openingBars`, a LilyPond score of the first bars alone, is engraved
  /// first and shown until all pages are ready; none: all pages at once.
  void Engrave(const QString& score, const QString& songName = QString(),
               const QByteArray& openingBars = QByteArray());
  /// Lists the full score of the last Engrave and `parts` to open in its
  /// place; none hides the list, which each Engrave empties.
  void ListParts(const QList<ListedScore>& parts);
  /// Opens entry `index` of the list (0: the full score): its PDF when one
  /// as new as the score is there and nothing engraves, else engraves it.
  void OpenListed(int index);
  /// Says plainly that the pages shown are an earlier run's score, until
  /// the next Engrave.
  void MarkAsPrevious();
  void CancelEngraving();
  bool IsEngraving() const;
  /// The next Engrave opens on the page shown now (or the last there is)
  /// rather than on the first: the same song, engraved anew.
  void KeepPage();
  /// Starts a LilyPond ahead for the next score's first page.
  void Prepare();
  /// Whether the pages shown are the opening bars' while all pages engrave.
  bool ShowsFirstPages() const { return showsFirstPages_; }
  const QPdfDocument& Document() const { return *document_; }
  /// How the last engraving ended; Failed before any.
  const EngravingResult& LastResult() const { return result_; }

 signals:
  /// The opening bars' pages are shown; all pages are still engraving.
  void FirstPageShown();
  /// The engraving ended, whichever way; the window shows the outcome.
  void EngravingEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  QHBoxLayout* BuildPageControls();
  QHBoxLayout* BuildStatusControls();
  void BuildLogAndView();
  void ConnectControls();
  void StartEngraving(const QString& score, const QByteArray& openingBars);
  void ShowStage(EngravingStage stage);
  void ShowFirstPage(const QString& pdf);
  void ShowOutcome(const EngravingResult& result);
  /// Loads the whole score's PDF, on the page the user was on.
  void ShowAllPages(const QString& pdf);
  void ShowFailure(const EngravingResult& result);
  void ShowPage(int page);
  void UpdatePageControls();
  void ToggleLog();
  void OpenUrl(const QUrl& url);

  UrlOpener openUrl_;
  ScoreEngraver* engraver_ = nullptr;
  QPdfDocument* document_ = nullptr;
  QPdfView* view_ = nullptr;
  QLabel* previousLabel_ = nullptr;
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
  QComboBox* partChoice_ = nullptr;
  QList<ListedScore> listed_;  ///< the full score first; empty: no parts
  EngravingResult result_;
  QString songName_;
  bool showsFirstPages_ = false;
  int keptPage_ = 0;  ///< the page a new engraving opens on
};

}  // namespace morvel
