/*
 * Runs the converter's main window: it restores saved choices, opens a song, keeps the choices for
 * its tracks and starts conversions. Notation choices stay in the controls until they are
 * collected, while track choices go straight into the shared state under the selected track. A run
 * is one blocking call that reports back through this window's methods; they note the files
 * written, and the closing message turns them into a result list. A file watcher and a short timer
 * lead saves of the song back to the same start handler.
 */
#include "ui/main_window.h"

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <exception>
#include <utility>

#include "core/choices.h"
#include "core/messages.h"
#include "core/text.h"
#include "run/song_tracks.h"
#include "ui/settings_file.h"
#include "ui/track_name_delegate.h"
#include "ui_main_window.h"

namespace morvel {
namespace {

// The slider shows octave shifts -3 to +3 as positions 0 to 6.
constexpr int kOctaveSliderOffset = 3;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }

template <typename Numbers>
QStringList NumberTexts(const Numbers& numbers) {
  QStringList texts;
  for (const int number : numbers) texts << QString::number(number);
  return texts;
}

// A value missing from the list selects nothing, because findText returns -1. The callers pass the
// selection as text, so it must be spelled as the items are.
void FillComboBox(QComboBox* box, const QStringList& items,
                  const QString& selected) {
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(box->findText(selected));
}

// exec runs its own event loop until the box is closed, so timers and file watches can still fire
// behind it, even in the middle of a conversion.
void ShowMessageBox(QWidget* parent, const QString& text,
                    const QString& reason) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MORVEL-Converter"), text,
                  QMessageBox::Ok, parent);
  // Plain text keeps an error that quotes XML tags readable.
  box.setTextFormat(Qt::PlainText);
  if (!reason.isEmpty()) box.setInformativeText(reason);
  box.exec();
}

// One box for the results: a new run's replaces the last one's.
void ShowResultBox(QWidget* parent, const RunResult& result) {
  ResultBox* box = parent->findChild<ResultBox*>();
  if (box == nullptr)
    box = new ResultBox(
        [](const QUrl& url) {
          // A file manager that cannot be started says nothing.
          return QDesktopServices::openUrl(url);
        },
        parent);
  box->Show(result);
}

// A song dropped on the window: one local file named *.xrns.
QString DroppedSong(const QMimeData* data) {
  // Several files at once are refused rather than the first one taken. The name's ending decides
  // and case is ignored, so SONG.XRNS passes; whether the file can be read is not looked at here.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
    return QString();
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return QString();
  const QString path = url.toLocalFile();
  return path.endsWith(QLatin1String(".xrns"), Qt::CaseInsensitive) ? path
                                                                    : QString();
}

// The song file as one text: its identity, size and time of change, which a
// save (in place or by replacing the file) alters; empty when it is gone.
QString SongStamp(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return QString();
  // The inode changes when a new file is renamed over the old one, and the nanoseconds tell apart
  // two saves within one second that leave the size alone.
  return QStringLiteral("%1:%2:%3:%4:%5")
      .arg(status.st_dev)
      .arg(status.st_ino)
      .arg(status.st_size)
      .arg(status.st_mtim.tv_sec)
      .arg(status.st_mtim.tv_nsec);
}

// A save settles before the song is read again: Renoise writes a new file
// and renames it over the old one, which raises several changes in a row.
constexpr int kFollowDelayMs = 300;

QString VersionText() {
  return QStringLiteral("MORVEL-Converter %1")
      .arg(QLatin1String(MORVEL_VERSION));
}

// Gives an empty string when the user cancels, which Button2Click takes as no choice.
QString ChooseSongFile(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

}  // namespace

// The entries go by position: message box, file choice, opening a URL, result box. The window
// reaches the desktop through these, so a caller can pass its own in their place.
WindowDialogs StandardDialogs() {
  return {ShowMessageBox, ChooseSongFile,
          [](const QUrl& url) { return QDesktopServices::openUrl(url); },
          ShowResultBox};
}

// With a single directory given, settings are kept and scores are written in the same place.
MainWindow::MainWindow(std::string applicationDirectory, WindowDialogs dialogs,
                       QWidget* parent)
    : MainWindow(WindowFolders{applicationDirectory, applicationDirectory},
                 std::move(dialogs), parent) {}

MainWindow::MainWindow(WindowFolders folders, WindowDialogs dialogs,
                       QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      dialogs_(std::move(dialogs)),
      settingsDirectory_(std::move(folders.Settings)),
      watcher_(new QFileSystemWatcher(this)) {
  // The steps below depend on their order. The menu bar makes the actions that ConnectHandlers and
  // FormCreate use. The parts panel comes after the menu bar, which would otherwise push it down
  // with the form's children, and before folders.Work is moved away. FormCreate may already show a
  // remembered song, so it needs all of these in place.
  ui_->setupUi(this);
  ui_->CheckListBox1->setItemDelegate(
      new TrackNameDelegate(ui_->CheckListBox1));
  // Clef n sits at index n - 1; ShowTrack relies on this order, and the RadioButton handlers store
  // the matching numbers.
  clefButtons_ = {ui_->RadioButton5, ui_->RadioButton6, ui_->RadioButton7,
                  ui_->RadioButton8};
  ShapeWindow();
  AddMenuBar();
  partsPanel_ = new PartsPanel(folders.Work, this);
  ConnectHandlers();
  FormCreate(std::move(folders.Work));
  setAcceptDrops(true);
  // From here on a font change refits the form. The one ShapeWindow causes comes too early, as
  // FitFormToText uses the parts panel.
  shaped_ = true;
  // Also places the parts panel. FormCreate sets the readable score's tick with signals blocked,
  // so its handler has not done that.
  FitFormToText();
}

MainWindow::~MainWindow() = default;

// Copies the notation choices from the controls and leaves the song path and directories in
// settings as they are. A combo box without a number reads as 0. The caller chooses the target:
// FollowParts passes a copy to keep state_ as it was.
void MainWindow::CollectSettings(ConversionSettings& settings) {
  settings.TimeSignatureNumerator = ui_->ComboBox1->currentText().toInt();
  settings.TimeSignatureDenominator = ui_->ComboBox2->currentText().toInt();
  settings.LineNoteValue = ui_->ComboBox3->currentText().toInt();
  settings.KeyName = ToBytes(ui_->ComboBox4->currentText());
  settings.MajorMode = ui_->RadioButton3->isChecked();
  settings.SharpAccidentals = ui_->RadioButton1->isChecked();
  settings.DottedNotes = ui_->CheckBox1->isChecked();
  settings.TieNotes = ui_->CheckBox2->isChecked();
  settings.IndentFirstBar = ui_->CheckBox3->isChecked();
  settings.BraceGroup = ui_->CheckBox4->isChecked();
  settings.BracketGroup = ui_->CheckBox5->isChecked();
}

void MainWindow::SetStatusText(std::string_view text) {
  ui_->Label1->setText(ToQString(text));
}

void MainWindow::SetProgressRange(int32_t minimum, int32_t maximum) {
  ui_->ProgressBar1->setRange(minimum, maximum);
}

void MainWindow::SetProgressPosition(int32_t position) {
  ui_->ProgressBar1->setValue(position);
}

void MainWindow::SetProgressVisible(bool visible) {
  ui_->ProgressBar1->setVisible(visible);
}

// The button's state also gates automatic conversion: FollowSong does nothing while it is
// disabled.
void MainWindow::SetStartEnabled(bool enabled) {
  ui_->Button1->setEnabled(enabled);
}

void MainWindow::Repaint() {
  // Paints now, without an event loop pass that would also take user input.
  repaint();
}

void MainWindow::ShowMessage(std::string_view text) {
  // Takes the collected problems and empties the field, so a reason goes with one message and does
  // not turn up again with the next.
  const QString reason = std::exchange(problem_, QString());
  // Without a score noted by ScoreInPlace this is a plain message. With one, the message closes
  // the run and lists its files.
  if (!writtenScore_) return Tell(ToQString(text), reason);
  // WrittenFiles reads writtenScore_, so it must run before the reset. After the reset a further
  // message is a plain one again.
  RunResult result = WrittenFiles();
  writtenScore_.reset();
  result.Text = ToQString(text);
  if (dialogs_.ShowResult)
    dialogs_.ShowResult(this, result);
  else
    Tell(result.Text + QStringLiteral("\n\n") + WrittenFilesText(result));
}

// Problems pile up, one to a line, until the next ShowMessage shows them or a new run clears them.
void MainWindow::ReportProblem(std::string_view reason) {
  if (!problem_.isEmpty()) problem_ += QLatin1Char('\n');
  problem_ += ToQString(reason);
}

// A reason is put in the status label as well, where it can still be read after the box is closed.
void MainWindow::Tell(const QString& text, const QString& reason) {
  if (!reason.isEmpty()) ui_->Label1->setText(reason);
  dialogs_.ShowMessage(this, text, reason);
}

void MainWindow::ScoreInPlace(std::string_view openingBars) {
  // Works the path out again instead of being told it. It matches the one Button1Click passed to
  // the run as long as the song and the choice of folder have not changed since.
  writtenScore_ = ScorePath();
  // Engraving lists the parts and lead sheet noted so far, so they have to be reported before the
  // score to appear in the preview.
  if (showScoreAction_->isChecked()) EngraveScore(openingBars);
}

// Needs writtenScore_ to be set. Names are given without their folder, since result.Folder, the
// score's, stands for the whole list. The PDF is listed by the name it will have, as engraving may
// not be finished.
RunResult MainWindow::WrittenFiles() const {
  const QFileInfo score(*writtenScore_);
  RunResult result;
  result.Folder = score.absolutePath();
  result.Files << score.fileName();
  if (musicXmlAction_->isChecked())
    result.Files << QFileInfo(
                        ToQString(MusicXmlPathBeside(ToBytes(*writtenScore_))))
                        .fileName();
  for (const PartFile& part : parts_)
    result.Files << QFileInfo(ToQString(part.Path)).fileName();
  if (!leadSheet_.empty())
    result.Files << QFileInfo(ToQString(leadSheet_)).fileName();
  if (showScoreAction_->isChecked())
    result.Files << score.completeBaseName() +
                        QStringLiteral(".pdf (when LilyPond has engraved it)");
  return result;
}

// Used both to tell the run where to write and to find the score afterwards, so the two agree.
QString MainWindow::ScorePath() const {
  const QString song = ToQString(state_.Settings.SongFilePath);
  if (besideSongAction_->isChecked() && !song.isEmpty()) {
    // completeBaseName takes off the last suffix alone: tune.v2.xrns gives tune.v2.ly.
    const QFileInfo info(song);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
           QStringLiteral(".ly");
  }
  // No separator is added between the directory and the file name here.
  return ToQString(state_.Settings.ApplicationDirectory) +
         ToQString(kScoreFileName);
}

void MainWindow::PartsInPlace(const std::vector<PartFile>& parts) {
  // Kept until the next start clears it; EngraveScore and WrittenFiles read it in between. The
  // lead sheet's path below is kept in the same way.
  parts_ = parts;
}

void MainWindow::LeadSheetInPlace(const std::string& path) {
  leadSheet_ = path;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The preview and the result box are closed along with this window. FormClose then saves the
  // choices and catches its own errors, so a failed save is shown but does not stop the closing.
  if (preview_ != nullptr) preview_->close();
  if (auto* box = findChild<ResultBox*>()) box->close();
  FormClose();
  event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Without this acceptance Qt sends no drop event. Songs are refused during a run, which is still
  // using the current one.
  if (!running_ && !DroppedSong(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString song = DroppedSong(event->mimeData());
  // Checked again, because a run may have begun between the drag's entry and the drop.
  if (running_ || song.isEmpty()) return;
  event->acceptProposedAction();
  OpenSong(song);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (shaped_ && event->type() == QEvent::FontChange) FitFormToText();
}

// Starts a conversion, whether from the button or from FollowSong. It first forgets the last run's
// files and problems, then hands the run the shared settings and tracks with this window as the
// receiver of its reports. RunConversion blocks, so running_ covers the whole of it.
void MainWindow::Button1Click() {
  // Until this run's score replaces them, the pages shown are an earlier
  // run's, whatever becomes of this one.
  if (preview_ != nullptr) {
    preview_->MarkAsPrevious();
    preview_->ListParts({});  // the earlier run's parts go with it
  }
  parts_.clear();
  leadSheet_.clear();
  problem_.clear();
  writtenScore_.reset();
  // Taken before the song is read, so a save during the run leaves a different stamp and is
  // noticed afterwards.
  songStamp_ = SongStamp(state_.Settings.SongFilePath);
  // Message boxes opened by the run still process events. While this is set FollowSong postpones
  // its work and drops are refused, which keeps a second run from starting inside the first.
  running_ = true;
  // Qt cannot carry an exception through its event loop; the run's
  // unexpected errors end here, leaving the window as the run left it.
  try {
    ReadableRequest readable = ReadableChoices(readableAction_->isChecked());
    if (readable.Enabled) {
      // A song saved or an arrangement file mended since shows anew.
      FollowParts();
      readable.ArrangementFile = partsPanel_->ArrangementFile();
      readable.LeadSheet = leadSheetAction_->isChecked();
    }
    // The parts item keeps its tick while the readable score is off, so the tick alone is not
    // enough: the item must be enabled too.
    RunConversion(state_.Settings, state_.Tracks, *this, LocalScoreDate(),
                  readable, musicXmlAction_->isChecked(),
                  partsAction_->isEnabled() && partsAction_->isChecked(),
                  {ToBytes(ScorePath()), true});
  } catch (const std::exception& error) {
    // Clears what the broken run had noted, so its reasons and score do not leak into a later
    // message. The error goes in as both text and reason so that the status label shows it too.
    problem_.clear();
    writtenScore_.reset();
    Tell(QString::fromUtf8(error.what()), QString::fromUtf8(error.what()));
  }
  running_ = false;
  // A save seen during the run was put off. The timer leads back to FollowSong, which compares
  // stamps again before it converts.
  if (std::exchange(followPending_, false)) followTimer_.start();
}

void MainWindow::Button2Click() {
  const QString chosen =
      dialogs_.ChooseFile(this, QString::fromLatin1(kSongFileFilter));
  if (!chosen.isEmpty()) OpenSong(chosen);
}

// The common way in for the file dialog, a drop and the recent list. The song is shown first, then
// put into the recent songs, and the submenu is rebuilt from the changed list.
void MainWindow::OpenSong(const QString& path) {
  state_.Settings.SongFilePath = ToBytes(path);
  ShowSongFile();
  RememberRecentSong(menu_, state_.Settings.SongFilePath);
  ShowRecentSongs();
}

void MainWindow::WatchSong() {
  // Drops the previous song's watches, so that its saves no longer raise changes here.
  if (!watcher_->files().isEmpty()) watcher_->removePaths(watcher_->files());
  if (!watcher_->directories().isEmpty())
    watcher_->removePaths(watcher_->directories());
  const QString song = ToQString(state_.Settings.SongFilePath);
  // The file as it is now counts as seen, so opening a song or turning following on does not start
  // a conversion by itself.
  songStamp_ = SongStamp(state_.Settings.SongFilePath);
  if (song.isEmpty()) return;
  // The folder tells of a save that replaces the file, after which the
  // file's own watch is gone.
  watcher_->addPath(QFileInfo(song).absolutePath());
  // The watcher cannot take a path that does not exist; FollowSong adds the file once it is there.
  if (QFileInfo::exists(song)) watcher_->addPath(song);
}

void MainWindow::SongMayHaveChanged() {
  // Starting a running timer begins its wait anew, so a burst of changes ends in one FollowSong,
  // 300 ms after the last of them.
  if (followSongAction_->isChecked()) followTimer_.start();
}

// Decides whether a settled change calls for a conversion. The tick is read again because it may
// have been taken off while the timer ran.
void MainWindow::FollowSong() {
  if (!followSongAction_->isChecked()) return;
  const QString song = ToQString(state_.Settings.SongFilePath);
  const QString stamp = SongStamp(state_.Settings.SongFilePath);
  // Gone for now: the folder's watch tells when it is back.
  if (stamp.isEmpty()) return;
  // A save that renames a new file into place ends the watch on the old one, so it is set up again
  // here.
  if (!watcher_->files().contains(song)) watcher_->addPath(song);
  // The folder's watch also fires for other files, among them a score written beside the song.
  // Without this test each run would set off the next.
  if (stamp == songStamp_) return;
  if (running_) {
    followPending_ = true;
    return;
  }
  // The stamp is left alone here, so the save still counts as new when the next change arrives.
  if (!ui_->Button1->isEnabled()) return;
  // Asked for before the run, so the preview can stay on its page when the new score replaces the
  // old one.
  if (preview_ != nullptr) preview_->KeepPage();
  Button1Click();
}

// Brace and bracket exclude each other, though both may be off. Unticking the other box calls its
// handler with false, which does nothing, so the two handlers do not chase each other.
void MainWindow::CheckBox4Change(bool checked) {
  if (checked) ui_->CheckBox5->setChecked(false);
}

void MainWindow::CheckBox5Change(bool checked) {
  if (checked) ui_->CheckBox4->setChecked(false);
}

void MainWindow::CheckListBox1Click() {
  // Nothing selected leaves the controls as they are.
  if (const auto track = SelectedTrack()) ShowTrack(*track);
}

void MainWindow::CheckListBox1ClickCheck(QListWidgetItem* item) {
  // Qt toggles a check box without selecting its item; selecting it first
  // keeps the check and the stored Used on the same track.
  ui_->CheckListBox1->setCurrentItem(item);
  const auto track = SelectedTrack();
  if (!track) return;
  const bool used = IsTrackChecked(*track);
  // A track left out of the score keeps its clef and octave, but they cannot be edited until it is
  // ticked again.
  EnableTrackControls(used);
  state_.Tracks[*track].Used = used;
}

void MainWindow::RadioButton5Change(bool checked) { StoreClef(1, checked); }
void MainWindow::RadioButton6Change(bool checked) { StoreClef(2, checked); }
void MainWindow::RadioButton7Change(bool checked) { StoreClef(3, checked); }
void MainWindow::RadioButton8Change(bool checked) { StoreClef(4, checked); }

void MainWindow::TrackBar1Change(int position) {
  // Slider position 4 stores an octave shift of +1; ShowTrack adds the same offset on the way
  // back.
  if (const auto track = SelectedTrack())
    state_.Tracks[*track].OctaveShift = position - kOctaveSliderOffset;
}

void MainWindow::FormCreate(std::string applicationDirectory) {
  // Defaults come first and the saved file is laid over them, so a setting the load does not touch
  // keeps its default.
  state_.Settings = ConversionSettings{};
  state_.Settings.ApplicationDirectory = std::move(applicationDirectory);
  try {
    LoadSettings(state_.Settings, settingsDirectory_);
  } catch (const std::exception& error) {
    // The window still opens, without a song.
    state_.Settings.SongFilePath.clear();
    Tell(QString::fromUtf8(error.what()));
  }
  // Has to come after loading, whose values it shows, and before ShowSongFile: it creates the list
  // items that take the track names and disables the start button that ShowSongFile enables.
  InitialiseControls();
  menu_ = LoadMenuChoices(settingsDirectory_);
  {
    // Showing the remembered state is no choice of the user's.
    const QSignalBlocker quietReadable(readableAction_);
    // A choice that was never saved shows its fallback here but stays unset in menu_, because the
    // blocked signal keeps the handler from storing it.
    readableAction_->setChecked(menu_.Readable.value_or(false));
    const QSignalBlocker quietShowScore(showScoreAction_);
    showScoreAction_->setChecked(menu_.ShowScore.value_or(false));
    const QSignalBlocker quietMusicXml(musicXmlAction_);
    musicXmlAction_->setChecked(menu_.MusicXml.value_or(false));
    const QSignalBlocker quietParts(partsAction_);
    partsAction_->setChecked(menu_.Parts.value_or(false));
    // Set by hand, since the blocked toggle does not reach ReadableScoreToggled.
    partsAction_->setEnabled(readableAction_->isChecked());
    const QSignalBlocker quietLeadSheet(leadSheetAction_);
    leadSheetAction_->setChecked(menu_.LeadSheet.value_or(false));
    leadSheetAction_->setEnabled(readableAction_->isChecked());
  }
  state_.Settings.SongFilePath =
      std::string(Trim(state_.Settings.SongFilePath));
  // Runs after the ticks are restored, because FollowParts looks at the readable score's tick.
  if (!state_.Settings.SongFilePath.empty()) ShowSongFile();
  {
    const QSignalBlocker quietBeside(besideSongAction_);
    besideSongAction_->setChecked(menu_.BesideSong.value_or(true));
    const QSignalBlocker quietFollow(followSongAction_);
    // The blocked handler would have called WatchSong; ShowSongFile above has already done so if a
    // song is remembered.
    followSongAction_->setChecked(menu_.FollowSong.value_or(true));
  }
  ShowRecentSongs();
  // Also stands in for a blocked handler: a remembered tick for showing the score gets the
  // engraver ready here.
  PrepareEngraving();
}

void MainWindow::FormClose() {
  // Both saves share one try, so if the settings cannot be saved the menu choices are not written
  // either.
  try {
    SaveSettings(state_.Settings, settingsDirectory_);
    SaveMenuChoices(settingsDirectory_, menu_);
  } catch (const std::exception& error) {
    Tell(QString::fromUtf8(error.what()));
  }
}

void MainWindow::InitialiseControls() {
  ui_->Button1->setEnabled(false);
  ui_->Label1->clear();
  ui_->Label2->clear();
  ui_->ProgressBar1->hide();

  ui_->CheckListBox1->clear();
  // Tracks are numbered from 1 in state_.Tracks and from 0 in the list: track 1 is row 0. Item and
  // setting are made together so that they start out agreeing.
  for (int track = 1; track <= kMaxTracks; ++track) {
    auto* item = new QListWidgetItem(QStringLiteral("Track %1").arg(track));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsEnabled);
    // Set before the item joins the list, so itemChanged is not raised and CheckListBox1ClickCheck
    // does not run.
    item->setCheckState(Qt::Checked);
    ui_->CheckListBox1->addItem(item);
    state_.Tracks[track] =
        TrackSetting{.Used = true, .Clef = 1, .OctaveShift = 1};
  }

  const ConversionSettings& settings = state_.Settings;
  // A loop, not std::views::iota: clang 14 (the sanitizer build) cannot
  // compile libstdc++ 12's iota_view.
  QStringList numerators;
  for (int numerator = kMinNumerator; numerator <= kMaxNumerator; ++numerator)
    numerators << QString::number(numerator);
  FillComboBox(ui_->ComboBox1, numerators,
               QString::number(settings.TimeSignatureNumerator));
  FillComboBox(ui_->ComboBox2, NumberTexts(kDenominators),
               QString::number(settings.TimeSignatureDenominator));
  FillComboBox(ui_->ComboBox3, NumberTexts(kLineNoteValues),
               QString::number(settings.LineNoteValue));
  QStringList keys;
  for (const char* key : kKeyNames) keys << QString::fromLatin1(key);
  // The key starts at C, and the mode at RadioButton3 below, whatever the loaded settings hold.
  FillComboBox(ui_->ComboBox4, keys, QStringLiteral("C"));

  (settings.SharpAccidentals ? ui_->RadioButton1 : ui_->RadioButton2)
      ->setChecked(true);
  ui_->CheckBox1->setChecked(settings.DottedNotes);
  ui_->CheckBox2->setChecked(settings.TieNotes);
  ui_->CheckBox3->setChecked(settings.IndentFirstBar);
  ui_->CheckBox4->setChecked(settings.BraceGroup);
  ui_->RadioButton3->setChecked(true);

  // No track is selected yet, so a clef or octave chosen now would have nowhere to go.
  EnableTrackControls(false);
}

void MainWindow::ShapeWindow() {
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The form's fixed places were laid out for a small UI font; a 10 pixel
  // Arial keeps the captions inside them.
  QFont formFont(QStringLiteral("Arial"));
  formFont.setPixelSize(10);
  setFont(formFont);
  QFont label4Font(QStringLiteral("Arial"));
  label4Font.setPixelSize(13);
  label4Font.setBold(true);
  ui_->Label4->setFont(label4Font);
  // Centres the form on the screen's usable area. AddMenuBar does it again once the menu has made
  // the window taller.
  if (const QScreen* desktop = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    desktop->availableGeometry()));
}

namespace {

// The menu owns the item. The object name gives findChild something to look it up by.
QAction* AddCheckItem(QMenu* menu, const QString& text, const QString& name,
                      const QString& toolTip) {
  QAction* item = menu->addAction(text);
  item->setObjectName(name);
  item->setCheckable(true);
  item->setToolTip(toolTip);
  return item;
}

}  // namespace

// Builds the menus first, because the bar's height depends on them, and then makes room for the
// bar above the form.
void MainWindow::AddMenuBar() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MenuBar1"));
  AddFileMenu();
  QMenu* options = menuBar_->addMenu(QStringLiteral("&Options"));
  options->setObjectName(QStringLiteral("OptionsMenu"));
  // A menu keeps its items' tool tips to itself unless told otherwise.
  options->setToolTipsVisible(true);
  readableAction_ = AddCheckItem(
      options, QStringLiteral("&Readable score"),
      QStringLiteral("ReadableScoreAction"),
      QStringLiteral("A score to play from: the song's title, artist, tempo, "
                     "meter and track names, true octaves, clefs by range and "
                     "drum staves"));
  showScoreAction_ = AddCheckItem(
      options, QStringLiteral("&Show the score after conversion"),
      QStringLiteral("ShowScoreAction"),
      QStringLiteral("Engraves the score with LilyPond and shows its pages; "
                     "the PDF and MIDI are written beside the score"));
  musicXmlAction_ = AddCheckItem(
      options, QStringLiteral("Also write &MusicXML"),
      QStringLiteral("MusicXmlAction"),
      QStringLiteral("Writes the same score as morvel_converted_song.musicxml "
                     "beside the LilyPond score, for MuseScore, Dorico, "
                     "Sibelius or Finale"));
  partsAction_ = AddCheckItem(
      options, QStringLiteral("Also write &parts"),
      QStringLiteral("PartsAction"),
      QStringLiteral("Writes each player's part of the readable score beside "
                     "it, as morvel_converted_song-01-NAME.ly and on; the "
                     "preview lists them to open"));
  leadSheetAction_ = AddCheckItem(
      options, QStringLiteral("Also write a &lead sheet"),
      QStringLiteral("LeadSheetAction"),
      QStringLiteral("Writes the melody with the song's chord symbols and its "
                     "form beside the readable score, as "
                     "morvel_converted_song-lead.ly; the preview lists it "
                     "with the parts"));
  options->addSeparator();
  besideSongAction_ = AddCheckItem(
      options, QStringLiteral("Write the score &beside the song"),
      QStringLiteral("BesideSongAction"),
      QStringLiteral("Writes SONG.ly (and its MusicXML, parts and PDF) in the "
                     "song's folder, as morvel-convert does; unticked, the "
                     "score is morvel_converted_song.ly in the program's "
                     "folder"));
  followSongAction_ = AddCheckItem(
      options, QStringLiteral("&Follow the song"),
      QStringLiteral("FollowSongAction"),
      QStringLiteral("Converts (and engraves) the song anew each time the "
                     "tracker saves it, on the page the preview shows"));
  AddHelpMenu();
  // The form keeps its own places below the menu; the window grows by the
  // menu's height.
  const int height = menuBar_->sizeHint().height();
  // Moving the direct children is enough, as nested ones move with their parents. With a bar 22
  // pixels high a control at y 10 goes to 32 and the window grows by 22.
  for (QWidget* child :
       findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != menuBar_) child->move(child->pos() + QPoint(0, height));
  const QSize grown(width(), this->height() + height);
  menuBar_->setGeometry(0, 0, grown.width(), height);
  setFixedSize(grown);
  // The size of menu and form without the parts panel. PlaceParts and FitFormToText work from it,
  // so it must not include the panel's height.
  formSize_ = grown;
  if (const QScreen* desktop = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    desktop->availableGeometry()));
}

void MainWindow::AddFileMenu() {
  QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  QAction* open = file->addAction(QStringLiteral("&Open..."));
  open->setObjectName(QStringLiteral("OpenAction"));
  open->setShortcut(QKeySequence::Open);
  connect(open, &QAction::triggered, this, &MainWindow::Button2Click);
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  recentMenu_->setObjectName(QStringLiteral("RecentMenu"));
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("&Quit"));
  quit->setObjectName(QStringLiteral("QuitAction"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Goes through close, and so through closeEvent, which saves the choices.
  connect(quit, &QAction::triggered, this, &QWidget::close);
}

void MainWindow::AddHelpMenu() {
  QMenu* help = menuBar_->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("HelpMenu"));
  QAction* manual = help->addAction(QStringLiteral("&Manual"));
  manual->setObjectName(QStringLiteral("ManualAction"));
  manual->setShortcut(QKeySequence::HelpContents);
  connect(manual, &QAction::triggered, this, &MainWindow::ShowManual);
  QAction* about = help->addAction(QStringLiteral("&About MORVEL-Converter"));
  about->setObjectName(QStringLiteral("AboutAction"));
  connect(about, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::ShowRecentSongs() {
  // Rebuilt from nothing; clear also deletes the old actions, which belong to the menu, and their
  // connections with them.
  recentMenu_->clear();
  for (const std::string& song : menu_.RecentSongs) {
    const QString path = ToQString(song);
    QAction* item = recentMenu_->addAction(QFileInfo(path).fileName());
    item->setToolTip(path);
    item->setData(path);
    // path is captured by value, because the loop's variable is gone by the time the item is
    // chosen.
    connect(item, &QAction::triggered, this, [this, path] { OpenSong(path); });
  }
  recentMenu_->setToolTipsVisible(true);
  recentMenu_->setEnabled(!menu_.RecentSongs.empty());
}

void MainWindow::ShowManual() {
  // The manual page first; a build that is not installed has its README.
  if (dialogs_.OpenUrl(QUrl(QStringLiteral("man:morvel")))) return;
  const QString readme = QStringLiteral(MORVEL_README_PATH);
  if (QFileInfo::exists(readme) &&
      dialogs_.OpenUrl(QUrl::fromLocalFile(readme)))
    return;
  Tell(QStringLiteral("No program to show the manual is installed."),
       QStringLiteral("Read it in a terminal with: man morvel"));
}

void MainWindow::ShowAbout() {
  Tell(VersionText() +
       QStringLiteral(
           "\nConverts Renoise songs (.xrns) into LilyPond and MusicXML "
           "scores.\n\nCopyright 2026 MORVEL-Converter maintainers.\n"
           "Licence: all rights reserved; the project has not chosen a "
           "licence yet. The package may be installed and used (see "
           "/usr/share/doc/morvel/copyright)."));
}

// The toggle handlers keep the user's choice in menu_, which FormClose writes out.
void MainWindow::BesideSongToggled(bool checked) { menu_.BesideSong = checked; }

void MainWindow::FollowSongToggled(bool checked) {
  menu_.FollowSong = checked;
  // Renews the stamp too, so saves made while following was off are not converted now. Unticking
  // leaves the watches in place, and SongMayHaveChanged ignores what they report.
  if (checked) WatchSong();
}

// Widens the form for a larger font or longer text. It works outwards, since a box is measured by
// its children and the window by its boxes. Sizes grow but do not shrink again, so going back to a
// smaller font leaves the wider form.
void MainWindow::FitFormToText() {
  // Captions first, then the boxes that hold them, then the window; a place
  // the text fits in stays as the form has it.
  for (QWidget* control : findChildren<QWidget*>()) {
    const bool captioned = qobject_cast<QLabel*>(control) != nullptr ||
                           qobject_cast<QCheckBox*>(control) != nullptr ||
                           qobject_cast<QRadioButton*>(control) != nullptr;
    // Skips captions in other windows that have this one as parent, and those in the parts panel.
    if (!captioned || control->isWindow() || control->window() != this ||
        partsPanel_->isAncestorOf(control))
      continue;
    const int width = std::max(control->width(), control->sizeHint().width());
    const int height =
        std::max(control->height(), control->fontMetrics().height());
    if (width != control->width() || height != control->height())
      control->resize(width, height);
  }
  // A box grows only when a child now sticks out of it, by a frame's width.
  constexpr int kFrame = 2;
  // right() and bottom() name the last pixel inside a rectangle. A child with right() 99 fits a
  // box 100 wide; one with right() 104 makes it 104 + 1 + 2 = 107.
  const auto around = [](QSize size, const QRect& inner) {
    if (inner.right() >= size.width())
      size.setWidth(inner.right() + 1 + kFrame);
    if (inner.bottom() >= size.height())
      size.setHeight(inner.bottom() + 1 + kFrame);
    return size;
  };
  for (QGroupBox* box : findChildren<QGroupBox*>()) {
    if (box == partsPanel_) continue;  // laid out by itself
    const QSize wanted = around(box->size(), box->childrenRect());
    if (wanted != box->size()) box->resize(wanted);
  }
  QRect all;
  for (QWidget* child :
       findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != menuBar_ && child != partsPanel_ && !child->isWindow())
      all |= child->geometry();
  const QSize grown = around(formSize_, all);
  // Even with the form unchanged the panel is placed, because the constructor relies on this call
  // for it.
  if (grown == formSize_) return PlaceParts();
  formSize_ = grown;
  menuBar_->resize(grown.width(), menuBar_->height());
  // Sets the window's fixed size from the new formSize_, so it must come before the centring
  // below, which uses size().
  PlaceParts();
  if (const QScreen* desktop = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    desktop->availableGeometry()));
}

// Tells the run which choices the user has made, counting as made what differs from the defaults.
// Picking a default value on purpose therefore looks the same as leaving it alone. With enabled
// false the rest of the request keeps its initial values.
ReadableRequest MainWindow::ReadableChoices(bool enabled) const {
  ReadableRequest request;
  request.Enabled = enabled;
  if (!request.Enabled) return request;
  const ConversionSettings defaults;
  // Either half of the time signature is enough to make the meter the user's, as either the key or
  // the mode is for the key below.
  request.UserMeter = ui_->ComboBox1->currentText().toInt() !=
                          defaults.TimeSignatureNumerator ||
                      ui_->ComboBox2->currentText().toInt() !=
                          defaults.TimeSignatureDenominator;
  request.UserLineValue =
      ui_->ComboBox3->currentText().toInt() != defaults.LineNoteValue;
  request.UserKey =
      ToBytes(ui_->ComboBox4->currentText()) != defaults.KeyName ||
      ui_->RadioButton3->isChecked() != defaults.MajorMode;
  request.UserAccidentals =
      ui_->RadioButton1->isChecked() != defaults.SharpAccidentals;
  const TrackSetting start;
  // From 1, like the track numbers; the sets receive these same numbers.
  for (int track = 1; track <= kMaxTracks; ++track) {
    if (state_.Tracks[track].Clef != start.Clef)
      request.UserClefs.insert(track);
    if (state_.Tracks[track].OctaveShift != start.OctaveShift)
      request.UserOctaves.insert(track);
  }
  return request;
}

void MainWindow::ReadableScoreToggled(bool checked) {
  menu_.Readable = checked;
  // Parts are a readable score's; the item keeps its tick for when the
  // readable score is chosen again.
  partsAction_->setEnabled(checked);
  leadSheetAction_->setEnabled(checked);
  // Shows or hides the panel and fits the window to it; FollowParts then fills it, and returns at
  // once when the readable score is off.
  PlaceParts();
  FollowParts();
}

void MainWindow::FollowParts() {
  if (!readableAction_->isChecked()) return;
  // A copy, so previewing the parts does not store the controls' values in the settings that are
  // saved later.
  ConversionSettings settings = state_.Settings;
  CollectSettings(settings);
  partsPanel_->Follow(settings.SongFilePath, settings, state_.Tracks,
                      ReadableChoices(true));
}

void MainWindow::PlaceParts() {
  // Tall enough for a handful of parts, the rest a scroll away.
  constexpr int kPartsHeight = 196;
  constexpr int kMargin = 8;
  const bool shown = readableAction_->isChecked();
  // For a form of 400 by 300 the panel is placed at 8, 300 with a size of 384 by 196, and the
  // window becomes 400 by 504 while it is shown.
  partsPanel_->setGeometry(kMargin, formSize_.height(),
                           formSize_.width() - 2 * kMargin, kPartsHeight);
  partsPanel_->setVisible(shown);
  const QSize size(formSize_.width(),
                   formSize_.height() + (shown ? kPartsHeight + kMargin : 0));
  // Nothing to resize, so the window is not moved either.
  if (size == this->size()) return;
  setFixedSize(size);
  // Grown downwards, the window keeps its place unless it would leave the
  // screen.
  if (const QScreen* desktop = screen()) {
    const QRect room = desktop->availableGeometry();
    // Moves up just far enough for the frame to end at the screen's bottom. The upper limit keeps
    // the title bar in reach when the window is taller than the screen.
    if (geometry().bottom() > room.bottom())
      move(x(), std::max(room.top(), room.bottom() - frameGeometry().height()));
  }
}

void MainWindow::ShowScoreToggled(bool checked) {
  menu_.ShowScore = checked;
  PrepareEngraving();
}

void MainWindow::MusicXmlToggled(bool checked) { menu_.MusicXml = checked; }

void MainWindow::PartsToggled(bool checked) { menu_.Parts = checked; }

void MainWindow::LeadSheetToggled(bool checked) { menu_.LeadSheet = checked; }

ScorePreview& MainWindow::PreviewWindow() {
  // Made on first use and owned by this window. Code that merely updates a preview tests preview_
  // instead, so as not to create one.
  if (preview_ == nullptr) preview_ = new ScorePreview(dialogs_.OpenUrl, this);
  return *preview_;
}

void MainWindow::PrepareEngraving() {
  if (showScoreAction_->isChecked()) PreviewWindow().Prepare();
}

// Needs writtenScore_ to be set, as ScoreInPlace has just done. It hands the score to the preview
// and then lists the files written beside it.
void MainWindow::EngraveScore(std::string_view openingBars) {
  const std::string& song = state_.Settings.SongFilePath;
  // A path without a slash works too: rfind gives npos, adding 1 wraps to 0, and the whole name is
  // taken.
  PreviewWindow().Engrave(
      *writtenScore_, ToQString(song.substr(song.rfind('/') + 1)),
      QByteArray(openingBars.data(),
                 static_cast<qsizetype>(openingBars.size())));
  QList<ListedScore> parts;
  for (const PartFile& part : parts_)
    parts.append({ToQString(part.Name), ToQString(part.Path)});
  if (!leadSheet_.empty())
    parts.append({QStringLiteral("Lead sheet"), ToQString(leadSheet_), false});
  // Uses the pointer directly, as PreviewWindow above has made sure of it. An empty list is passed
  // on as well and stands for a run without parts.
  preview_->ListParts(parts);
}

// Has to run once the menu actions exist and before FormCreate, which blocks signals where a
// restored value must not reach its handler.
void MainWindow::ConnectHandlers() {
  connect(readableAction_, &QAction::toggled, this,
          &MainWindow::ReadableScoreToggled);
  connect(showScoreAction_, &QAction::toggled, this,
          &MainWindow::ShowScoreToggled);
  connect(musicXmlAction_, &QAction::toggled, this,
          &MainWindow::MusicXmlToggled);
  connect(partsAction_, &QAction::toggled, this, &MainWindow::PartsToggled);
  connect(leadSheetAction_, &QAction::toggled, this,
          &MainWindow::LeadSheetToggled);
  connect(besideSongAction_, &QAction::toggled, this,
          &MainWindow::BesideSongToggled);
  connect(followSongAction_, &QAction::toggled, this,
          &MainWindow::FollowSongToggled);
  // One shot for each burst of changes; a repeating timer would go on checking the song after it
  // had settled.
  followTimer_.setSingleShot(true);
  followTimer_.setInterval(kFollowDelayMs);
  connect(&followTimer_, &QTimer::timeout, this, &MainWindow::FollowSong);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this,
          &MainWindow::SongMayHaveChanged);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
          &MainWindow::SongMayHaveChanged);
  connect(ui_->Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
  connect(ui_->Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
  connect(ui_->CheckBox4, &QCheckBox::toggled, this,
          &MainWindow::CheckBox4Change);
  connect(ui_->CheckBox5, &QCheckBox::toggled, this,
          &MainWindow::CheckBox5Change);
  connect(ui_->CheckListBox1, &QListWidget::itemSelectionChanged, this,
          &MainWindow::CheckListBox1Click);
  connect(ui_->CheckListBox1, &QListWidget::itemChanged, this,
          &MainWindow::CheckListBox1ClickCheck);
  connect(ui_->RadioButton5, &QRadioButton::toggled, this,
          &MainWindow::RadioButton5Change);
  connect(ui_->RadioButton6, &QRadioButton::toggled, this,
          &MainWindow::RadioButton6Change);
  connect(ui_->RadioButton7, &QRadioButton::toggled, this,
          &MainWindow::RadioButton7Change);
  connect(ui_->RadioButton8, &QRadioButton::toggled, this,
          &MainWindow::RadioButton8Change);
  connect(ui_->TrackBar1, &QSlider::valueChanged, this,
          &MainWindow::TrackBar1Change);
}

void MainWindow::ShowSongFile() {
  const std::string& path = state_.Settings.SongFilePath;
  ui_->Label2->setText(ToQString(path.substr(path.rfind('/') + 1)));
  // Enabled without checking the file, so a missing or broken song is reported when the run
  // starts.
  ui_->Button1->setEnabled(true);
  // Names, watch and parts follow the new path in turn; the path must already be in state_ because
  // these calls read it from there.
  ShowTrackNames();
  WatchSong();
  FollowParts();
}

void MainWindow::ShowTrackNames() {
  std::vector<std::string> names;
  try {
    names = ReadTrackNames(state_.Settings.SongFilePath);
  } catch (const std::exception&) {
    // Only numbers, then: Start reports what is wrong with the song.
  }
  // Item changes would reach CheckListBox1ClickCheck as check changes.
  const QSignalBlocker quiet(ui_->CheckListBox1);
  // Goes through the whole list even if the song has fewer tracks, so names left from the previous
  // song are emptied.
  for (int track = 1; track <= kMaxTracks; ++track) {
    const auto slot = static_cast<size_t>(track - 1);
    const QString name =
        slot < names.size() ? ToQString(names[slot]) : QString();
    QListWidgetItem* item = ui_->CheckListBox1->item(track - 1);
    item->setData(kTrackNameRole, name);
    // The list is narrow; a long name is cut there and whole here.
    item->setToolTip(name);
  }
}

// Shows a track's stored choices in the shared controls. The track must be the selected one,
// because the handlers this sets off store into the selection.
void MainWindow::ShowTrack(int track) {
  EnableTrackControls(IsTrackChecked(track));
  // Both raise their change handlers, which store the values just shown.
  clefButtons_.at(static_cast<size_t>(state_.Tracks[track].Clef - 1))
      ->setChecked(true);
  ui_->TrackBar1->setValue(state_.Tracks[track].OctaveShift +
                           kOctaveSliderOffset);
}

void MainWindow::EnableTrackControls(bool enabled) {
  ui_->GroupBox8->setEnabled(enabled);
  ui_->TrackBar1->setEnabled(enabled);
}

void MainWindow::StoreClef(int clef, bool checked) {
  // The button that loses its check leaves the clef to the one that gains it.
  if (!checked) return;
  // Without a selection the click changes the buttons but is not stored.
  if (const auto track = SelectedTrack()) state_.Tracks[*track].Clef = clef;
}

// Gives the track number, which is the row plus 1. If several rows are selected the topmost
// counts.
std::optional<int> MainWindow::SelectedTrack() const {
  const QListWidget* list = ui_->CheckListBox1;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) return row + 1;
  return std::nullopt;
}

// The track must be from 1 to kMaxTracks, and InitialiseControls must have filled the list, since
// item gives null for a row that does not exist.
bool MainWindow::IsTrackChecked(int track) const {
  return ui_->CheckListBox1->item(track - 1)->checkState() == Qt::Checked;
}

}  // namespace morvel
