/*
 * Shows the parts read from a song in a table and stores an edit as soon as it is made. Follow
 * compares all inputs and file stamps with those of the last reading and, on a difference, reads
 * the song again and rebuilds the table through Fill. A changed cell runs Keep, which compares the
 * table with shown_.Rows and saves when they differ. So shown_ is both the table's source and the
 * baseline for edits, and table row n must stay entry n of shown_.Rows. session_ is non-empty only
 * while edits live in the fallback file.
 */
#include "ui/parts_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

namespace morvel {
namespace {

// The order matches the header labels set in the constructor; kColumns comes last and so equals
// the number of columns.
enum Column { kTracks, kName, kInstrument, kOctave, kColumns };

QString ToQString(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToBytes(const QString& text) { return text.toUtf8().toStdString(); }

QString FileName(const std::string& path) {
  return QFileInfo(ToQString(path)).fileName();
}

QString TrackText(const std::vector<int>& tracks) {
  QStringList texts;
  for (const int track : tracks) texts << QString::number(track);
  return texts.join(QStringLiteral(", "));
}

// A file as a change to it shows: its size and time of change; empty when
// it is not there.
QString FileStamp(const std::string& path) {
  const QFileInfo info(ToQString(path));
  if (!info.exists()) return QString();
  // A file of 1200 bytes changed 5000 ms after the epoch gives "1200@5000". The time catches an
  // edit that leaves the size as it was.
  return QStringLiteral("%1@%2")
      .arg(info.size())
      .arg(info.lastModified().toMSecsSinceEpoch());
}

}  // namespace

PartsPanel::PartsPanel(std::string workFolder, QWidget* parent)
    : QGroupBox(QStringLiteral("Parts of the readable score"), parent),
      workFolder_(std::move(workFolder)),
      instruments_(InstrumentNames()) {
  setObjectName(QStringLiteral("PartsBox"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(3);
  table_ = new QTableWidget(0, kColumns, this);
  table_->setObjectName(QStringLiteral("PartsTable"));
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Tracks"), QStringLiteral("Name"),
       QStringLiteral("Instrument"), QStringLiteral("Octave")});
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(22);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->setEditTriggers(QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
  QHeaderView* header = table_->horizontalHeader();
  // The name column takes the width the other three leave.
  header->setSectionResizeMode(kName, QHeaderView::Stretch);
  header->resizeSection(kTracks, 64);
  header->resizeSection(kInstrument, 190);
  header->resizeSection(kOctave, 64);
  table_->setToolTip(
      QStringLiteral("Each player's part: rename it (empty: the converter's "
                     "name), choose its instrument and octave. A part of "
                     "several tracks, staves, clefs and drums are set in the "
                     "arrangement file itself."));
  layout->addWidget(table_);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("PartsNote"));
  note_->setWordWrap(true);
  note_->setTextFormat(Qt::PlainText);
  layout->addWidget(note_);
  // This signal also fires when code sets an item, which is why Fill blocks it. The instrument and
  // octave are widgets, not items, so AddRow connects them to Keep separately.
  connect(table_, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem*) { Keep(); });
}

// Only the fallback file is removed; an arrangement file beside the song outlives the panel.
PartsPanel::~PartsPanel() {
  // A session's edits end with it.
  if (!session_.empty()) QFile::remove(ToQString(session_));
}

// The middle stamp comes from shown_, not from `reading`, so the result describes one song only
// while shown_ belongs to that song. A missing file leaves its place between the bars empty.
QString PartsPanel::StampOf(const Reading& reading) const {
  return FileStamp(reading.Song) + QLatin1Char('|') +
         FileStamp(shown_.BesideSong) + QLatin1Char('|') + FileStamp(session_);
}

void PartsPanel::Follow(const std::string& songPath,
                        const ConversionSettings& settings,
                        const TrackSettings& tracks,
                        const ReadableRequest& readable) {
  if (everRead_ && songPath != read_.Song && !session_.empty()) {
    // The session's edits were the last song's.
    QFile::remove(ToQString(session_));
    // Cleared before the reading is built, because ArrangementFile is taken from it below;
    // otherwise the new song would be read with the last song's edits.
    session_.clear();
  }
  Reading reading{songPath, settings, tracks, readable, {}};
  reading.Readable.ArrangementFile = session_;
  // For a new song this still stamps the last song's arrangement file. That does not matter, as
  // the different path alone makes the readings unequal.
  reading.Stamp = StampOf(reading);
  if (everRead_ && reading == read_) return;
  read_ = reading;
  everRead_ = true;
  // Emptied first, so that no song, or one whose reading throws, leaves no rows of the last song
  // behind.
  shown_ = {};
  if (!songPath.empty()) {
    try {
      shown_ = ReadSongParts(songPath, settings, tracks, read_.Readable);
    } catch (const std::exception& error) {
      // A song that cannot be read gives no parts; Start says why.
      shown_.Problem = error.what();
    }
  }
  // Stamped once more: the song's own file is known now.
  read_.Stamp = StampOf(read_);
  Fill();
}

void PartsPanel::Fill() {
  // Each setItem would otherwise emit itemChanged and run Keep on a half-filled table, where
  // EditedRows would meet rows that have no items yet.
  const QSignalBlocker quiet(table_);
  // Going through zero rows discards the old items and cell widgets, so no control of the last
  // song stays connected.
  table_->setRowCount(0);
  table_->setRowCount(static_cast<int>(shown_.Rows.size()));
  for (size_t row = 0; row < shown_.Rows.size(); ++row)
    AddRow(static_cast<int>(row), shown_.Rows[row]);
  table_->setEnabled(!shown_.Rows.empty());
  ShowSource();
}

// The table takes ownership of the items and cell widgets made here, so nothing deletes them by
// hand.
void PartsPanel::AddRow(int row, const PartRow& part) {
  auto* tracks = new QTableWidgetItem(TrackText(part.Tracks));
  tracks->setFlags(Qt::ItemIsEnabled);
  tracks->setToolTip(QStringLiteral("The song's tracks this part plays"));
  table_->setItem(row, kTracks, tracks);
  auto* name = new QTableWidgetItem(ToQString(part.Name));
  name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
  table_->setItem(row, kName, name);

  auto* instrument = new QComboBox;
  instrument->setObjectName(QStringLiteral("PartInstrument%1").arg(row + 1));
  for (const std::string& each : instruments_)
    instrument->addItem(ToQString(each));
  // An instrument outside the known list is added as an extra entry. Without it setCurrentText
  // would find no match and change nothing, and EditedRows would report the wrong instrument.
  if (instrument->findText(ToQString(part.Instrument)) < 0)
    instrument->addItem(ToQString(part.Instrument));
  instrument->setCurrentText(ToQString(part.Instrument));
  instrument->setMaxVisibleItems(20);
  // Strong focus leaves out focus by wheel, so the event filter can tell a control the user chose
  // from one the pointer merely passes over.
  instrument->setFocusPolicy(Qt::StrongFocus);
  instrument->installEventFilter(this);
  table_->setCellWidget(row, kInstrument, instrument);

  auto* octave = new QSpinBox;
  octave->setObjectName(QStringLiteral("PartOctave%1").arg(row + 1));
  // The range must come before the value: a new spin box starts at 0 to 99 and would turn -1 into
  // 0.
  octave->setRange(-3, 3);
  octave->setValue(part.Octave);
  octave->setEnabled(!part.Drums);
  octave->setFocusPolicy(Qt::StrongFocus);
  octave->installEventFilter(this);
  table_->setCellWidget(row, kOctave, octave);

  // Connected only after the starting values are set, so filling a row never counts as an edit.
  connect(instrument, &QComboBox::currentIndexChanged, this,
          [this, octave, instrument] {
            // Choosing a kit locks the octave but keeps its number, which EditedRows still reads;
            // choosing another instrument unlocks it.
            octave->setEnabled(!IsKitName(ToBytes(instrument->currentText())));
            Keep();
          });
  connect(octave, &QSpinBox::valueChanged, this, [this] { Keep(); });
}

bool PartsPanel::eventFilter(QObject* watched, QEvent* event) {
  const auto* control = qobject_cast<QWidget*>(watched);
  if (event->type() != QEvent::Wheel || control == nullptr ||
      control->hasFocus())
    return QGroupBox::eventFilter(watched, event);
  // The scroll bar gets the wheel event instead, and returning true keeps it from the control,
  // whose value would change otherwise.
  QCoreApplication::sendEvent(table_->verticalScrollBar(), event);
  return true;
}

// Starts from a copy of shown_.Rows, so whatever the table does not edit, such as the tracks, is
// carried over unchanged.
std::vector<PartRow> PartsPanel::EditedRows() const {
  std::vector<PartRow> rows = shown_.Rows;
  for (size_t at = 0; at < rows.size(); ++at) {
    const int row = static_cast<int>(at);
    rows[at].Name = ToBytes(table_->item(row, kName)->text().trimmed());
    const auto* instrument =
        qobject_cast<const QComboBox*>(table_->cellWidget(row, kInstrument));
    rows[at].Instrument = ToBytes(instrument->currentText());
    // Derived anew from the chosen instrument, so the drum flag cannot disagree with the name
    // beside it.
    rows[at].Drums = IsKitName(rows[at].Instrument);
    const auto* octave =
        qobject_cast<const QSpinBox*>(table_->cellWidget(row, kOctave));
    rows[at].Octave = octave->value();
  }
  return rows;
}

// Tries the song's folder first, then the work folder. shown_ is replaced only when KeepSongParts
// returns, so after two failures it still holds the last kept rows and the next edit tries both
// places again with everything in the table.
void PartsPanel::Keep() {
  if (!shown_.Kept) return;
  const std::vector<PartRow> rows = EditedRows();
  // Nothing is written when the rows come out equal, as when only a space was typed after a name
  // and trimmed away.
  if (rows == shown_.Rows) return;
  QString besideFailure;
  try {
    shown_ = KeepSongParts(shown_, rows, shown_.BesideSong, read_.Song);
    // Removed only once the edits are stored beside the song; done earlier, a failure there would
    // lose the session's copy.
    if (!session_.empty()) QFile::remove(ToQString(session_));
    session_.clear();
    ShowSource();
    return;
  } catch (const std::exception& error) {
    besideFailure = QString::fromUtf8(error.what());
  }
  // The song's folder cannot take them: kept where the program keeps its
  // work, for this session only, so that a later session finds no edits
  // that the song's own folder does not show.
  const std::string session = workFolder_ + kSessionArrangementName;
  try {
    shown_ = KeepSongParts(shown_, rows, session, read_.Song);
    session_ = session;
    Note(QStringLiteral("%1\nThe edits are kept for this session only: the "
                        "readable score follows them until another song is "
                        "chosen or the window closes.")
             .arg(besideFailure),
         true);
  } catch (const std::exception& error) {
    Note(QStringLiteral("The edits cannot be kept: %1\n%2")
             .arg(besideFailure, QString::fromUtf8(error.what())),
         true);
  }
}

// The order of the tests matters. A broken file also carries its text in Problem, so it is tested
// before the general problem, and a session's edits come before FromFile so that the note names
// the place really in use.
void PartsPanel::ShowSource() {
  const QString beside = FileName(shown_.BesideSong);
  if (shown_.BrokenFile)
    return Note(QStringLiteral("%1\nMend or remove the file; the window does "
                               "not write over it, and the readable score "
                               "waits for it.")
                    .arg(ToQString(shown_.Problem)),
                true);
  if (!shown_.Problem.empty())
    return Note(QStringLiteral("No parts: %1").arg(ToQString(shown_.Problem)),
                false);
  if (shown_.Rows.empty())
    return Note(QStringLiteral("No song chosen."), false);
  if (!session_.empty())
    return Note(QStringLiteral("The edits of this session, kept in the "
                               "program's folder: %1 beside the song cannot "
                               "be written.")
                    .arg(beside),
                true);
  if (shown_.FromFile)
    return Note(QStringLiteral("As %1 beside the song has them; an edit is "
                               "kept there at once.")
                    .arg(beside),
                false);
  Note(QStringLiteral("The converter's first guess; an edit is kept in %1 "
                      "beside the song.")
           .arg(beside),
       false);
}

void PartsPanel::Note(const QString& text, bool problem) {
  note_->setText(text);
  note_->setToolTip(text);
  // An empty style sheet takes the red of an earlier problem away again.
  note_->setStyleSheet(problem ? QStringLiteral("color: #b00000;") : QString());
}

}  // namespace morvel
