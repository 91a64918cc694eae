// The converter's one window: it holds the user's choices, runs the
// conversion from its Start button and shows the progress, status and
// messages the run reports back through RunObserver.
#pragma once

#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "run/conversion_run.h"
#include "ui/menu_choices.h"
#include "ui/parts_panel.h"
#include "ui/result_box.h"
#include "ui/score_preview.h"
#include "ui/window_folders.h"

class QAction;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QFileSystemWatcher;
class QMenu;
class QMenuBar;
class QListWidgetItem;
class QRadioButton;
namespace Ui {
class MainWindow;
}

namespace morvel {

/// The choices the window holds and hands to each run.
struct WindowState {
  ConversionSettings Settings;
  TrackSettings Tracks;
};

/// The dialogs the window opens; tests put their own in.
struct WindowDialogs {
  /// A modal box with `text`, the `reason` (may be empty) below it and an
  /// OK button; returns when it is closed.
  std::function<void(QWidget* parent, const QString& text,
                     const QString& reason)>
      ShowMessage;
  /// A modal file-open dialog; returns the chosen path, empty on cancel.
  std::function<QString(QWidget* parent, const QString& filter)> ChooseFile;
  /// Hands a file or folder to the desktop's own program for it.
  UrlOpener OpenUrl;
  /// A finished run's result, in a box that does not block the window and
  /// the preview; returns at once. None: ShowMessage shows it.
  std::function<void(QWidget* parent, const RunResult& result)> ShowResult;
};

/// The desktop's own dialogs: QMessageBox, QFileDialog, QDesktopServices
/// and a ResultBox.
WindowDialogs StandardDialogs();

/// The file dialog's filter for song archives.
inline constexpr char kSongFileFilter[] = "Renoise File (*.xrns)";

class MainWindow : public QWidget, public RunObserver {
  Q_OBJECT

 public:
  /// `applicationDirectory` ends with '/'; the settings file, the extracted
  /// song and the fixed score live there.
  MainWindow(std::string applicationDirectory, WindowDialogs dialogs,
             QWidget* parent = nullptr);
  /// The settings file in folders.Settings, the work files in folders.Work.
  MainWindow(WindowFolders folders, WindowDialogs dialogs,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  /// Chooses the song at `path`, as the file dialog does, and follows it.
  void OpenSong(const QString& path);
  /// Where the next run writes its score: beside the song under its name,
  /// or the fixed name in the work folder.
  QString ScorePath() const;

  /// The records the window shares with the conversion run.
  const WindowState& State() const { return state_; }
  /// The window with the engraved score; null until the score was first
  /// asked to be shown (made hidden then, it opens with the first score).
  ScorePreview* Preview() const { return preview_; }

  void CollectSettings(ConversionSettings& settings) override;
  void SetStatusText(std::string_view text) override;
  void SetProgressRange(int32_t minimum, int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;
  void SetProgressVisible(bool visible) override;
  void SetStartEnabled(bool enabled) override;
  void Repaint() override;
  void ShowMessage(std::string_view text) override;
  /// Starts engraving at once when the score is to be shown, so that
  /// LilyPond works while the final message is open.
  void ScoreInPlace(std::string_view openingBars) override;
  /// Keeps the parts for the preview to list.
  void PartsInPlace(const std::vector<PartFile>& parts) override;
  /// Keeps the lead sheet for the preview to list after the parts.
  void LeadSheetInPlace(const std::string& path) override;
  /// Kept for the next message, below it and in the status line.
  void ReportProblem(std::string_view reason) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  /// A new font (or its fallback) sizes the form's captions anew.
  void changeEvent(QEvent* event) override;

 private slots:
  void Button1Click();
  void Button2Click();
  void CheckBox4Change(bool checked);
  void CheckBox5Change(bool checked);
  void CheckListBox1Click();
  void CheckListBox1ClickCheck(QListWidgetItem* item);
  void RadioButton5Change(bool checked);
  void RadioButton6Change(bool checked);
  void RadioButton7Change(bool checked);
  void RadioButton8Change(bool checked);
  void TrackBar1Change(int position);
  void ReadableScoreToggled(bool checked);
  void ShowScoreToggled(bool checked);
  void MusicXmlToggled(bool checked);
  void PartsToggled(bool checked);
  void LeadSheetToggled(bool checked);
  void BesideSongToggled(bool checked);
  void FollowSongToggled(bool checked);
  void ShowManual();
  void ShowAbout();
  /// The song's file or folder changed: waits for the writes to settle.
  void SongMayHaveChanged();
  /// Converts the song anew when it was saved since the last run.
  void FollowSong();

 private:
  void ShapeWindow();
  void AddMenuBar();
  void AddFileMenu();
  void AddHelpMenu();
  void ShowRecentSongs();
  /// Widens each caption and control to its text, and the boxes and the
  /// window around them; the form's places stay where they fit.
  void FitFormToText();
  /// Shows a message with its reason, which the status line shows too.
  void Tell(const QString& text, const QString& reason = QString());
  /// Watches the chosen song, and its folder for a save that replaces it.
  void WatchSong();
  /// What the last run wrote, for its final message.
  RunResult WrittenFiles() const;
  /// What a readable score (`enabled`), or the default one, asks of the
  /// run; a control moved from its starting value counts as the user's own
  /// choice.
  ReadableRequest ReadableChoices(bool enabled) const;
  /// With the readable score asked for, the parts table shows the chosen
  /// song's parts as the choices now make them.
  void FollowParts();
  /// The parts table below the form, shown with the readable score; the
  /// window grows by it.
  void PlaceParts();
  void FormCreate(std::string applicationDirectory);
  void FormClose();
  void InitialiseControls();
  void ConnectHandlers();
  void ShowSongFile();
  /// Puts the chosen song's track names beside the track numbers.
  void ShowTrackNames();
  void ShowTrack(int track);
  void EnableTrackControls(bool enabled);
  void StoreClef(int clef, bool checked);
  /// Track number of the first selected list item.
  std::optional<int> SelectedTrack() const;
  bool IsTrackChecked(int track) const;
  /// Opens the preview and engraves the score the run just wrote, its
  /// opening bars first.
  void EngraveScore(std::string_view openingBars);
  /// The preview, made hidden when there is none yet.
  ScorePreview& PreviewWindow();
  /// With the preview asked for, a LilyPond starts ahead so that the next
  /// Start's first page comes sooner.
  void PrepareEngraving();

  std::unique_ptr<Ui::MainWindow> ui_;
  std::array<QRadioButton*, 4> clefButtons_{};  ///< clefs 1 to 4
  WindowDialogs dialogs_;
  WindowState state_;
  QMenuBar* menuBar_ = nullptr;
  QAction* readableAction_ = nullptr;
  QAction* showScoreAction_ = nullptr;
  QAction* musicXmlAction_ = nullptr;
  QAction* partsAction_ = nullptr;      ///< enabled with the readable score
  QAction* leadSheetAction_ = nullptr;  ///< enabled with the readable score
  QAction* besideSongAction_ = nullptr;
  QAction* followSongAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  std::vector<PartFile> parts_;      ///< the last run's, for the preview
  std::string leadSheet_;            ///< the last run's, or empty
  ScorePreview* preview_ = nullptr;  ///< a child window, deleted with this
  PartsPanel* partsPanel_ = nullptr;
  QSize formSize_;  ///< the form's, with the menu above it
  MenuChoices menu_;
  std::string settingsDirectory_;
  QString problem_;                      ///< the reason for the next message
  std::optional<QString> writtenScore_;  ///< this run's, until its message
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer followTimer_;  ///< lets a save settle before the song is read
  QString songStamp_;   ///< the song as the last run (or opening) saw it
  bool running_ = false;
  bool followPending_ = false;  ///< saved again while a run held the window
  bool shaped_ = false;         ///< the form is complete, fit to its text
};

}  // namespace morvel
