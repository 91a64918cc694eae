#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <exception>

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

void FillComboBox(QComboBox* box, const QStringList& items,
                  const QString& selected) {
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(box->findText(selected));
}

void ShowMessageBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("MORVEL-Converter"), text,
                  QMessageBox::Ok, parent);
  // Plain text keeps an error that quotes XML tags readable.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QString ChooseSongFile(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

}  // namespace

WindowDialogs StandardDialogs() {
  return {ShowMessageBox, ChooseSongFile,
          [](const QUrl& url) { return QDesktopServices::openUrl(url); }};
}

MainWindow::MainWindow(std::string applicationDirectory, WindowDialogs dialogs,
                       QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      dialogs_(std::move(dialogs)) {
  ui_->setupUi(this);
  ui_->CheckListBox1->setItemDelegate(
      new TrackNameDelegate(ui_->CheckListBox1));
  clefButtons_ = {ui_->RadioButton5, ui_->RadioButton6, ui_->RadioButton7,
                  ui_->RadioButton8};
  ShapeWindow();
  AddMenuBar();
  ConnectHandlers();
  FormCreate(std::move(applicationDirectory));
}

MainWindow::~MainWindow() = default;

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

void MainWindow::SetStartEnabled(bool enabled) {
  ui_->Button1->setEnabled(enabled);
}

void MainWindow::Repaint() {
  // Paints now, without an event loop pass that would also take user input.
  repaint();
}

void MainWindow::ShowMessage(std::string_view text) {
  dialogs_.ShowMessage(this, ToQString(text));
}

void MainWindow::ScoreInPlace(std::string_view openingBars) {
  if (showScoreAction_->isChecked()) EngraveScore(openingBars);
}

void MainWindow::PartsInPlace(const std::vector<PartFile>& parts) {
  parts_ = parts;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (preview_ != nullptr) preview_->close();
  FormClose();
  event->accept();
}

void MainWindow::Button1Click() {
  // Until this run's score replaces them, the pages shown are an earlier
  // run's, whatever becomes of this one.
  if (preview_ != nullptr) {
    preview_->MarkAsPrevious();
    preview_->ListParts({});  // the earlier run's parts go with it
  }
  parts_.clear();
  // Qt cannot carry an exception through its event loop; the run's
  // unexpected errors end here, leaving the window as the run left it.
  try {
    RunConversion(state_.Settings, state_.Tracks, *this, LocalScoreDate(),
                  ReadableChoices(), musicXmlAction_->isChecked(),
                  partsAction_->isEnabled() && partsAction_->isChecked());
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, QString::fromUtf8(error.what()));
  }
}

void MainWindow::Button2Click() {
  const QString chosen =
      dialogs_.ChooseFile(this, QString::fromLatin1(kSongFileFilter));
  if (!chosen.isEmpty()) OpenSong(chosen);
}

void MainWindow::OpenSong(const QString& path) {
  state_.Settings.SongFilePath = ToBytes(path);
  ShowSongFile();
}

void MainWindow::CheckBox4Change(bool checked) {
  if (checked) ui_->CheckBox5->setChecked(false);
}

void MainWindow::CheckBox5Change(bool checked) {
  if (checked) ui_->CheckBox4->setChecked(false);
}

void MainWindow::CheckListBox1Click() {
  if (const auto track = SelectedTrack()) ShowTrack(*track);
}

void MainWindow::CheckListBox1ClickCheck(QListWidgetItem* item) {
  // Qt toggles a check box without selecting its item; selecting it first
  // keeps the check and the stored Used on the same track.
  ui_->CheckListBox1->setCurrentItem(item);
  const auto track = SelectedTrack();
  if (!track) return;
  const bool used = IsTrackChecked(*track);
  EnableTrackControls(used);
  state_.Tracks[*track].Used = used;
}

void MainWindow::RadioButton5Change(bool checked) { StoreClef(1, checked); }
void MainWindow::RadioButton6Change(bool checked) { StoreClef(2, checked); }
void MainWindow::RadioButton7Change(bool checked) { StoreClef(3, checked); }
void MainWindow::RadioButton8Change(bool checked) { StoreClef(4, checked); }

void MainWindow::TrackBar1Change(int position) {
  if (const auto track = SelectedTrack())
    state_.Tracks[*track].OctaveShift = position - kOctaveSliderOffset;
}

void MainWindow::FormCreate(std::string applicationDirectory) {
  state_.Settings = ConversionSettings{};
  state_.Settings.ApplicationDirectory = std::move(applicationDirectory);
  try {
    LoadSettings(state_.Settings);
  } catch (const std::exception& error) {
    // The window still opens, without a song.
    state_.Settings.SongFilePath.clear();
    dialogs_.ShowMessage(this, QString::fromUtf8(error.what()));
  }
  InitialiseControls();
  menu_ = LoadMenuChoices(state_.Settings.ApplicationDirectory);
  {
    // Showing the remembered state is no choice of the user's.
    const QSignalBlocker quietReadable(readableAction_);
    readableAction_->setChecked(menu_.Readable.value_or(false));
    const QSignalBlocker quietShowScore(showScoreAction_);
    showScoreAction_->setChecked(menu_.ShowScore.value_or(false));
    const QSignalBlocker quietMusicXml(musicXmlAction_);
    musicXmlAction_->setChecked(menu_.MusicXml.value_or(false));
    const QSignalBlocker quietParts(partsAction_);
    partsAction_->setChecked(menu_.Parts.value_or(false));
    partsAction_->setEnabled(readableAction_->isChecked());
  }
  state_.Settings.SongFilePath =
      std::string(Trim(state_.Settings.SongFilePath));
  if (!state_.Settings.SongFilePath.empty()) ShowSongFile();
  PrepareEngraving();
}

void MainWindow::FormClose() {
  try {
    SaveSettings(state_.Settings);
    SaveMenuChoices(state_.Settings.ApplicationDirectory, menu_);
  } catch (const std::exception& error) {
    dialogs_.ShowMessage(this, QString::fromUtf8(error.what()));
  }
}

void MainWindow::InitialiseControls() {
  ui_->Button1->setEnabled(false);
  ui_->Label1->clear();
  ui_->Label2->clear();
  ui_->ProgressBar1->hide();

  ui_->CheckListBox1->clear();
  for (int track = 1; track <= kMaxTracks; ++track) {
    auto* item = new QListWidgetItem(QStringLiteral("Track %1").arg(track));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                   Qt::ItemIsEnabled);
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
  FillComboBox(ui_->ComboBox4, keys, QStringLiteral("C"));

  (settings.SharpAccidentals ? ui_->RadioButton1 : ui_->RadioButton2)
      ->setChecked(true);
  ui_->CheckBox1->setChecked(settings.DottedNotes);
  ui_->CheckBox2->setChecked(settings.TieNotes);
  ui_->CheckBox3->setChecked(settings.IndentFirstBar);
  ui_->CheckBox4->setChecked(settings.BraceGroup);
  ui_->RadioButton3->setChecked(true);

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
  if (const QScreen* desktop = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    desktop->availableGeometry()));
}

namespace {

QAction* AddCheckItem(QMenu* menu, const QString& text, const QString& name,
                      const QString& toolTip) {
  QAction* item = menu->addAction(text);
  item->setObjectName(name);
  item->setCheckable(true);
  item->setToolTip(toolTip);
  return item;
}

}  // namespace

void MainWindow::AddMenuBar() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName(QStringLiteral("MenuBar1"));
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
  // The form keeps its own places below the menu; the window grows by the
  // menu's height.
  const int height = menuBar_->sizeHint().height();
  for (QWidget* child :
       findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (child != menuBar_) child->move(child->pos() + QPoint(0, height));
  const QSize grown(width(), this->height() + height);
  menuBar_->setGeometry(0, 0, grown.width(), height);
  setFixedSize(grown);
  if (const QScreen* desktop = screen())
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                    desktop->availableGeometry()));
}

ReadableRequest MainWindow::ReadableChoices() const {
  ReadableRequest request;
  request.Enabled = readableAction_->isChecked();
  if (!request.Enabled) return request;
  const ConversionSettings defaults;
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
}

void MainWindow::ShowScoreToggled(bool checked) {
  menu_.ShowScore = checked;
  PrepareEngraving();
}

void MainWindow::MusicXmlToggled(bool checked) { menu_.MusicXml = checked; }

void MainWindow::PartsToggled(bool checked) { menu_.Parts = checked; }

ScorePreview& MainWindow::PreviewWindow() {
  if (preview_ == nullptr) preview_ = new ScorePreview(dialogs_.OpenUrl, this);
  return *preview_;
}

void MainWindow::PrepareEngraving() {
  if (showScoreAction_->isChecked()) PreviewWindow().Prepare();
}

void MainWindow::EngraveScore(std::string_view openingBars) {
  const std::string score =
      state_.Settings.ApplicationDirectory + std::string(kScoreFileName);
  const std::string& song = state_.Settings.SongFilePath;
  PreviewWindow().Engrave(
      ToQString(score), ToQString(song.substr(song.rfind('/') + 1)),
      QByteArray(openingBars.data(),
                 static_cast<qsizetype>(openingBars.size())));
  QList<ListedScore> parts;
  for (const PartFile& part : parts_)
    parts.append({ToQString(part.Name), ToQString(part.Path)});
  preview_->ListParts(parts);
}

void MainWindow::ConnectHandlers() {
  connect(readableAction_, &QAction::toggled, this,
          &MainWindow::ReadableScoreToggled);
  connect(showScoreAction_, &QAction::toggled, this,
          &MainWindow::ShowScoreToggled);
  connect(musicXmlAction_, &QAction::toggled, this,
          &MainWindow::MusicXmlToggled);
  connect(partsAction_, &QAction::toggled, this, &MainWindow::PartsToggled);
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
  ui_->Button1->setEnabled(true);
  ShowTrackNames();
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
  if (const auto track = SelectedTrack()) state_.Tracks[*track].Clef = clef;
}

std::optional<int> MainWindow::SelectedTrack() const {
  const QListWidget* list = ui_->CheckListBox1;
  for (int row = 0; row < list->count(); ++row)
    if (list->item(row)->isSelected()) return row + 1;
  return std::nullopt;
}

bool MainWindow::IsTrackChecked(int track) const {
  return ui_->CheckListBox1->item(track - 1)->checkState() == Qt::Checked;
}

}  // namespace morvel
