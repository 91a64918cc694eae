// The converter's one window: it holds the user's choices, runs the
// conversion from its Start button and shows the progress, status and
// messages the run reports back through RunObserver.
#pragma once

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
#include "ui/score_preview.h"

class QAction;
class QCloseEvent;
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

/// The modal dialogs the window opens; tests put their own in.
struct WindowDialogs {
  /// A modal box with `text` and an OK button; returns when it is closed.
  std::function<void(QWidget* parent, const QString& text)> ShowMessage;
  /// A modal file-open dialog; returns the chosen path, empty on cancel.
  std::function<QString(QWidget* parent, const QString& filter)> ChooseFile;
  /// Hands a file or folder to the desktop's own program for it.
  UrlOpener OpenUrl;
};

/// The desktop's own dialogs: QMessageBox, QFileDialog and
/// QDesktopServices.
WindowDialogs StandardDialogs();

/// The file dialog's filter for song archives.
inline constexpr char kSongFileFilter[] = "Renoise File (*.xrns)";

class MainWindow : public QWidget, public RunObserver {
  Q_OBJECT

 public:
  /// `applicationDirectory` ends with '/'; the settings file, the extracted
  /// song and the score live there.
  MainWindow(std::string applicationDirectory, WindowDialogs dialogs,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  /// Chooses the song at `path`, as the file dialog does.
  void OpenSong(const QString& path);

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

 protected:
  void closeEvent(QCloseEvent* event) override;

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

 private:
  void ShapeWindow();
  void AddMenuBar();
  /// What the "Readable score" item asks of the run; a control moved from
  /// its starting value counts as the user's own choice.
  ReadableRequest ReadableChoices() const;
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
  QAction* partsAction_ = nullptr;   ///< enabled with the readable score
  std::vector<PartFile> parts_;      ///< the last run's, for the preview
  ScorePreview* preview_ = nullptr;  ///< a child window, deleted with this
  MenuChoices menu_;
};

}  // namespace morvel
