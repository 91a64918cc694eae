// The main window driven as a user drives it: controls found by object name,
// clicked and changed, runs started from "Start" on real song archives.
#include "ui/main_window.h"

#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "core/engraving.h"
#include "support/song_builder.h"
#include "ui/parts_panel.h"
#include "ui/result_box.h"
#include "ui/score_preview.h"
#include "ui/track_name_delegate.h"
#include "ui/window_folders.h"

namespace morvel {
namespace {

// Children of a group box sit below its title; the table's places are
// relative to that client area.
constexpr QPoint kGroupClientOrigin(2, 15);

// The path is joined from adjacent string literals at compile time, so MORVEL_CORPUS_DIR has to be
// a string literal itself. The tests that read this song ask CorpusPresent() first and skip when
// the file is absent.
const QString kCorpusSong =
    QStringLiteral(MORVEL_CORPUS_DIR "/tesselode__xrns-rs__test.xrns");

/// A message box as the window showed it, with the window state behind it.
struct ShownMessage {
  QString Text;
  // Empty for a finished run, because the harness passes on a result with its text alone; a
  // failure's reason lands here.
  QString Reason;
  QString Status;  ///< the status line below the form
  // Read while the message is being shown. During the final message of a good run this is still
  // false and ProgressVisible still true, although both have flipped by the time the click on
  // Start returns.
  bool StartEnabled = false;
  bool ProgressVisible = false;
  int Progress = 0;
  bool PreviewEngraving = false;  ///< LilyPond already at work
};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  // Returning false lets the event travel on to the watched widget, so counting a paint never
  // swallows it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

/// A window in a fresh application directory, with dialogs nobody clicks.
class WindowHarness {
 public:
  WindowHarness() = default;
  // The dialog callbacks made in Open() capture the harness by address. Deleting the copy
  // constructor also leaves the class without a move, so that address stays right for as long as
  // the window can call back.
  WindowHarness(const WindowHarness&) = delete;
  WindowHarness& operator=(const WindowHarness&) = delete;

  // Ends in a slash, so tests append a file name directly: Directory() + "song.xrns". Where a path
  // without the slash is expected, they go through QDir::absolutePath(), which drops it.
  QString Directory() const { return directory_.path() + QLatin1Char('/'); }
  QString SettingsFile() const { return directory_.filePath("MORVEL.ini"); }

  // To be called before Open(), since the window reads the settings file as it starts. Writing
  // truncates, so the file holds exactly `text` afterwards.
  void WriteSettings(const QByteArray& text) const {
    QFile file(SettingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
  }

  // A file that cannot be opened reads as "<missing>", which keeps "never written" apart from
  // "written empty". closingRemembersTheSong relies on this to show that choosing a song alone
  // writes nothing.
  QByteArray ReadSettings() const {
    QFile file(SettingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : "<missing>";
  }

  // Builds the window from BesideSong, FollowSong and Folders, so a test sets those first. It may
  // be called again on the same harness to play the next program start: the folder and its files
  // stay, as do Messages, Results and the other records, while the former window is destroyed once
  // the new one is built. Pointers to controls and references from State() do not outlive that.
  void Open() {
    WindowDialogs dialogs;
    // Stands in for a message box and returns at once, so a run goes on without anybody clicking.
    // It works from the window it is handed and not from window_, which is not yet set to the new
    // window while the constructor below is still running.
    dialogs.ShowMessage = [this](QWidget* window, const QString& text,
                                 const QString& reason) {
      const auto* progress = window->findChild<QProgressBar*>("ProgressBar1");
      // Found by type and possibly null: a window that has never been asked to show a score has no
      // preview, as missingLilyPondIsNamed checks.
      const auto* preview = window->findChild<ScorePreview*>();
      // Aggregate initialisation goes by position, so these values must follow the field order of
      // ShownMessage. The neighbouring bools would trade places without a compile error.
      Messages.push_back(
          {text, reason, window->findChild<QLabel*>("Label1")->text(),
           window->findChild<QPushButton*>("Button1")->isEnabled(),
           progress->isVisible(), progress->value(),
           preview != nullptr && preview->IsEngraving()});
    };
    // A result is a message too, for the tests that read the counts.
    dialogs.ShowResult = [this, show = dialogs.ShowMessage](
                             QWidget* window, const RunResult& result) {
      // A result is recorded in both lists, whereas a plain message goes to Messages alone. Tests
      // can therefore count finished runs by Results and everything the user saw by Messages.
      // `show` is a copy taken while `dialogs` is still whole, before it is moved into the window.
      Results.push_back(result);
      show(window, result.Text, QString());
    };
    // Answers with whatever the test put into NextChosenFile, and keeps answering with it until it
    // is changed. A null string plays the cancelled dialog.
    dialogs.ChooseFile = [this](QWidget*, const QString& filter) {
      FiltersAsked << filter;
      return NextChosenFile;
    };
    // Records the address and reports success, so no desktop program is started by a test.
    dialogs.OpenUrl = [this](const QUrl& url) {
      OpenedUrls << url;
      return true;
    };
    // Without Folders both the settings and the work files go to the harness's temporary folder,
    // so no test touches the files of the user who runs it.
    window_ = std::make_unique<MainWindow>(
        Folders ? *Folders
                : WindowFolders{Directory().toStdString(),
                                Directory().toStdString()},
        std::move(dialogs));
    // The fixed score file in the harness's folder, and no run of its own
    // when a test rewrites its song, unless a test asks for them; silently,
    // so that the settings file stays as the test wrote it.
    for (const auto& [name, on] : {std::pair{"BesideSongAction", BesideSong},
                                   std::pair{"FollowSongAction", FollowSong}}) {
      auto* item = window_->findChild<QAction*>(QString::fromLatin1(name));
      const QSignalBlocker quiet(item);
      // A false flag switches the item off, but a true one leaves the item as the window set it.
      // Tests that need it on therefore also check isChecked() after opening.
      if (!on) item->setChecked(false);
    }
    // The filter sits on the status label before the window is first shown. The paints of that
    // first showing are then wiped by the reset at the end, so a test starts counting at zero.
    Control<QLabel>("Label1")->installEventFilter(&statusPaints_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    statusPaints_.Paints = 0;
  }

  // Valid only after Open(); before it there is no window to refer to.
  MainWindow& Window() { return *window_; }
  int MenuHeight() { return Control<QMenuBar>("MenuBar1")->height(); }
  // The item getters return null for an unknown name, unlike Control(), which ends the program.
  // The tests use the result directly, so the object names here must match those set by the
  // window.
  QAction* ReadableItem() {
    return window_->findChild<QAction*>("ReadableScoreAction");
  }
  QAction* ShowScoreItem() {
    return window_->findChild<QAction*>("ShowScoreAction");
  }
  QAction* MusicXmlItem() {
    return window_->findChild<QAction*>("MusicXmlAction");
  }
  // Refers into the current window. After a second Open() it has to be asked for again.
  const WindowState& State() { return window_->State(); }

  // Looks a control up by object name and type together. A wrong name or a type that does not fit
  // ends the whole test program through qFatal, so callers can use the pointer without a check.
  // Asking for QWidget finds a control of whatever kind.
  template <typename T>
  T* Control(const char* name) {
    T* control = window_->findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("the window has no %s", name);
    return control;
  }

  // Clicks the left end, where check and radio buttons have their box.
  void Click(const char* name) {
    auto* button = Control<QAbstractButton>(name);
    // Sends a real press and release instead of calling click(), so the widget's own state counts:
    // a disabled button ignores it, as the test of the disabled Start button needs. The handler
    // runs inside this call, and for Start that means the entire conversion.
    QTest::mouseClick(button, Qt::LeftButton, {},
                      QPoint(6, button->height() / 2));
  }

  // Draws what is pending, then counts the status label's paints anew.
  void CountPaintsFromNow() {
    // Repaints asked for earlier wait as posted events. Delivering them before the reset keeps
    // them from being counted as paints of what the test does next.
    QCoreApplication::sendPostedEvents();
    statusPaints_.Paints = 0;
  }
  int StatusPaints() const { return statusPaints_.Paints; }

  // Takes the user's route: the click on "..." calls the ChooseFile callback, which hands back the
  // path stored here. The file need not exist, since a path is not looked at until a run. An empty
  // path means the dialog was cancelled.
  void ChooseSong(const QString& path) {
    NextChosenFile = path;
    Click("Button2");
  }

  // Tracks count from 1 and list rows from 0, so track 16 is row 15. The scrolling matters as
  // well: the rectangle of a row outside the visible part lies outside the viewport, and a click
  // there would miss it.
  QListWidgetItem* Track(int track) {
    auto* list = Control<QListWidget>("CheckListBox1");
    QListWidgetItem* item = list->item(track - 1);
    list->scrollToItem(item);
    return item;
  }

  void SelectTrack(int track) {
    // The click goes to the middle of the row, clear of the check box at its left end, so it
    // selects the track without switching it on or off.
    auto* list = Control<QListWidget>("CheckListBox1");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(Track(track)).center());
  }

  // Hits the check indicator itself. Its place depends on the style, so it is asked for through an
  // option filled in as the list would do it. Track() comes first because it may scroll, which
  // moves the rectangle taken afterwards.
  void ClickTrackCheckBox(int track) {
    auto* list = Control<QListWidget>("CheckListBox1");
    QListWidgetItem* item = Track(track);
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.rect = list->visualItemRect(item);
    // Without HasCheckIndicator the style lays the row out as one without a box, and the rectangle
    // asked for below would not mark where the box is drawn.
    option.features = QStyleOptionViewItem::HasCheckIndicator |
                      QStyleOptionViewItem::HasDisplay;
    option.text = item->text();
    const QRect box = list->style()->subElementRect(
        QStyle::SE_ItemViewItemCheckIndicator, &option, list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
  }

  // Picks an entry by its visible text. A text that is not in the list gives index -1 and fails
  // the test. As with the other checks inside helpers, QVERIFY2 leaves only this method; the test
  // function itself goes on.
  void Select(const char* comboBox, const QString& text) {
    auto* box = Control<QComboBox>(comboBox);
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
  }

  // Grows over the life of the harness, also across a second Open(). Tests that close and reopen
  // the window therefore compare against the running total.
  QList<ShownMessage> Messages;
  QList<RunResult> Results;
  // Both flags are read once, in Open(); changing them later has no effect on a window already
  // open. Tests then trigger the menu item instead.
  bool BesideSong = false;
  bool FollowSong = false;
  std::optional<WindowFolders> Folders;  ///< none: Directory() for both
  QString NextChosenFile;
  QStringList FiltersAsked;
  QList<QUrl> OpenedUrls;

 private:
  QTemporaryDir directory_;
  PaintCounter statusPaints_;
  // Declared last so that it is destroyed first: the window may still write to its folder or paint
  // its label while going down, and both the folder and the paint counter must outlive it.
  std::unique_ptr<MainWindow> window_;
};

// The four buttons stand for the clef numbers 1 to 4 of TrackSetting in this order: S is 1, A is
// 2, T is 3 and B is 4. "none" is the state before a track has been selected.
QString CheckedClef(WindowHarness& harness) {
  for (const char* name :
       {"RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8"})
    if (harness.Control<QRadioButton>(name)->isChecked())
      return harness.Control<QRadioButton>(name)->text();
  return QStringLiteral("none");
}

QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// A file that cannot be opened reads as empty. Checks with contains() or startsWith() then fail as
// they should, but a comparison of two results would also hold if both files were missing.
QByteArray ReadFile(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Leaves out KeySignatureText, which no control sets and which the caller checks on its own. A new
// choice has to be added here and to Describe(); otherwise a difference in it would go unnoticed.
bool SameChoices(const ConversionSettings& a, const ConversionSettings& b) {
  return a.TimeSignatureNumerator == b.TimeSignatureNumerator &&
         a.TimeSignatureDenominator == b.TimeSignatureDenominator &&
         a.LineNoteValue == b.LineNoteValue && a.KeyName == b.KeyName &&
         a.MajorMode == b.MajorMode &&
         a.SharpAccidentals == b.SharpAccidentals &&
         a.DottedNotes == b.DottedNotes && a.TieNotes == b.TieNotes &&
         a.IndentFirstBar == b.IndentFirstBar && a.BraceGroup == b.BraceGroup &&
         a.BracketGroup == b.BracketGroup && a.SongFilePath == b.SongFilePath &&
         a.ApplicationDirectory == b.ApplicationDirectory;
}

// Spells the settings out for a failure message. arg() fills the lowest marker still open, so the
// calls have to stay in the order of the numbers. The defaults begin "4/4 1/16 C major sharps".
QByteArray Describe(const ConversionSettings& s) {
  return QStringLiteral(
             "%1/%2 1/%3 %4 %5 %6 dots=%7 ties=%8 indent=%9 "
             "brace=%10 bracket=%11 song=%12 dir=%13")
      .arg(s.TimeSignatureNumerator)
      .arg(s.TimeSignatureDenominator)
      .arg(s.LineNoteValue)
      .arg(QString::fromStdString(s.KeyName))
      .arg(s.MajorMode ? "major" : "minor")
      .arg(s.SharpAccidentals ? "sharps" : "flats")
      .arg(s.DottedNotes)
      .arg(s.TieNotes)
      .arg(s.IndentFirstBar)
      .arg(s.BraceGroup)
      .arg(s.BracketGroup)
      .arg(QString::fromStdString(s.SongFilePath))
      .arg(QString::fromStdString(s.ApplicationDirectory))
      .toUtf8();
}

// A song archive whose pattern length is not a number: the run throws.
void WriteBrokenSong(const QString& path) {
  // The document is well-formed XML, so the run gets past unpacking and stops only on the line
  // count; the progress bar is then at 1. Keep the text "abc": the tests look for it in the
  // message shown.
  test::WriteSong(path.toStdString(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<RenoiseSong doc_version=\"10\">\n"
                  "  <PatternPool>\n"
                  "    <Patterns>\n"
                  "      <Pattern>\n"
                  "        <NumberOfLines>abc</NumberOfLines>\n"
                  "      </Pattern>\n"
                  "    </Patterns>\n"
                  "  </PatternPool>\n"
                  "</RenoiseSong>\n");
}

bool CorpusPresent() { return QFile::exists(kCorpusSong); }

// LilyPond may take its time on a slow machine; waiting long costs nothing
// when it is quick.
constexpr int kEngravingTimeoutMs = 180000;

// Looks along PATH for the program. The tests that engrave call this first and skip without it.
bool LilyPondPresent() {
  return FindProgramOnPath(std::string(kLilyPondProgram)).has_value();
}

// A few bars on one staff: LilyPond engraves it in a moment.
void WriteSmallSong(const QString& path) {
  test::FixtureTrack track;
  for (int line = 0; line < 16; line += 4)
    track.Rows.push_back({line, {"C-4"}});
  test::WriteSong(path.toStdString(),
                  test::MakeSongDocument({{16, {track}}}, {0}));
}

// Four staves of four bars per pattern, `patterns` times over. A few make
// pages to turn; hundreds keep LilyPond busy long after the window has
// started it.
constexpr int kPatternsOfPages = 12;
// At four bars per pattern this makes 150 * 4 = 600 bars on four staves. The tests using it check
// that LilyPond is still at work right after Start has returned, so the number must stay large
// enough for that on a fast machine.
constexpr int kPatternsOfMinutes = 150;
void WriteFourStaffSong(const QString& path, int patterns) {
  // The index moves with track and line, and lines go in steps of 2, so each track alternates
  // between two cells. Track 0 takes cells 0, 2, 0, 2 and plays C-4, G-3 in turn, while track 1
  // takes 1, 3 and plays E-4, B-2. At 1/16 per line a note every two lines is an eighth, 32 of
  // them in 64 lines.
  const char* cells[] = {"C-4", "E-4", "G-3", "B-2"};
  std::vector<test::FixtureTrack> tracks(4);
  for (size_t t = 0; t < tracks.size(); ++t)
    for (int line = 0; line < 64; line += 2)
      tracks[t].Rows.push_back(
          {line, {cells[(t + static_cast<size_t>(line)) % 4]}});
  // The song holds a single pattern, and the sequence names it `patterns` times. The archive stays
  // small however long the score becomes.
  test::WriteSong(
      path.toStdString(),
      test::MakeSongDocument({{64, tracks}}, std::vector<int>(patterns, 0)));
}

// Sixteen staves of four bars of eighths per pattern, `patterns` times
// over: the opening bars alone fill more than one page.
void WriteSixteenStaffSong(const QString& path, int patterns) {
  const char* cells[] = {"C-5", "E-4", "G-3", "B-2"};
  // One track for every track the window can show, so the score has as many staves as the form
  // allows. Six patterns give 6 * 4 = 24 bars.
  std::vector<test::FixtureTrack> tracks(kMaxTracks);
  for (size_t t = 0; t < tracks.size(); ++t)
    for (int line = 0; line < 64; line += 2)
      tracks[t].Rows.push_back(
          {line, {cells[(t + static_cast<size_t>(line)) % 4]}});
  test::WriteSong(
      path.toStdString(),
      test::MakeSongDocument({{64, tracks}}, std::vector<int>(patterns, 0)));
}

// The temporary names LilyPond writes under, and the folders it writes
// into, left in `directory`.
QStringList EngravingLeftovers(const QString& directory) {
  // Hidden entries are included because names that begin with a dot would otherwise be passed
  // over, and folders because LilyPond may be given one to write into. An empty list means nothing
  // was left.
  return QDir(directory).entryList(
      {QLatin1String(kEngravingTemporaryPrefix) + QLatin1Char('*')},
      QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
}

// The LilyPond processes this test program started, by process id.
QStringList OwnLilyPonds() {
  // Reads the process table through /proc, so it works on Linux alone. A child that has ended
  // keeps its entry until its parent has collected it, so an empty list means the processes are
  // not only stopped but waited for.
  QStringList found;
  const QString parent = QString::number(QCoreApplication::applicationPid());
  for (const QString& pid :
       QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process can end between the listing and this line, and /proc also holds folders that are
    // no processes. Neither has a stat file to open, and both are passed over.
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (comm) state ppid ...": the name may hold blanks, not ')'.
    const QString text = QString::fromLocal8Bit(stat.readAll());
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    // Skipping two characters steps over the closing parenthesis and the blank after it, so the
    // list starts with the state. For "812 (lilypond) S 700 1 ..." rest[0] is "S" and rest[1] is
    // "700", the parent to compare with.
    const QStringList rest = text.mid(close + 2).split(QLatin1Char(' '));
    if (text.contains(QStringLiteral("(lilypond)")) && rest.size() > 1 &&
        rest[1] == parent)
      found << pid;
  }
  return found;
}

// PATH pointed at an empty folder for one scope.
class PathWithoutPrograms {
 public:
  // The old value is saved and the empty folder created by the member initialisers, before the
  // body replaces PATH. Programs started or looked up from here on see the empty folder.
  PathWithoutPrograms() : saved_(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(empty_.path()));
  }
  // Runs before the members are destroyed, so PATH is back in place by the time the folder it
  // pointed at is deleted.
  ~PathWithoutPrograms() { qputenv("PATH", saved_); }
  PathWithoutPrograms(const PathWithoutPrograms&) = delete;
  PathWithoutPrograms& operator=(const PathWithoutPrograms&) = delete;

 private:
  QByteArray saved_;
  QTemporaryDir empty_;
};

}  // namespace

// QtTest runs the private slots one after another and calls a slot ending in _data first, to fill
// the rows for the slot of the same name without the suffix; the two must be renamed together.
// Each test opens its own window in its own folder through WindowHarness, or builds the widget it
// needs, so tests share no state and can be run singly by name.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void controlsHaveTheirPlaceAndCaption_data();
  void controlsHaveTheirPlaceAndCaption();
  void windowIsFixedCentredAndTitled();
  void tabOrderFollowsTheForm();
  void firstStartShowsTheDefaults();
  void storedSongIsShownAtStart_data();
  void storedSongIsShownAtStart();
  void unreadableSettingsFileIsReported();
  void closingRemembersTheSong_data();
  void closingRemembersTheSong();
  void cancellingTheFileDialogKeepsTheSong();
  void songNamedOnTheCommandLineIsChosen();
  void trackNamesShowBesideTheNumbers_data();
  void trackNamesShowBesideTheNumbers();
  void selectingATrackShowsItsClefAndOctave();
  void clefBelongsToTheSelectedTrackOnly();
  void uncheckingATrackGreysItsSettings();
  void checkBoxClickSelectsTheTrackFirst();
  void staffGroupBoxesExcludeEachOther_data();
  void staffGroupBoxesExcludeEachOther();
  void optionsMenuShowsItsToolTips();
  void collectSettingsCopiesTheControls();
  void repaintDrawsAtOnce();
  void runShowsItsOutcome_data();
  void runShowsItsOutcome();
  void choicesReachTheScore();
  void readableItemIsRememberedOnlyOnceTouched_data();
  void readableItemIsRememberedOnlyOnceTouched();
  void readableItemWritesAReadableScore();
  void partsTableKeepsEditsInTheSongsArrangementFile();
  void partsTableShowsABrokenFileAndLeavesIt();
  void partsTableKeepsEditsForTheSessionWhereTheSongsFolderCannot();
  void showScoreItemIsRememberedOnlyOnceTouched_data();
  void showScoreItemIsRememberedOnlyOnceTouched();
  void musicXmlItemWritesTheScoreBesideTheLilyPondOne();
  void previewShowsTheEngravedPages();
  void partsItemListsEachPartToOpenInThePreview();
  void partsOfAnEarlierRunGoAndShowCleanNames();
  void leadSheetItemWritesItBesideTheReadableScore();
  void firstPageShowsWhileAllPagesEngrave();
  void runWithoutANewScoreMarksThePreviewAsThePrevious_data();
  void runWithoutANewScoreMarksThePreviewAsThePrevious();
  void lilyPondStartedAheadEndsWithTheWindow();
  void windowAnswersWhileLilyPondRuns();
  void startingAgainWhileEngravingStartsAfresh();
  void cancelEndsLilyPondWithoutLeavingFiles();
  void rejectedScoreShowsLilyPondsError();
  void missingLilyPondIsNamed();
  void unexpectedErrorLeavesStartDisabledUntilASongIsChosen();
  void resultNamesTheFilesWrittenBesideTheSong();
  void resultBoxOpensTheFolderOrSaysWhyNot();
  void failuresShowOneMessageWithItsReason();
  void droppedSongIsChosen();
  void recentSongsAreRememberedAndOpen();
  void helpMenuOpensTheManualAndTellsTheLicence();
  void installedProgramKeepsItsFilesInTheXdgFolders();
  void unpackedEntriesAreGoneAfterTheRun();
  void songSavedAgainIsConvertedAnew();
};

void MainWindowTest::controlsHaveTheirPlaceAndCaption_data() {
  // Column names and types have to match the QFETCH lines of the test below, which finds them by
  // name at run time. The row's tag doubles as the object name of the control under test.
  QTest::addColumn<QString>("className");
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QRect>("place");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("toolTip");

  // The char pointers become QString when streamed into a row, which is what the columns are
  // declared as.
  struct Row {
    const char* name;
    const char* className;
    const char* parent;
    // Left, top, width and height relative to the parent. The test shifts the position afterwards:
    // Label4 at (8, 8) in GroupBox4 is expected at (10, 23), since the client area of a group box
    // begins at (2, 15). Controls placed on Form1 are moved down by the height of the menu bar.
    QRect place;
    // What the control shows at the first start: the title of a group box, the current entry of a
    // combo box, the text of a label or button. Empty for controls that have no such text.
    const char* caption;
    const char* toolTip;
  };
  // clang-format off
  const Row rows[] = {
      {"Label9", "QLabel", "Form1", {7, 0, 133, 14}, "Renoise-Lilypond Konverter", ""},
      {"Label10", "QLabel", "Form1", {504, 0, 67, 14}, "Version 1.01b", ""},
      {"GroupBox3", "QGroupBox", "Form1", {16, 16, 86, 81}, "Time sig.", ""},
      {"ComboBox1", "QComboBox", "Form1", {30, 33, 56, 21}, "4", ""},
      {"ComboBox2", "QComboBox", "Form1", {30, 61, 56, 21}, "4", ""},
      {"GroupBox4", "QGroupBox", "Form1", {120, 16, 112, 57}, "Tick time", ""},
      {"Label4", "QLabel", "GroupBox4", {8, 8, 24, 14}, "1 /", ""},
      {"ComboBox3", "QComboBox", "Form1", {152, 38, 56, 21}, "16", ""},
      {"GroupBox5", "QGroupBox", "Form1", {248, 16, 80, 57}, "Key", ""},
      {"ComboBox4", "QComboBox", "Form1", {256, 38, 56, 21}, "C", ""},
      {"GroupBox6", "QGroupBox", "Form1", {336, 16, 101, 58}, "Mode", ""},
      {"RadioButton3", "QRadioButton", "GroupBox6", {6, 11, 37, 17}, "Maj", ""},
      // Wider than the classic 38 px so that "Minor" is not cut in Qt's font.
      {"RadioButton4", "QRadioButton", "GroupBox6", {46, 11, 50, 17}, "Minor", ""},
      {"GroupBox2", "QGroupBox", "Form1", {16, 104, 153, 81}, "Parameters", ""},
      {"CheckBox1", "QCheckBox", "GroupBox2", {14, 8, 101, 17}, "Dotted notes", ""},
      {"CheckBox2", "QCheckBox", "Form1", {32, 152, 109, 17}, "Ties", ""},
      {"GroupBox1", "QGroupBox", "Form1", {184, 104, 101, 59}, "Accidentals", ""},
      {"RadioButton1", "QRadioButton", "GroupBox1", {11, 11, 28, 17}, "#", ""},
      {"RadioButton2", "QRadioButton", "GroupBox1", {51, 11, 26, 17}, "b", ""},
      {"GroupBox7", "QGroupBox", "Form1", {296, 104, 264, 144}, "Staff settings", ""},
      {"CheckListBox1", "QListWidget", "GroupBox7", {6, 8, 100, 109}, "", ""},
      {"GroupBox8", "QGroupBox", "GroupBox7", {117, 3, 137, 45}, "Pitch", ""},
      {"RadioButton5", "QRadioButton", "GroupBox8", {7, 5, 26, 17}, "S", "Sopran (Treble)"},
      {"RadioButton6", "QRadioButton", "GroupBox8", {39, 5, 27, 17}, "A", "Alt"},
      {"RadioButton7", "QRadioButton", "GroupBox8", {71, 5, 26, 17}, "T", "Tenor"},
      {"RadioButton8", "QRadioButton", "GroupBox8", {102, 5, 26, 17}, "B", "Bass"},
      {"TrackBar1", "QSlider", "GroupBox7", {110, 64, 104, 32}, "", ""},
      {"Label5", "QLabel", "GroupBox7", {216, 69, 36, 14}, "Octave", ""},
      {"Label6", "QLabel", "GroupBox7", {117, 91, 5, 14}, "-", ""},
      {"Label7", "QLabel", "GroupBox7", {205, 91, 9, 14}, "+", ""},
      {"GroupBox9", "QGroupBox", "Form1", {16, 192, 272, 57}, "Renoise file", ""},
      {"Button2", "QPushButton", "GroupBox9", {6, 5, 27, 25}, "...", ""},
      {"Label2", "QLabel", "GroupBox9", {38, 11, 226, 14}, "", ""},
      {"CheckBox3", "QCheckBox", "Form1", {16, 263, 124, 17}, "Indent first bar", ""},
      {"CheckBox4", "QCheckBox", "Form1", {16, 283, 137, 17}, "Staff group with a brace", ""},
      {"CheckBox5", "QCheckBox", "Form1", {16, 304, 137, 17}, "Staff group with a bracket", ""},
      {"Button1", "QPushButton", "Form1", {248, 288, 88, 32}, "Start", ""},
      {"Label1", "QLabel", "Form1", {344, 300, 174, 16}, "", ""},
      {"ProgressBar1", "QProgressBar", "Form1", {16, 328, 544, 16}, "", ""},
  };
  // clang-format on
  for (const Row& row : rows)
    QTest::newRow(row.name) << row.className << row.parent << row.place
                            << row.caption << row.toolTip;
}

void MainWindowTest::controlsHaveTheirPlaceAndCaption() {
  QFETCH(QString, className);
  QFETCH(QString, parent);
  QFETCH(QRect, place);
  QFETCH(QString, caption);
  QFETCH(QString, toolTip);
  WindowHarness harness;
  harness.Open();
  auto* control = harness.Control<QWidget>(QTest::currentDataTag());

  // inherits() also accepts a subclass, so the window may use a class of its own derived from the
  // one named.
  QVERIFY(control->inherits(qPrintable(className)));
  QCOMPARE(control->parentWidget()->objectName(), parent);
  // A control's position is relative to its parent. Group box children are moved by the title, and
  // children of the form itself by the menu bar above them.
  if (qobject_cast<QGroupBox*>(control->parentWidget()))
    place.translate(kGroupClientOrigin);
  else
    place.translate(0, harness.MenuHeight());  // the form stands below it
  // Each control keeps its place; one whose caption does not fit there (a
  // font wider than the form's, as a fallback for Arial is) grows to fit.
  QCOMPARE(control->pos(), place.topLeft());
  const bool captioned = qobject_cast<QLabel*>(control) != nullptr ||
                         qobject_cast<QCheckBox*>(control) != nullptr ||
                         qobject_cast<QRadioButton*>(control) != nullptr;
  // For a control without a caption the default QSize has a width of -1, so the maximum below
  // always takes the width from the table. A captioned one may be as wide as its text needs.
  const QSize needed = captioned ? control->sizeHint() : QSize();
  QCOMPARE(control->width(), std::max(place.width(), needed.width()));
  // The height is held to the table except for a caption whose font is taller than the place,
  // where growth is allowed.
  if (!captioned || control->fontMetrics().height() <= place.height())
    QCOMPARE(control->height(), place.height());
  // Since controls may grow with the font, a group box must have grown along with its children or
  // they would be cut at its edge. Only direct children are looked at, because geometry() is
  // relative to the immediate parent.
  if (qobject_cast<QGroupBox*>(control))
    for (QWidget* child :
         control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      QVERIFY2(control->rect().contains(child->geometry()),
               qPrintable(child->objectName()));
  // Stays null for the list and the slider, which match none of the casts. A null QString compares
  // equal to the empty caption in their rows.
  QString shown;
  if (auto* box = qobject_cast<QGroupBox*>(control))
    shown = box->title();
  else if (auto* combo = qobject_cast<QComboBox*>(control))
    shown = combo->currentText();
  else if (auto* label = qobject_cast<QLabel*>(control))
    shown = label->text();
  else if (auto* button = qobject_cast<QAbstractButton*>(control))
    shown = button->text();
  QCOMPARE(shown, caption);
  QCOMPARE(control->toolTip(), toolTip);
}

void MainWindowTest::windowIsFixedCentredAndTitled() {
  WindowHarness harness;
  harness.Open();
  MainWindow& window = harness.Window();
  QCOMPARE(window.objectName(), QStringLiteral("Form1"));
  QCOMPARE(window.windowTitle(), QStringLiteral("MORVEL-Converter"));
  // The form's own size, grown by the menu above it, and wider only where
  // a caption needs it.
  const QSize size = window.size();
  // The width is a lower bound because captions in a wider font may stretch the form, while the
  // height is exact: 348 plus the menu bar.
  QVERIFY(size.width() >= 573);
  QCOMPARE(size.height(), 348 + harness.MenuHeight());
  // The parts table shows with the readable score alone.
  QVERIFY(harness.Control<QGroupBox>("PartsBox")->isHidden());
  // Separate windows and hidden children are left out: the former have screen coordinates, and the
  // hidden parts table is not part of the visible form.
  for (QWidget* child :
       window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!child->isWindow() && !child->isHidden())
      QVERIFY2(window.rect().contains(child->geometry()),
               qPrintable(child->objectName()));
  QVERIFY(harness.MenuHeight() > 0);
  QCOMPARE(harness.Control<QMenuBar>("MenuBar1")->geometry(),
           QRect(0, 0, size.width(), harness.MenuHeight()));
  QCOMPARE(window.size(), size);
  // Equal minimum and maximum sizes are what fixes the window; the flags checked below only take
  // away the maximise button.
  QCOMPARE(window.minimumSize(), size);
  QCOMPARE(window.maximumSize(), size);
  QVERIFY(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // The available area leaves out panels and docks, so the centre is that of the space left to
  // windows, not of the whole screen.
  const QRect desktop = window.screen()->availableGeometry();
  // Within a pixel each way: an odd size cannot be centred exactly.
  QVERIFY2(
      (window.geometry().center() - desktop.center()).manhattanLength() <= 2,
      qPrintable(QString("window %1,%2 %3x%4 desktop %5,%6 %7x%8")
                     .arg(window.geometry().x())
                     .arg(window.geometry().y())
                     .arg(window.width())
                     .arg(window.height())
                     .arg(desktop.x())
                     .arg(desktop.y())
                     .arg(desktop.width())
                     .arg(desktop.height())));

  const QFont font = harness.Control<QLabel>("Label4")->font();
  QCOMPARE(font.family(), QStringLiteral("Arial"));
  QCOMPARE(font.pixelSize(), 13);
  QVERIFY(font.bold());
  // The mask removes the vertical part of the alignment, which the label may carry as well.
  QCOMPARE(harness.Control<QLabel>("Label10")->alignment() &
               Qt::AlignHorizontal_Mask,
           Qt::AlignRight);
  for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4"})
    QVERIFY2(!harness.Control<QComboBox>(name)->isEditable(), name);
  auto* list = harness.Control<QListWidget>("CheckListBox1");
  QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
  auto* slider = harness.Control<QSlider>("TrackBar1");
  QCOMPARE(slider->orientation(), Qt::Horizontal);
  // Positions 0 to 6 stand for octave shifts of -3 to 3, so shift = position - 3. The default
  // shift of 1 is position 4, which the track tests below expect.
  QCOMPARE(slider->minimum(), 0);
  QCOMPARE(slider->maximum(), 6);
}

void MainWindowTest::tabOrderFollowsTheForm() {
  WindowHarness harness;
  harness.Open();
  QStringList order;
  QWidget* start = harness.Control<QWidget>("Button1");
  QWidget* widget = start;
  // The focus chain is a ring, so the walk starts at the Start button and ends on reaching it
  // again. The test at the end of the loop lets the first widget be recorded too.
  do {
    // The parts table, hidden without the readable score, takes no focus.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible())
      order << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != start);
  // A new control that takes focus has to be given its place here, and in the window's tab order.
  // Button1 comes first merely because the walk begins there.
  QCOMPARE(order, QStringList({"Button1",      "RadioButton1", "RadioButton2",
                               "CheckBox1",    "CheckBox2",    "ComboBox1",
                               "ComboBox2",    "ComboBox3",    "ComboBox4",
                               "RadioButton3", "RadioButton4", "CheckListBox1",
                               "TrackBar1",    "RadioButton5", "RadioButton6",
                               "RadioButton7", "RadioButton8", "Button2",
                               "CheckBox3",    "CheckBox4",    "CheckBox5"}));
}

void MainWindowTest::firstStartShowsTheDefaults() {
  WindowHarness harness;
  harness.Open();
  QVERIFY(!harness.Control<QPushButton>("Button1")->isEnabled());
  QCOMPARE(harness.Control<QLabel>("Label1")->text(), QString());
  QCOMPARE(harness.Control<QLabel>("Label2")->text(), QString());
  QVERIFY(!harness.Control<QProgressBar>("ProgressBar1")->isVisible());
  QVERIFY(harness.Messages.isEmpty());

  QStringList numerators;
  // 2 to 16 makes fifteen entries; a numerator of 1 is not offered.
  for (int n = 2; n <= 16; ++n) numerators << QString::number(n);
  QCOMPARE(Items(harness.Control<QComboBox>("ComboBox1")), numerators);
  QCOMPARE(Items(harness.Control<QComboBox>("ComboBox2")),
           QStringList({"2", "4", "8", "16"}));
  QCOMPARE(Items(harness.Control<QComboBox>("ComboBox3")),
           QStringList({"2", "4", "8", "16", "32", "64", "128"}));
  QCOMPARE(Items(harness.Control<QComboBox>("ComboBox4")),
           QStringList({"C",   "Cis", "Ces", "D",   "Dis", "Des", "E",
                        "Eis", "Ees", "F",   "Fis", "Fes", "G",   "Gis",
                        "Ges", "A",   "Ais", "As",  "B",   "Bis", "Bes"}));

  auto* list = harness.Control<QListWidget>("CheckListBox1");
  QCOMPARE(list->count(), kMaxTracks);
  for (int track = 1; track <= kMaxTracks; ++track) {
    QCOMPARE(list->item(track - 1)->text(),
             QStringLiteral("Track %1").arg(track));
    QCOMPARE(list->item(track - 1)->checkState(), Qt::Checked);
    // Track settings are indexed from 1, like the track numbers on screen, while the list row for
    // the same track is one less.
    const TrackSetting& setting = harness.State().Tracks[track];
    QVERIFY(setting.Used);
    QCOMPARE(setting.Clef, 1);
    QCOMPARE(setting.OctaveShift, 1);
  }
  QVERIFY(list->selectedItems().isEmpty());

  for (const char* name :
       {"RadioButton1", "RadioButton3", "CheckBox1", "CheckBox2", "CheckBox3"})
    QVERIFY2(harness.Control<QAbstractButton>(name)->isChecked(), name);
  for (const char* name :
       {"RadioButton2", "RadioButton4", "CheckBox4", "CheckBox5"})
    QVERIFY2(!harness.Control<QAbstractButton>(name)->isChecked(), name);
  // With no track selected there is nothing for the clef buttons and the slider to show or change:
  // no button is checked, both are disabled, and the slider rests at 0 although every track's
  // shift is 1.
  QCOMPARE(CheckedClef(harness), QStringLiteral("none"));
  QVERIFY(!harness.Control<QGroupBox>("GroupBox8")->isEnabled());
  QVERIFY(!harness.Control<QSlider>("TrackBar1")->isEnabled());
  QCOMPARE(harness.Control<QSlider>("TrackBar1")->value(), 0);

  const ConversionSettings& settings = harness.State().Settings;
  QCOMPARE(settings.ApplicationDirectory, harness.Directory().toStdString());
  QCOMPARE(settings.SongFilePath, std::string());
}

void MainWindowTest::storedSongIsShownAtStart_data() {
  QTest::addColumn<QByteArray>("settingsFile");
  QTest::addColumn<QByteArray>("songFilePath");
  QTest::addColumn<QString>("label");

  QTest::newRow("as written")
      << QByteArray("[INIFile]\nRNSFile=/songs/one.xrns\n")
      << QByteArray("/songs/one.xrns") << "one.xrns";
  // The quotes keep the blanks in the settings value, so this row shows that the window itself
  // trims spaces and tabs around the path. The blank inside the file name has to survive.
  QTest::newRow("blanks around the path dropped")
      << QByteArray("[INIFile]\nRNSFile=\" \t/songs/My Song.xrns  \"\n")
      << QByteArray("/songs/My Song.xrns") << "My Song.xrns";
  QTest::newRow("lower-case names")
      << QByteArray("[inifile]\nrnsfile=/songs/two.xrns\n")
      << QByteArray("/songs/two.xrns") << "two.xrns";
  // The literal is split after the escape because a hex escape takes every hex digit that follows:
  // "\x96de" would be read as one number, swallowing the "de" of the name.
  QTest::newRow("UTF-8 file name") << QByteArray(
                                          "[INIFile]\nRNSFile=/songs/\xc3\x96"
                                          "de.xrns\n")
                                   << QByteArray(
                                          "/songs/\xc3\x96"
                                          "de.xrns")
                                   << QString::fromUtf8(
                                          "\xc3\x96"
                                          "de.xrns");
  // A path of nothing but blanks counts as no song, so Start stays disabled just as it does when
  // the key is missing.
  QTest::newRow("blank path")
      << QByteArray("[INIFile]\nRNSFile=\"  \"\n") << QByteArray() << QString();
  QTest::newRow("no key") << QByteArray("[INIFile]\nOther=/songs/one.xrns\n")
                          << QByteArray() << QString();
}

void MainWindowTest::storedSongIsShownAtStart() {
  QFETCH(QByteArray, settingsFile);
  QFETCH(QByteArray, songFilePath);
  QFETCH(QString, label);
  WindowHarness harness;
  harness.WriteSettings(settingsFile);
  harness.Open();
  // Compared as bytes, so the path has to come through in the same UTF-8 as the settings file, not
  // merely look the same.
  QCOMPARE(QByteArray::fromStdString(harness.State().Settings.SongFilePath),
           songFilePath);
  QCOMPARE(harness.Control<QLabel>("Label2")->text(), label);
  // A path is not checked for existence before a run.
  QCOMPARE(harness.Control<QPushButton>("Button1")->isEnabled(),
           !songFilePath.isEmpty());
  QVERIFY(harness.Messages.isEmpty());
}

void MainWindowTest::unreadableSettingsFileIsReported() {
  WindowHarness harness;
  // A folder in the file's place makes both reading and writing fail, and does so for root too,
  // where missing permissions would not.
  QVERIFY(QDir(harness.Directory()).mkdir("MORVEL.ini"));
  harness.Open();
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY2(harness.Messages[0].Text.contains(harness.SettingsFile()),
           qPrintable(harness.Messages[0].Text));
  QVERIFY(!harness.Control<QPushButton>("Button1")->isEnabled());

  // Closing tries to write the file and fails again, which gives a second message. The window
  // closes without further questions.
  harness.Window().close();
  QCOMPARE(harness.Messages.size(), 2);
  QVERIFY2(harness.Messages[1].Text.contains(harness.SettingsFile()),
           qPrintable(harness.Messages[1].Text));
}

void MainWindowTest::closingRemembersTheSong_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QByteArray>("after");

  QTest::newRow("first start, song chosen")
      << QByteArray() << "/songs/My Song.xrns"
      << QByteArray(
             "[INIFile]\nRNSFile=/songs/My Song.xrns\n"
             "RecentSong1=/songs/My Song.xrns\n");
  // The key is written even without a song, but no RecentSong entry appears, since nothing was
  // opened.
  QTest::newRow("first start, no song")
      << QByteArray() << QString() << QByteArray("[INIFile]\nRNSFile=\n");
  // Shows what an update may change: the key is replaced in its place, foreign keys and sections
  // stay, and RecentSong1 goes to the end of the section. The empty line between the two sections
  // is added on writing.
  QTest::newRow("other sections kept, key updated in place")
      << QByteArray("[Window]\nLeft=3\n[INIFile]\nRNSFile=/old.xrns\nMore=1\n")
      << "/songs/new.xrns"
      << QByteArray(
             "[Window]\nLeft=3\n\n[INIFile]\nRNSFile=/songs/new.xrns\n"
             "More=1\nRecentSong1=/songs/new.xrns\n");
  // A song merely remembered from the settings is written back trimmed and does not enter the
  // recent songs; those take only songs opened during the session.
  QTest::newRow("stored song kept, blanks dropped")
      << QByteArray("[INIFile]\nRNSFile=\" /songs/old.xrns \"\n") << QString()
      << QByteArray("[INIFile]\nRNSFile=/songs/old.xrns\n");
}

void MainWindowTest::closingRemembersTheSong() {
  QFETCH(QByteArray, before);
  QFETCH(QString, chosen);
  QFETCH(QByteArray, after);
  WindowHarness harness;
  if (!before.isEmpty()) harness.WriteSettings(before);
  harness.Open();
  if (!chosen.isEmpty()) harness.ChooseSong(chosen);
  // Choosing a song must not write the settings yet. For a first start that means the file is
  // still missing.
  QVERIFY(harness.ReadSettings() == (before.isEmpty() ? "<missing>" : before));

  harness.Window().close();
  QCOMPARE(harness.ReadSettings(), after);
  QVERIFY(harness.Messages.isEmpty());

  // The next start finds the song again.
  harness.Open();
  // Skips the 8 characters of "RNSFile=" and takes the rest of that line:
  // "RNSFile=/songs/new.xrns\nMore=1" gives "/songs/new.xrns". In the row without a song the
  // result is empty, and Start has to stay disabled.
  const QString stored = QString::fromUtf8(
      after.mid(after.indexOf("RNSFile=") + 8).split('\n').first());
  QCOMPARE(QString::fromStdString(harness.State().Settings.SongFilePath),
           stored);
  QCOMPARE(harness.Control<QPushButton>("Button1")->isEnabled(),
           !stored.isEmpty());
}

void MainWindowTest::cancellingTheFileDialogKeepsTheSong() {
  WindowHarness harness;
  harness.Open();
  harness.ChooseSong("/songs/first.xrns");
  harness.ChooseSong(QString());  // cancelled
  // Two entries show that the dialog was really opened the second time, so the song was kept
  // because of the empty answer and not because nothing happened.
  QCOMPARE(harness.FiltersAsked,
           QStringList({"Renoise File (*.xrns)", "Renoise File (*.xrns)"}));
  QCOMPARE(harness.State().Settings.SongFilePath,
           std::string("/songs/first.xrns"));
  QCOMPARE(harness.Control<QLabel>("Label2")->text(),
           QStringLiteral("first.xrns"));
  QVERIFY(harness.Control<QPushButton>("Button1")->isEnabled());
}

// A song whose tracks carry the names given, one note on each.
void WriteNamedSong(const QString& path,
                    const std::vector<std::string>& names) {
  test::SongHead head;
  head.Tracks = names;
  // One track per name, so the list of names and the list of tracks agree in length. The note
  // gives each track something to convert.
  std::vector<test::FixtureTrack> tracks(names.size());
  for (test::FixtureTrack& track : tracks) track.Rows.push_back({0, {"C-4"}});
  test::WriteSong(path.toStdString(), test::SongWithHead(head, tracks));
}

// What the track list shows for each track, and each item's own text.
QStringList ShownTracks(WindowHarness& harness) {
  // Joins three views of a row: the text as drawn, the item's own text and the tool tip. A track
  // named Bass reads "Track 1: Bass | Track 1 | Bass", and an unnamed one leaves the last part
  // empty.
  QStringList shown;
  auto* list = harness.Control<QListWidget>("CheckListBox1");
  for (int row = 0; row < list->count(); ++row)
    shown << TrackNameDelegate::ShownText(list->model()->index(row, 0)) +
                 QStringLiteral(" | ") + list->item(row)->text() +
                 QStringLiteral(" | ") + list->item(row)->toolTip();
  return shown;
}

void MainWindowTest::trackNamesShowBesideTheNumbers_data() {
  QTest::addColumn<bool>("remembered");  // from the settings file at start
  QTest::newRow("chosen") << false;
  QTest::newRow("remembered") << true;
}

void MainWindowTest::trackNamesShowBesideTheNumbers() {
  QFETCH(bool, remembered);
  WindowHarness harness;
  const QString named = harness.Directory() + "named.xrns";
  const QString unnamed = harness.Directory() + "unnamed.xrns";
  const QString lead = "Lead synthesizer with a name longer than the list";
  // Covers an ordinary name, a default name, one with an escaped ampersand that must show as "&",
  // an empty one and one too long for the list. The name at index n belongs to track n + 1.
  WriteNamedSong(
      named, {"Bass", "Track 02", "Drums &amp; Perc", "", lead.toStdString()});
  WriteNamedSong(unnamed, {"Track 01", "Track 02"});
  // In the remembered case the names have to appear from opening the window alone, without a song
  // being chosen.
  if (remembered)
    harness.WriteSettings("[INIFile]\nRNSFile=" + named.toUtf8() + "\n");
  harness.Open();
  QVERIFY(qobject_cast<TrackNameDelegate*>(
      harness.Control<QListWidget>("CheckListBox1")->itemDelegate()));
  if (!remembered) harness.ChooseSong(named);

  // The items keep the form's texts; the names are drawn beside them and
  // are whole in the tool tips. Renoise's own "Track 02" says nothing.
  QStringList expected = {
      "Track 1: Bass | Track 1 | Bass", "Track 2 | Track 2 | ",
      "Track 3: Drums & Perc | Track 3 | Drums & Perc", "Track 4 | Track 4 | ",
      "Track 5: " + lead + " | Track 5 | " + lead};
  for (int track = 6; track <= kMaxTracks; ++track)
    expected << QStringLiteral("Track %1 | Track %1 | ").arg(track);
  QCOMPARE(ShownTracks(harness), expected);

  // The next song's tracks show no name of the last one's.
  harness.ChooseSong(unnamed);
  for (int track = 1; track <= kMaxTracks; ++track)
    expected[track - 1] = QStringLiteral("Track %1 | Track %1 | ").arg(track);
  QCOMPARE(ShownTracks(harness), expected);
  // Names never touch the choices: every track still converted, none
  // selected.
  for (int track = 1; track <= kMaxTracks; ++track) {
    QVERIFY(harness.State().Tracks[track].Used);
    QCOMPARE(harness.Track(track)->checkState(), Qt::Checked);
  }
  QVERIFY(
      harness.Control<QListWidget>("CheckListBox1")->selectedItems().isEmpty());
  QVERIFY(harness.Messages.isEmpty());
}

// main() hands the window the song of `morvel SONG.xrns` through OpenSong.
void MainWindowTest::songNamedOnTheCommandLineIsChosen() {
  WindowHarness harness;
  const QString named = harness.Directory() + "named.xrns";
  WriteNamedSong(named, {"Bass"});
  harness.WriteSettings("[INIFile]\nRNSFile=/songs/remembered.xrns\n");
  harness.Open();
  // Called after the window has opened with another song remembered, so the song named on the
  // command line has to win over it.
  harness.Window().OpenSong(named);

  QCOMPARE(QString::fromStdString(harness.State().Settings.SongFilePath),
           named);
  QCOMPARE(harness.Control<QLabel>("Label2")->text(), QString("named.xrns"));
  QVERIFY(harness.Control<QPushButton>("Button1")->isEnabled());
  QCOMPARE(ShownTracks(harness).first(),
           QString("Track 1: Bass | Track 1 | Bass"));
  // Until the window closes, the settings file keeps the song it had.
  QCOMPARE(harness.ReadSettings(),
           QByteArray("[INIFile]\nRNSFile=/songs/remembered.xrns\n"));

  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY(QFile::exists(harness.Directory() + "morvel_converted_song.ly"));
  harness.Window().close();
  // Only the song opened in this session is listed as recent. The remembered one it replaced was
  // never opened and leaves no entry.
  QCOMPARE(harness.ReadSettings(), "[INIFile]\nRNSFile=" + named.toUtf8() +
                                       "\nRecentSong1=" + named.toUtf8() +
                                       "\n");
}

void MainWindowTest::selectingATrackShowsItsClefAndOctave() {
  WindowHarness harness;
  harness.Open();
  auto* slider = harness.Control<QSlider>("TrackBar1");

  harness.SelectTrack(3);
  QCOMPARE(CheckedClef(harness), QStringLiteral("S"));
  QCOMPARE(slider->value(), 4);
  QVERIFY(slider->isEnabled());
  QVERIFY(harness.Control<QGroupBox>("GroupBox8")->isEnabled());

  // Home moves the slider to its left end, position 0, which is a shift of 0 - 3 = -3. The other
  // tracks keep their 1, so the slider writes to the selected track alone.
  QTest::keyClick(slider, Qt::Key_Home);
  QCOMPARE(slider->value(), 0);
  for (int track = 1; track <= kMaxTracks; ++track)
    QCOMPARE(harness.State().Tracks[track].OctaveShift, track == 3 ? -3 : 1);

  // Going away and back shows that selecting a track loads its stored shift into the slider
  // without changing the shift of the track left behind.
  harness.SelectTrack(1);
  QCOMPARE(slider->value(), 4);
  harness.SelectTrack(3);
  QCOMPARE(slider->value(), 0);
  QTest::keyClick(slider, Qt::Key_End);
  QCOMPARE(harness.State().Tracks[3].OctaveShift, 3);
}

void MainWindowTest::clefBelongsToTheSelectedTrackOnly() {
  WindowHarness harness;
  harness.Open();
  harness.SelectTrack(2);
  harness.Click("RadioButton8");
  QCOMPARE(CheckedClef(harness), QStringLiteral("B"));
  QCOMPARE(harness.State().Tracks[2].Clef, 4);

  harness.SelectTrack(1);
  QCOMPARE(CheckedClef(harness), QStringLiteral("S"));
  // Two clicks in a row show that the buttons exclude each other and the last one counts: Alt and
  // then Tenor leaves clef 3. Track 2 keeps the bass clef set before.
  harness.Click("RadioButton6");
  harness.Click("RadioButton7");
  QCOMPARE(harness.State().Tracks[1].Clef, 3);
  QCOMPARE(harness.State().Tracks[2].Clef, 4);
  for (int track = 3; track <= kMaxTracks; ++track)
    QCOMPARE(harness.State().Tracks[track].Clef, 1);

  harness.SelectTrack(2);
  QCOMPARE(CheckedClef(harness), QStringLiteral("B"));
}

void MainWindowTest::uncheckingATrackGreysItsSettings() {
  WindowHarness harness;
  harness.Open();
  auto* pitch = harness.Control<QGroupBox>("GroupBox8");
  auto* slider = harness.Control<QSlider>("TrackBar1");
  harness.SelectTrack(2);
  harness.Click("RadioButton8");
  // One step left takes the slider from 4 to 3, a shift of 0. The value differs from the default,
  // so the checks below can tell a kept choice from a reset one.
  QTest::keyClick(slider, Qt::Key_Left);

  harness.ClickTrackCheckBox(2);
  QCOMPARE(harness.Track(2)->checkState(), Qt::Unchecked);
  QVERIFY(!harness.State().Tracks[2].Used);
  QVERIFY(!pitch->isEnabled());
  QVERIFY(!slider->isEnabled());

  // A track that is not converted still shows its choices, greyed.
  harness.SelectTrack(1);
  // Selecting another track and coming back makes the window fill the controls anew from the
  // stored settings of an unchecked track.
  harness.SelectTrack(2);
  QVERIFY(!pitch->isEnabled());
  QCOMPARE(CheckedClef(harness), QStringLiteral("B"));
  QCOMPARE(slider->value(), 3);

  // Checking the track again brings its clef and shift back into use; unchecking never cleared
  // them.
  harness.ClickTrackCheckBox(2);
  QVERIFY(harness.State().Tracks[2].Used);
  QVERIFY(pitch->isEnabled());
  QVERIFY(slider->isEnabled());
  QCOMPARE(harness.State().Tracks[2].Clef, 4);
  QCOMPARE(harness.State().Tracks[2].OctaveShift, 0);
}

void MainWindowTest::checkBoxClickSelectsTheTrackFirst() {
  WindowHarness harness;
  harness.Open();
  harness.SelectTrack(1);
  // A single click on the box of a row not selected does two things, and the order counts: the
  // selection moves to track 16, and the controls then grey for that track. Track 1, selected
  // before, stays in use.
  harness.ClickTrackCheckBox(16);
  QCOMPARE(harness.Control<QListWidget>("CheckListBox1")->currentRow(), 15);
  QVERIFY(harness.Track(16)->isSelected());
  QCOMPARE(harness.Track(16)->checkState(), Qt::Unchecked);
  QVERIFY(!harness.State().Tracks[16].Used);
  QVERIFY(harness.State().Tracks[1].Used);
  QVERIFY(!harness.Control<QSlider>("TrackBar1")->isEnabled());
  // The slider shows track 16's own default shift, 1 at position 4, even though it is disabled.
  QCOMPARE(harness.Control<QSlider>("TrackBar1")->value(), 4);
  QCOMPARE(CheckedClef(harness), QStringLiteral("S"));

  harness.ClickTrackCheckBox(16);
  QVERIFY(harness.State().Tracks[16].Used);
  QVERIFY(harness.Control<QSlider>("TrackBar1")->isEnabled());
}

void MainWindowTest::staffGroupBoxesExcludeEachOther_data() {
  QTest::addColumn<bool>("braceBefore");
  QTest::addColumn<bool>("bracketBefore");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<bool>("braceAfter");
  QTest::addColumn<bool>("bracketAfter");

  QTest::newRow("bracket unchecks brace")
      << true << false << "CheckBox5" << false << true;
  QTest::newRow("brace unchecks bracket")
      << false << true << "CheckBox4" << true << false;
  QTest::newRow("brace alone")
      << false << false << "CheckBox4" << true << false;
  QTest::newRow("bracket alone")
      << false << false << "CheckBox5" << false << true;
  // The boxes are not radio buttons: clicking the checked one leaves both off, which is a score
  // without a staff group.
  QTest::newRow("both may be off")
      << true << false << "CheckBox4" << false << false;
  QTest::newRow("unchecking leaves the other")
      << false << true << "CheckBox5" << false << false;
}

void MainWindowTest::staffGroupBoxesExcludeEachOther() {
  QFETCH(bool, braceBefore);
  QFETCH(bool, bracketBefore);
  QFETCH(QString, clicked);
  QFETCH(bool, braceAfter);
  QFETCH(bool, bracketAfter);
  WindowHarness harness;
  harness.Open();
  // The starting state is reached by clicks as well, so the rows never ask for both boxes to be on
  // beforehand, a state clicking cannot produce.
  if (braceBefore) harness.Click("CheckBox4");
  if (bracketBefore) harness.Click("CheckBox5");
  harness.Click(qPrintable(clicked));
  QCOMPARE(harness.Control<QCheckBox>("CheckBox4")->isChecked(), braceAfter);
  QCOMPARE(harness.Control<QCheckBox>("CheckBox5")->isChecked(), bracketAfter);
}

// A menu shows no tool tips of its items unless asked to; hovering each item
// shows its own.
void MainWindowTest::optionsMenuShowsItsToolTips() {
  WindowHarness harness;
  harness.Open();
  auto* menu = harness.Control<QMenu>("OptionsMenu");
  // popup() returns at once, whereas exec() would hold the test until the menu closed.
  menu->popup(harness.Window().mapToGlobal(QPoint(0, harness.MenuHeight())));
  QVERIFY(QTest::qWaitForWindowExposed(menu));
  QList<QAction*> items = menu->actions();
  items.removeIf([](const QAction* item) { return item->isSeparator(); });
  // Separators are taken out first, since they have no tool tip. The count makes a new menu item
  // visible here, so that it gets a tip too.
  QCOMPARE(items.size(), 7);
  for (QAction* item : items) {
    QVERIFY2(!item->toolTip().isEmpty(), qPrintable(item->objectName()));
    const QPoint at = menu->actionGeometry(item).center();
    // The help event is what Qt sends when the pointer rests on a widget. Sending it directly
    // avoids waiting for the hover delay and moving a real pointer.
    QHelpEvent hover(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QCoreApplication::sendEvent(menu, &hover);
    QTRY_VERIFY2(QToolTip::isVisible(), qPrintable(item->objectName()));
    QCOMPARE(QToolTip::text(), item->toolTip());
    QToolTip::hideText();
  }
  menu->close();
}

void MainWindowTest::collectSettingsCopiesTheControls() {
  // `change` works on the form and `expect` on a default ConversionSettings. A case lists only
  // what it changes, and a control that strays in some other field shows up as a difference.
  struct Case {
    const char* name;
    std::function<void(WindowHarness&)> change;
    std::function<void(ConversionSettings&)> expect;  // applied to defaults
  };
  const Case cases[] = {
      {"defaults", [](WindowHarness&) {}, [](ConversionSettings&) {}},
      {"time signature and line value",
       [](WindowHarness& h) {
         h.Select("ComboBox1", "7");
         h.Select("ComboBox2", "16");
         h.Select("ComboBox3", "128");
       },
       [](ConversionSettings& s) {
         s.TimeSignatureNumerator = 7;
         s.TimeSignatureDenominator = 16;
         s.LineNoteValue = 128;
       }},
      {"key, minor and flats",
       [](WindowHarness& h) {
         h.Select("ComboBox4", "Ees");
         h.Click("RadioButton4");
         h.Click("RadioButton2");
       },
       [](ConversionSettings& s) {
         s.KeyName = "Ees";
         s.MajorMode = false;
         s.SharpAccidentals = false;
       }},
      {"notation flags off, brace on",
       [](WindowHarness& h) {
         // The first three boxes start checked and CheckBox4 starts unchecked, so one click on
         // each switches three flags off and the brace on.
         for (const char* box :
              {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"})
           h.Click(box);
       },
       [](ConversionSettings& s) {
         s.DottedNotes = s.TieNotes = s.IndentFirstBar = false;
         s.BraceGroup = true;
       }},
      {"bracket on", [](WindowHarness& h) { h.Click("CheckBox5"); },
       [](ConversionSettings& s) { s.BracketGroup = true; }},
      {"major and sharps again",
       [](WindowHarness& h) {
         // The first two clicks leave the defaults and the last two return to them, which shows
         // that the buttons write both values and not just the one away from the default.
         for (const char* button :
              {"RadioButton4", "RadioButton2", "RadioButton3", "RadioButton1"})
           h.Click(button);
       },
       [](ConversionSettings&) {}},
  };
  for (const Case& c : cases) {
    WindowHarness harness;
    harness.Open();
    c.change(harness);
    // The paths are the window's own business, not the controls'.
    ConversionSettings collected;
    // Filled with markers beforehand to show that CollectSettings leaves these fields alone. Were
    // it to touch the paths, the comparison with `expected` would fail.
    collected.SongFilePath = "song";
    collected.ApplicationDirectory = "directory";
    collected.KeySignatureText = "kept";
    harness.Window().CollectSettings(collected);
    ConversionSettings expected;
    expected.SongFilePath = "song";
    expected.ApplicationDirectory = "directory";
    c.expect(expected);
    QVERIFY2(
        SameChoices(collected, expected),
        qPrintable(QStringLiteral("%1: got %2, want %3")
                       .arg(c.name, Describe(collected), Describe(expected))));
    QCOMPARE(collected.KeySignatureText, std::string("kept"));
  }
}

void MainWindowTest::repaintDrawsAtOnce() {
  WindowHarness harness;
  harness.Open();
  harness.CountPaintsFromNow();
  // The text is UTF-8 in plain chars, and the check below expects it decoded. Its literal is split
  // after the escape so that the "ff" behind it is not taken for hex digits.
  harness.Window().SetStatusText(
      "\xc3\x96"
      "ffne XML...");
  QCOMPARE(harness.Control<QLabel>("Label1")->text(),
           QString::fromUtf8("\xc3\x96"
                             "ffne XML..."));
  // No event loop runs while the conversion holds the thread.
  QCOMPARE(harness.StatusPaints(), 0);
  // Has to paint before it returns. Setting the text merely schedules a paint, which would wait
  // for an event loop that does not turn during a run, and the status line would never be seen to
  // change.
  harness.Window().Repaint();
  QVERIFY(harness.StatusPaints() > 0);
}

void MainWindowTest::runShowsItsOutcome_data() {
  QTest::addColumn<QString>("song");
  QTest::addColumn<QString>("message");  // a pattern
  QTest::addColumn<bool>("startEnabledAfter");
  QTest::addColumn<bool>("progressVisibleAfter");
  QTest::addColumn<int>("progressAfter");

  // The bar is hidden again after a good run but keeps its last value, 4, which the test still
  // compares for this row.
  QTest::newRow("corpus song") << kCorpusSong << "^Conversion finished!\n\n"
                               << true << false << 4;
  QTest::newRow("missing song")
      << "missing.xrns"
      << "^Renoise file not found!$" << true << false << 0;
  // An error thrown in the middle of a run leaves the window as it stood: Start disabled, the bar
  // visible at step 1 and the status line still filled.
  QTest::newRow("pattern length not a number") << "broken.xrns"
                                               << "abc" << false << true << 1;
}

void MainWindowTest::runShowsItsOutcome() {
  QFETCH(QString, song);
  QFETCH(QString, message);
  QFETCH(bool, startEnabledAfter);
  QFETCH(bool, progressVisibleAfter);
  QFETCH(int, progressAfter);
  if (song == kCorpusSong && !CorpusPresent())
    QSKIP("corpus folder " MORVEL_CORPUS_DIR " is absent");
  WindowHarness harness;
  if (song == "broken.xrns") WriteBrokenSong(harness.Directory() + song);
  harness.Open();
  // The corpus song is given by its full path; the other names are taken to lie in the harness's
  // folder. For "missing.xrns" no file is written there.
  harness.ChooseSong(QFileInfo(song).isAbsolute() ? song
                                                  : harness.Directory() + song);

  // The run takes place inside this click, so everything can be checked right after it without
  // waiting.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  const ShownMessage& shown = harness.Messages[0];
  QVERIFY2(shown.Text.contains(QRegularExpression(message)),
           qPrintable(shown.Text));
  auto* progress = harness.Control<QProgressBar>("ProgressBar1");
  QCOMPARE(harness.Control<QPushButton>("Button1")->isEnabled(),
           startEnabledAfter);
  QCOMPARE(progress->isVisible(), progressVisibleAfter);
  // The value of a hidden bar is of interest only after a good run. For the missing song the 0 in
  // the table is not compared.
  if (progressVisibleAfter || song == kCorpusSong)
    QCOMPARE(progress->value(), progressAfter);
  QCOMPARE(harness.Control<QLabel>("Label1")->text().isEmpty(),
           !progressVisibleAfter);
}

void MainWindowTest::choicesReachTheScore() {
  if (!CorpusPresent()) QSKIP("corpus folder " MORVEL_CORPUS_DIR " is absent");
  WindowHarness harness;
  harness.Open();
  harness.ChooseSong(kCorpusSong);
  harness.Select("ComboBox1", "3");
  harness.Select("ComboBox4", "Fis");
  harness.Click("RadioButton4");
  harness.Click("CheckBox4");
  harness.SelectTrack(1);
  harness.Click("RadioButton8");
  // Home sets the shift to -3, which appears in the score as the three commas of "\relative c,,,".
  QTest::keyClick(harness.Control<QSlider>("TrackBar1"), Qt::Key_Home);

  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  const ShownMessage& shown = harness.Messages[0];
  QVERIFY2(shown.Text.startsWith("Conversion finished!\n\nNote density: "),
           qPrintable(shown.Text));
  // The final message comes while the run still holds the window.
  QVERIFY(!shown.StartEnabled);
  QVERIFY(shown.ProgressVisible);
  QCOMPARE(shown.Progress, 4);

  const QByteArray score =
      ReadFile(harness.Directory() + "morvel_converted_song.ly");
  // Each line traces back to one choice made above: the shift and the clef of track 1, the
  // numerator 3 over the default 4, the key Fis with minor, and the brace, which becomes a
  // PianoStaff.
  for (const char* line :
       {"   StimmeA = \\relative c,,, {\n", "   \\clef bass\n",
        "   \\time 3/4  \n", "   \\key fis \\minor\n", "\\new PianoStaff <<\n"})
    QVERIFY2(score.contains(line), line);
  // The unpacked song document must not stay behind in the folder, under either spelling of its
  // name.
  QVERIFY(!QFile::exists(harness.Directory() + "Song.xml"));
  QVERIFY(!QFile::exists(harness.Directory() + "song.xml"));
}

void MainWindowTest::unexpectedErrorLeavesStartDisabledUntilASongIsChosen() {
  WindowHarness harness;
  const QString broken = harness.Directory() + "broken.xrns";
  WriteBrokenSong(broken);
  harness.Open();
  harness.ChooseSong(broken);
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY2(harness.Messages[0].Text.contains("abc"),
           qPrintable(harness.Messages[0].Text));
  auto* start = harness.Control<QPushButton>("Button1");
  QVERIFY(!start->isEnabled());
  QVERIFY(harness.Control<QProgressBar>("ProgressBar1")->isVisible());

  // A click on the disabled button does nothing.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);

  // Choosing the same file again is enough to enable Start; the window does not ask whether the
  // path has changed. The second run has to fail in the same way, so nothing of the first failure
  // is carried over.
  harness.ChooseSong(broken);
  QVERIFY(start->isEnabled());
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  QCOMPARE(harness.Messages[1].Text, harness.Messages[0].Text);
}

void MainWindowTest::readableItemIsRememberedOnlyOnceTouched_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<bool>("checkedAtStart");
  QTest::addColumn<int>("clicks");
  QTest::addColumn<QByteArray>("after");

  const QByteArray song = "[INIFile]\nRNSFile=/songs/one.xrns\n";
  QTest::newRow("never touched: the file keeps its lines")
      << song << false << 0 << song;
  QTest::newRow("ticked") << song << false << 1 << song + "ReadablePlan=1\n";
  // Back at the starting state, yet the key is written with 0: what counts is that the item was
  // used, not that its value differs. A file whose item was never used keeps its lines as they
  // were.
  QTest::newRow("ticked and unticked")
      << song << false << 2 << song + "ReadablePlan=0\n";
  QTest::newRow("remembered and kept")
      << song + "ReadablePlan=1\n"
      << true << 0 << song + "ReadablePlan=1\n";
  QTest::newRow("remembered, then unticked")
      << song + "ReadablePlan=1\n"
      << true << 1 << song + "ReadablePlan=0\n";
}

void MainWindowTest::readableItemIsRememberedOnlyOnceTouched() {
  QFETCH(QByteArray, before);
  QFETCH(bool, checkedAtStart);
  QFETCH(int, clicks);
  QFETCH(QByteArray, after);
  WindowHarness harness;
  harness.WriteSettings(before);
  harness.Open();
  QCOMPARE(harness.ReadableItem()->isChecked(), checkedAtStart);
  // trigger() acts like the user choosing the item, so it emits the signals by which the window
  // notes the change. The harness blocks those signals when it sets items itself.
  for (int i = 0; i < clicks; ++i) harness.ReadableItem()->trigger();
  harness.Window().close();
  QCOMPARE(harness.ReadSettings(), after);
  QVERIFY(harness.Messages.isEmpty());
}

void MainWindowTest::readableItemWritesAReadableScore() {
  if (!CorpusPresent()) QSKIP("corpus folder " MORVEL_CORPUS_DIR " is absent");
  WindowHarness harness;
  harness.Open();
  harness.ChooseSong(kCorpusSong);
  harness.ReadableItem()->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  const QByteArray score =
      ReadFile(harness.Directory() + "morvel_converted_song.ly");
  for (const char* text : {"\\version \"2.24.0\"",
                           "  title = ", "instrumentName = ", "\\bar \"|.\""})
    QVERIFY2(score.contains(text), text);
  // The readable score writes its pitches without \relative, which the default score uses; this
  // tells the two kinds apart.
  QVERIFY(!score.contains("\\relative"));
}

QTableWidget* PartsTable(WindowHarness& harness) {
  return harness.Control<QTableWidget>("PartsTable");
}

// Column 2 holds the instrument as a combo box set into the cell, so it is reached through
// cellWidget() and not item(). A row without such a widget gives null.
QComboBox* PartInstrument(WindowHarness& harness, int row) {
  return qobject_cast<QComboBox*>(PartsTable(harness)->cellWidget(row, 2));
}

QString PartsNote(WindowHarness& harness) {
  return harness.Control<QLabel>("PartsNote")->text();
}

// Has to match the entry in the instrument list to the letter, including the flat sign, because
// setCurrentText() on a list that cannot be edited ignores a text it does not find.
const QString kTrumpet = QStringLiteral("Trumpet in B\u266D");

void MainWindowTest::partsTableKeepsEditsInTheSongsArrangementFile() {
  if (!CorpusPresent()) QSKIP("corpus folder " MORVEL_CORPUS_DIR " is absent");
  WindowHarness harness;
  harness.Open();
  // The corpus song read in place through a link, so that its arrangement
  // file goes beside the link, never into the corpus.
  const QString song = harness.Directory() + "test.xrns";
  QVERIFY(QFile::link(kCorpusSong, song));
  const QString file = harness.Directory() + "test.arrangement.toml";
  const QString scoreFile = harness.Directory() + "morvel_converted_song.ly";
  harness.ChooseSong(song);
  harness.Click("Button1");
  // Kept for the end of the test, where a default score written after the edits has to be the same
  // byte for byte.
  const QByteArray defaultScore = ReadFile(scoreFile);
  const QSize formSize = harness.Window().size();
  auto* box = harness.Control<QGroupBox>("PartsBox");
  QVERIFY(box->isHidden());

  // Shown with the readable score, below the form, the window grown by it.
  harness.ReadableItem()->trigger();
  QVERIFY(box->isVisible());
  QCOMPARE(harness.Window().width(), formSize.width());
  // The height grows by more than the box, as it also needs room around it, while the width stays
  // that of the form.
  QVERIFY(harness.Window().height() > formSize.height() + box->height());
  QVERIFY(box->y() >= formSize.height());
  QVERIFY(harness.Window().rect().contains(box->geometry()));
  QTableWidget* table = PartsTable(harness);
  QCOMPARE(table->rowCount(), 2);
  // Column 0 holds the track number and column 1 the part's name. Row 1 is the second part.
  QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
  QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Piano 2"));
  QCOMPARE(PartInstrument(harness, 1)->currentText(), QStringLiteral("Piano"));
  QVERIFY(PartInstrument(harness, 1)->findText(kTrumpet) >= 0);
  QVERIFY2(PartsNote(harness).contains("first guess"),
           qPrintable(PartsNote(harness)));
  // A wheel turned over a row scrolls; it edits no part.
  for (const int column : {2, 3}) {
    QWidget* control = table->cellWidget(0, column);
    // An angle of -120 is one notch of the wheel downwards. A combo box would normally take it as
    // a step to the next entry, and merely scrolling past would then change the score.
    QWheelEvent wheel(QPointF(5, 5), control->mapToGlobal(QPointF(5, 5)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(control, &wheel);
  }
  QCOMPARE(PartInstrument(harness, 0)->currentText(), QStringLiteral("Piano"));
  // Showing the table, even with guesses in it, writes no file; it takes an edit to create one.
  QVERIFY(!QFile::exists(file));

  // Each edit is kept at once, beside the guess of the other part.
  table->item(1, 1)->setText(QStringLiteral("Lead"));
  PartInstrument(harness, 1)->setCurrentText(kTrumpet);
  // Read without a click on Start in between, so each edit must already be in the file. The part
  // nobody touched is written as well, under its guessed name.
  const QByteArray kept = ReadFile(file);
  for (const QByteArray& text : {QByteArray("version = 1\n"),
                                 QByteArray("tracks = [2]\nname = \"Lead\"\n"),
                                 "instrument = \"" + kTrumpet.toUtf8() + "\"\n",
                                 QByteArray("name = \"Piano 1\"\n")})
    QVERIFY2(kept.contains(text), kept.constData());

  // The readable score carries the edits.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  const QByteArray readable = ReadFile(scoreFile);
  QVERIFY2(readable.contains("instrumentName = \"Lead\""),
           readable.constData());
  QVERIFY(readable.contains("midiInstrument = \"trumpet\""));
  QVERIFY(readable.contains("instrumentName = \"Piano 1\""));

  // The default score knows nothing of them, and the form is as it was.
  harness.ReadableItem()->trigger();
  // Unticking the item hides the table and has to give back the exact size of the form, which was
  // measured before the table was first shown.
  QVERIFY(box->isHidden());
  QCOMPARE(harness.Window().size(), formSize);
  harness.Click("Button1");
  QCOMPARE(ReadFile(scoreFile), defaultScore);

  // Another window finds them in the song's arrangement file.
  WindowHarness again;
  again.Open();
  again.ReadableItem()->trigger();
  again.ChooseSong(song);
  QCOMPARE(PartsTable(again)->item(1, 1)->text(), QStringLiteral("Lead"));
  QCOMPARE(PartInstrument(again, 1)->currentText(), kTrumpet);
  QVERIFY2(PartsNote(again).contains("test.arrangement.toml beside the song"),
           qPrintable(PartsNote(again)));
}

void MainWindowTest::partsTableShowsABrokenFileAndLeavesIt() {
  WindowHarness harness;
  harness.Open();
  harness.ReadableItem()->trigger();
  const QString song = harness.Directory() + "song.xrns";
  WriteSmallSong(song);
  const QString file = harness.Directory() + "song.arrangement.toml";
  const QByteArray broken =
      "version = 1\n[[parts]]\ntracks = [1]\noctave = \"high\"\n";
  test::WriteFile(file.toStdString(), broken.toStdString());
  harness.ChooseSong(song);
  // With a file that cannot be read the table is emptied and disabled, so no edit can overwrite
  // what the user has written by hand.
  QCOMPARE(PartsTable(harness)->rowCount(), 0);
  QVERIFY(!PartsTable(harness)->isEnabled());
  const QString error = file + ":4: parts[1].octave";
  QVERIFY2(PartsNote(harness).contains(error), qPrintable(PartsNote(harness)));
  // The run refuses with the same error that the note under the table shows, leaves the file alone
  // and writes no score, instead of going on with guessed parts.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY2(harness.Messages[0].Text.contains(error),
           qPrintable(harness.Messages[0].Text));
  QCOMPARE(ReadFile(file), broken);
  QVERIFY(!QFile::exists(harness.Directory() + "morvel_converted_song.ly"));

  // Mended, it is read again at the next Start, and followed.
  test::WriteFile(file.toStdString(),
                  "version = 1\n[[parts]]\ntracks = [1]\nname = \"Mended\"\n");
  // Start alone has to pick up the mended file; the song is not chosen again. Table and score then
  // both follow it.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  QCOMPARE(PartsTable(harness)->rowCount(), 1);
  QCOMPARE(PartsTable(harness)->item(0, 1)->text(), QStringLiteral("Mended"));
  QVERIFY(ReadFile(harness.Directory() + "morvel_converted_song.ly")
              .contains("instrumentName = \"Mended\""));
}

void MainWindowTest::
    partsTableKeepsEditsForTheSessionWhereTheSongsFolderCannot() {
  struct Case {
    const char* name;
    bool readOnlyFolder;  ///< else a link that leads into a folder gone
  };
  for (const Case c : {Case{"link into a folder gone", false},
                       Case{"read-only folder", true}}) {
    // Permissions hold nobody back who runs as root.
    if (c.readOnlyFolder && ::geteuid() == 0) continue;
    WindowHarness harness;
    harness.Open();
    harness.ReadableItem()->trigger();
    const QString folder = harness.Directory() + "songs";
    QVERIFY(QDir().mkpath(folder));
    const QString song = folder + "/song.xrns";
    WriteSmallSong(song);
    // Two ways to make saving beside the song fail. Without write permission no file can be
    // created in the folder; the link has a target in a folder that does not exist, so opening it
    // for writing fails, also for root.
    if (c.readOnlyFolder)
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    else
      QVERIFY(QFile::link(harness.Directory() + "gone/song.arrangement.toml",
                          folder + "/song.arrangement.toml"));
    harness.ChooseSong(song);
    QCOMPARE(PartsTable(harness)->rowCount(), 1);
    PartsTable(harness)->item(0, 1)->setText(QStringLiteral("Kept"));
    // Write permission is given back once the edit has been made, so that the temporary folder can
    // be removed at the end. The edit has already gone elsewhere by then.
    QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString session =
        harness.Directory() + QLatin1String(kSessionArrangementName);
    QVERIFY2(QFile::exists(session), c.name);
    QVERIFY2(PartsNote(harness).contains("for this session only"),
             qPrintable(PartsNote(harness)));
    QVERIFY2(PartsNote(harness).contains("song.arrangement.toml"),
             qPrintable(PartsNote(harness)));
    harness.Click("Button1");
    QCOMPARE(harness.Messages.size(), 1);
    QVERIFY2(ReadFile(harness.Directory() + "morvel_converted_song.ly")
                 .contains("instrumentName = \"Kept\""),
             c.name);

    // Another song drops them; so does closing the window.
    const QString other = harness.Directory() + "other.xrns";
    WriteSmallSong(other);
    // Choosing a different song removes the session's file, so returning to the first song shows
    // the guessed name again and not the edit.
    harness.ChooseSong(other);
    QVERIFY2(!QFile::exists(session), c.name);
    harness.ChooseSong(song);
    QVERIFY(PartsTable(harness)->item(0, 1)->text() != QStringLiteral("Kept"));
  }
}

void MainWindowTest::showScoreItemIsRememberedOnlyOnceTouched_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<bool>("checkedAtStart");
  QTest::addColumn<int>("readableClicks");
  QTest::addColumn<int>("showClicks");
  QTest::addColumn<int>("musicXmlClicks");
  QTest::addColumn<QByteArray>("after");

  const QByteArray song = "[INIFile]\nRNSFile=/songs/one.xrns\n";
  QTest::newRow("never touched: the file keeps its lines")
      << song << false << 0 << 0 << 0 << song;
  QTest::newRow("ticked") << song << false << 0 << 1 << 0
                          << song + "ShowScore=1\n";
  QTest::newRow("ticked and unticked")
      << song << false << 0 << 2 << 0 << song + "ShowScore=0\n";
  QTest::newRow("remembered and kept")
      << song + "ShowScore=1\n"
      << true << 0 << 0 << 0 << song + "ShowScore=1\n";
  QTest::newRow("remembered, then unticked")
      << song + "ShowScore=1\n"
      << true << 0 << 1 << 0 << song + "ShowScore=0\n";
  QTest::newRow("only the readable item touched")
      << song << false << 1 << 0 << 0 << song + "ReadablePlan=1\n";
  QTest::newRow("only the MusicXML item touched")
      << song << false << 0 << 0 << 1 << song + "WriteMusicXml=1\n";
  QTest::newRow("MusicXML remembered, then unticked")
      << song + "WriteMusicXml=1\n"
      << false << 0 << 0 << 1 << song + "WriteMusicXml=0\n";
  // The three items are kept independently, each under its own key, and the keys are added in this
  // order.
  QTest::newRow("all touched")
      << song << false << 1 << 1 << 1
      << song + "ReadablePlan=1\nShowScore=1\nWriteMusicXml=1\n";
  // "yes" counts neither as on nor as off: the item starts unticked, and as it is not used, the
  // line is left as it stands.
  QTest::newRow("a value that is no choice is left alone")
      << song + "ShowScore=yes\n"
      << false << 0 << 0 << 0 << song + "ShowScore=yes\n";
}

void MainWindowTest::showScoreItemIsRememberedOnlyOnceTouched() {
  QFETCH(QByteArray, before);
  QFETCH(bool, checkedAtStart);
  QFETCH(int, readableClicks);
  QFETCH(int, showClicks);
  QFETCH(int, musicXmlClicks);
  QFETCH(QByteArray, after);
  WindowHarness harness;
  harness.WriteSettings(before);
  harness.Open();
  QCOMPARE(harness.ShowScoreItem()->isChecked(), checkedAtStart);
  QVERIFY(harness.ShowScoreItem()->isCheckable());
  // The expected state comes from the row's own file, so a line with WriteMusicXml=1 must also
  // tick the item at the start, not merely survive.
  QCOMPARE(harness.MusicXmlItem()->isChecked(),
           before.contains("WriteMusicXml=1"));
  for (int i = 0; i < readableClicks; ++i) harness.ReadableItem()->trigger();
  for (int i = 0; i < showClicks; ++i) harness.ShowScoreItem()->trigger();
  for (int i = 0; i < musicXmlClicks; ++i) harness.MusicXmlItem()->trigger();
  harness.Window().close();
  QCOMPARE(harness.ReadSettings(), after);
  QVERIFY(harness.Messages.isEmpty());
}

void MainWindowTest::musicXmlItemWritesTheScoreBesideTheLilyPondOne() {
  if (!CorpusPresent()) QSKIP("corpus folder " MORVEL_CORPUS_DIR " is absent");
  WindowHarness harness;
  harness.Open();
  harness.ChooseSong(kCorpusSong);
  harness.MusicXmlItem()->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY2(harness.Messages[0].Text.startsWith("Conversion finished!"),
           qPrintable(harness.Messages[0].Text));
  const QByteArray score =
      ReadFile(harness.Directory() + "morvel_converted_song.ly");
  // The MusicXML file is written in addition: the LilyPond score is still there and still of the
  // default kind.
  QVERIFY(score.contains("\\relative"));
  const QByteArray musicXml =
      ReadFile(harness.Directory() + "morvel_converted_song.musicxml");
  QVERIFY(musicXml.startsWith("<?xml"));
  QVERIFY(musicXml.contains("<score-partwise version=\"4.0\">"));
  QVERIFY(musicXml.contains("<note>"));
}

void MainWindowTest::previewShowsTheEngravedPages() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "pages.xrns", kPatternsOfPages);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "pages.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QVERIFY2(harness.Messages[0].Text.startsWith("Conversion finished!"),
           qPrintable(harness.Messages[0].Text));

  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->isVisible());
  // The wait runs the event loop, without which the preview would never hear that LilyPond has
  // ended. A failed engraving also ends the wait, so the outcome is checked next, with the log as
  // the message.
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QVERIFY2(preview->LastResult().Outcome == EngravingOutcome::Engraved,
           qPrintable(preview->LastResult().Log));
  const int pages = preview->Document().pageCount();
  // Twelve patterns make 48 bars on four staves. At least two pages are needed for the buttons
  // below to have somewhere to go.
  QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
  QVERIFY(!preview->findChild<QProgressBar*>("EngravingProgress")->isVisible());
  auto* pageLabel = preview->findChild<QLabel*>("PageLabel");
  auto* previous = preview->findChild<QPushButton*>("PreviousPageButton");
  auto* next = preview->findChild<QPushButton*>("NextPageButton");
  QCOMPARE(pageLabel->text(), QStringLiteral("Page 1 of %1").arg(pages));
  QVERIFY(!previous->isEnabled());
  // The view itself moves to the page, not the label alone.
  const QScrollBar* scroll =
      preview->findChild<QPdfView*>("PdfView")->verticalScrollBar();
  // The scroll positions are compared and not fixed, because they depend on fonts and window size:
  // page 2 must lie further down than page 1, and going back must move up again.
  const int firstPageAt = scroll->value();
  QTest::mouseClick(next, Qt::LeftButton);
  QCOMPARE(pageLabel->text(), QStringLiteral("Page 2 of %1").arg(pages));
  const int secondPageAt = scroll->value();
  QVERIFY(secondPageAt > firstPageAt);
  QVERIFY(previous->isEnabled());
  QTest::mouseClick(previous, Qt::LeftButton);
  QCOMPARE(pageLabel->text(), QStringLiteral("Page 1 of %1").arg(pages));
  QVERIFY(scroll->value() < secondPageAt);
  QVERIFY(!previous->isEnabled());

  auto* view = preview->findChild<QPdfView*>("PdfView");
  auto* zoom = preview->findChild<QPushButton*>("ZoomToWidthButton");
  QVERIFY(view->zoomMode() == QPdfView::ZoomMode::FitToWidth);
  // One button switches between two modes, so two clicks have to end where they began, at the full
  // width.
  QTest::mouseClick(zoom, Qt::LeftButton);
  QVERIFY(view->zoomMode() == QPdfView::ZoomMode::FitInView);
  QTest::mouseClick(zoom, Qt::LeftButton);
  QVERIFY(view->zoomMode() == QPdfView::ZoomMode::FitToWidth);

  const QString pdf = harness.Directory() + "morvel_converted_song.pdf";
  QVERIFY(ReadFile(pdf).startsWith("%PDF"));
  QVERIFY(QFile::exists(harness.Directory() + "morvel_converted_song.midi"));
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());

  QTest::mouseClick(preview->findChild<QPushButton*>("OpenPdfButton"),
                    Qt::LeftButton);
  QTest::mouseClick(preview->findChild<QPushButton*>("OpenFolderButton"),
                    Qt::LeftButton);
  // The addresses are in the order of the clicks, PDF first. The folder is expected without its
  // trailing slash, which absolutePath() removes.
  QCOMPARE(harness.OpenedUrls,
           (QList<QUrl>{
               QUrl::fromLocalFile(pdf),
               QUrl::fromLocalFile(QDir(harness.Directory()).absolutePath())}));
}

// The parts go beside a readable score; the preview lists them to open,
// and the full score comes back from its PDF without a second engraving.
void MainWindowTest::partsItemListsEachPartToOpenInThePreview() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "four.xrns", 1);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "four.xrns");
  QAction* parts = harness.Window().findChild<QAction*>("PartsAction");
  QVERIFY(parts != nullptr);
  // A default score has no parts to write.
  QVERIFY(!parts->isEnabled());
  // The item can be used only together with the readable score, so its state is checked on both
  // sides of this step before it is ticked.
  harness.ReadableItem()->trigger();
  QVERIFY(parts->isEnabled());
  parts->trigger();
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  auto* choice = preview->findChild<QComboBox*>("PartChoice");
  QVERIFY(choice->isVisible());
  const QStringList items = Items(choice);
  // One entry for the full score and one for each of the four staves. The full score is at 0, so
  // part n is at index n.
  QCOMPARE(items.size(), 5);
  QCOMPARE(items[0], QStringLiteral("Full score"));
  QVERIFY2(items[2].startsWith("Part 2: "), qPrintable(items.join('|')));
  const QString full = harness.Directory() + "morvel_converted_song.ly";
  QCOMPARE(preview->LastResult().Score, full);

  // Opening a part engraves it on demand, which is why this waits again. Its file name carries the
  // part's number in two digits.
  preview->OpenListed(2);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QVERIFY2(preview->LastResult().Outcome == EngravingOutcome::Engraved,
           qPrintable(preview->LastResult().Log));
  QVERIFY2(QFileInfo(preview->LastResult().Score)
               .fileName()
               .startsWith("morvel_converted_song-02-"),
           qPrintable(preview->LastResult().Score));
  QCOMPARE(preview->Document().pageCount(), 1);
  QCOMPARE(choice->currentIndex(), 2);

  preview->OpenListed(0);
  // Checked at once, without waiting: going back to the full score loads the PDF already there,
  // and LilyPond is not started again.
  QVERIFY(!preview->IsEngraving());
  QCOMPARE(preview->LastResult().Score, full);
  QVERIFY(preview->Document().pageCount() >= 1);

  harness.Window().close();
  QVERIFY(harness.ReadSettings().contains("WriteParts=1\n"));
}

// The preview shows a part's name as its header does, with no raw control
// byte; a run that writes no parts leaves none of the last run's beside its
// score, and lists none.
void MainWindowTest::partsOfAnEarlierRunGoAndShowCleanNames() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  // The length is given because the string would otherwise end at the NUL: "Nul ", the NUL and "
  // here" make 4 + 1 + 5 = 10 characters. The second name ends in a bell character, another byte
  // that must not reach the list.
  WriteNamedSong(harness.Directory() + "named.xrns",
                 {std::string("Nul \0 here", 10), "Bell \x07"});
  harness.Open();
  harness.ChooseSong(harness.Directory() + "named.xrns");
  harness.ReadableItem()->trigger();
  QAction* parts = harness.Window().findChild<QAction*>("PartsAction");
  parts->trigger();
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  auto* choice = preview->findChild<QComboBox*>("PartChoice");
  const QStringList items = Items(choice);
  QCOMPARE(items.size(), 3);
  for (const QString& item : items) {
    for (const QChar c : item)
      QVERIFY2(c.unicode() >= 0x20, qPrintable(item.toUtf8().toHex()));
  }
  // The NUL is replaced by U+FFFD, the replacement character, and not dropped, so the reader can
  // see that something stood there.
  QVERIFY2(items[1].contains(QChar(0xFFFD)), qPrintable(items[1]));
  // The dash matches the files of the parts but not the full score, whose name goes straight on to
  // its extension.
  const QStringList filter = {"morvel_converted_song-*"};
  QCOMPARE(QDir(harness.Directory()).entryList(filter, QDir::Files).size(), 2);

  // This unticks the item. The next run has to remove the two part files of the first one, or they
  // would lie beside a score they no longer belong to.
  parts->trigger();
  harness.Click("Button1");
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QCOMPARE(QDir(harness.Directory()).entryList(filter, QDir::Files),
           QStringList());
  QVERIFY(!choice->isVisible());
}

// The lead sheet goes beside a readable score and is listed after the
// parts, by name; a run without it leaves no earlier one beside the score.
void MainWindowTest::leadSheetItemWritesItBesideTheReadableScore() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "four.xrns", 1);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "four.xrns");
  QAction* lead = harness.Window().findChild<QAction*>("LeadSheetAction");
  QVERIFY(lead != nullptr);
  QVERIFY(!lead->isEnabled());
  harness.ReadableItem()->trigger();
  QVERIFY(lead->isEnabled());
  lead->trigger();
  harness.Window().findChild<QAction*>("PartsAction")->trigger();
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  const QString sheet = harness.Directory() + "morvel_converted_song-lead.ly";
  QVERIFY(QFile::exists(sheet));
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  const QStringList items = Items(preview->findChild<QComboBox*>("PartChoice"));
  // Full score, four parts and the lead sheet make six entries. The lead sheet comes last, at
  // index 5, which is what gets opened below.
  QCOMPARE(items.size(), 6);
  QCOMPARE(items.back(), QStringLiteral("Lead sheet"));
  preview->OpenListed(5);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QCOMPARE(preview->LastResult().Score, sheet);
  QVERIFY2(preview->LastResult().Outcome == EngravingOutcome::Engraved,
           qPrintable(preview->LastResult().Log));

  // Unticks the lead sheet while the parts stay on. The earlier sheet must be gone after the run,
  // and the setting is kept as 0 because the item was used.
  lead->trigger();
  harness.Click("Button1");
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QVERIFY(!QFile::exists(sheet));
  harness.Window().close();
  QVERIFY(harness.ReadSettings().contains("WriteLeadSheet=0\n"));
}

void MainWindowTest::firstPageShowsWhileAllPagesEngrave() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  // Six patterns of sixteen staves: enough that the first pages are ready well before the whole
  // score, which is the stretch of time this test looks at.
  WriteSixteenStaffSong(harness.Directory() + "sixteen.xrns", 6);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "sixteen.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  // LilyPond started before the final message, not after it was closed.
  QCOMPARE(harness.Messages.size(), 1);
  // Taken by the ShowMessage callback in the middle of the run, so it tells whether LilyPond was
  // working while the message was up. Asking after the click could not tell the two orders apart.
  QVERIFY(harness.Messages[0].PreviewEngraving);

  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  auto* status = preview->findChild<QLabel*>("EngravingLabel");
  auto* busy = preview->findChild<QProgressBar*>("EngravingProgress");
  auto* pageLabel = preview->findChild<QLabel*>("PageLabel");
  auto* next = preview->findChild<QPushButton*>("NextPageButton");
  QCOMPARE(status->text(),
           QStringLiteral("Engraving the score with LilyPond: first page..."));
  // Both spies are set up before the event loop turns again, so neither signal can slip by before
  // it is watched.
  QSignalSpy firstPage(preview, &ScorePreview::FirstPageShown);
  QSignalSpy ended(preview, &ScorePreview::EngravingEnded);
  QVERIFY(firstPage.wait(kEngravingTimeoutMs));
  // The first pages have to come as a step of their own. If the end had already been reported, the
  // checks of the state in between would mean nothing.
  QVERIFY2(ended.isEmpty(), "all pages came before the first");

  QVERIFY(preview->ShowsFirstPages());
  QVERIFY(preview->IsEngraving());
  QVERIFY(busy->isVisible());
  QVERIFY2(status->text().contains("all pages"), qPrintable(status->text()));
  // The opening of the score alone has to give two pages or more, because the reader is to turn to
  // page 2 before the rest arrives.
  const int firstPages = preview->Document().pageCount();
  QVERIFY2(firstPages >= 2, qPrintable(QString::number(firstPages)));
  QCOMPARE(pageLabel->text(),
           QStringLiteral("Page 1 of %1 so far").arg(firstPages));
  QVERIFY(!preview->findChild<QPushButton*>("OpenPdfButton")->isEnabled());
  // The PDF in place is not touched before all pages are there.
  QVERIFY(!QFile::exists(harness.Directory() + "morvel_converted_song.pdf"));
  QTest::mouseClick(next, Qt::LeftButton);
  QCOMPARE(pageLabel->text(),
           QStringLiteral("Page 2 of %1 so far").arg(firstPages));

  // All pages replace the first ones on the page the reader is on.
  QVERIFY(ended.wait(kEngravingTimeoutMs));
  QVERIFY2(preview->LastResult().Outcome == EngravingOutcome::Engraved,
           qPrintable(preview->LastResult().Log));
  QVERIFY(!preview->ShowsFirstPages());
  const int pages = preview->Document().pageCount();
  // The full document replaces the opening, so it must have more pages. The label then loses its
  // "so far" and still says page 2, where the reader was.
  QVERIFY2(pages > firstPages, qPrintable(QString::number(pages)));
  QCOMPARE(pageLabel->text(), QStringLiteral("Page 2 of %1").arg(pages));
  QVERIFY(!busy->isVisible());
  QVERIFY(!status->isVisible());
  QVERIFY(preview->findChild<QPushButton*>("OpenPdfButton")->isEnabled());
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
}

void MainWindowTest::runWithoutANewScoreMarksThePreviewAsThePrevious_data() {
  QTest::addColumn<QString>("song");
  QTest::addColumn<bool>("showScore");  // the item ticked for the next run
  QTest::newRow("malformed song") << "broken.xrns" << true;
  QTest::newRow("missing song") << "missing.xrns" << true;
  // The archive is sound but its track has no rows, so the run ends without a score, in a
  // different place than with a broken or missing file.
  QTest::newRow("song without notes") << "silent.xrns" << true;
  QTest::newRow("new score, not shown") << "small.xrns" << false;
}

void MainWindowTest::runWithoutANewScoreMarksThePreviewAsThePrevious() {
  QFETCH(QString, song);
  QFETCH(bool, showScore);
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteSmallSong(harness.Directory() + "small.xrns");
  WriteBrokenSong(harness.Directory() + "broken.xrns");
  // A pattern of 16 lines with one track that holds no notes at all.
  test::WriteSong((harness.Directory() + "silent.xrns").toStdString(),
                  test::MakeSongDocument({{16, {test::FixtureTrack{}}}}, {0}));
  harness.Open();
  harness.ChooseSong(harness.Directory() + "small.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
  QVERIFY(preview->LastResult().Outcome == EngravingOutcome::Engraved);
  auto* previous = preview->findChild<QLabel*>("PreviousScoreLabel");
  QVERIFY(!previous->isVisible());
  QCOMPARE(preview->windowTitle(),
           QStringLiteral("MORVEL-Converter: score of small.xrns"));
  const int pages = preview->Document().pageCount();

  // The item was ticked for the first run, so triggering it again unticks it. In that row the run
  // does write a score, but the preview is not told to show it.
  if (!showScore) harness.ShowScoreItem()->trigger();
  harness.ChooseSong(harness.Directory() + song);
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  // Still there, and plainly not the last run's.
  QVERIFY(preview->isVisible());
  QVERIFY(previous->isVisible());
  QCOMPARE(previous->text(), QStringLiteral("Previous song's score "
                                            "(small.xrns), not the last "
                                            "run's."));
  QCOMPARE(preview->windowTitle(),
           QStringLiteral("MORVEL-Converter: score of small.xrns (previous)"));
  // The old pages stay in the preview. They are marked as the previous song's in the label and in
  // the title, and are not cleared away.
  QCOMPARE(preview->Document().pageCount(), pages);

  // A score shown again is the current one.
  if (!showScore) harness.ShowScoreItem()->trigger();
  harness.ChooseSong(harness.Directory() + "small.xrns");
  harness.Click("Button1");
  // The mark has to go as soon as Start returns, while the new engraving is still to be waited
  // for.
  QVERIFY(!previous->isVisible());
  QCOMPARE(preview->windowTitle(),
           QStringLiteral("MORVEL-Converter: score of small.xrns"));
  QTRY_VERIFY_WITH_TIMEOUT(!preview->IsEngraving(), kEngravingTimeoutMs);
}

void MainWindowTest::lilyPondStartedAheadEndsWithTheWindow() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  // The tests before this one must have left no LilyPond running, or the count of one below would
  // be wrong.
  QCOMPARE(OwnLilyPonds(), QStringList());
  {
    WindowHarness harness;
    // Remembered from the last session: LilyPond starts with the window.
    harness.WriteSettings("[INIFile]\nShowScore=1\n");
    harness.Open();
    QVERIFY(harness.ShowScoreItem()->isChecked());
    // One process is there although Start has not been clicked: with the item remembered as
    // ticked, LilyPond is started ahead, so the first engraving need not wait for it to load.
    QCOMPARE(OwnLilyPonds().size(), 1);
    // Unused, it waits without writing anything beside the score.
    QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
    harness.Window().close();
  }
  // The harness has gone out of scope, and the window with it. No process may be left, neither
  // running nor ended and uncollected.
  QCOMPARE(OwnLilyPonds(), QStringList());
}

void MainWindowTest::windowAnswersWhileLilyPondRuns() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "big.xrns", kPatternsOfMinutes);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "big.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->IsEngraving());
  QVERIFY(preview->findChild<QProgressBar*>("EngravingProgress")->isVisible());

  // The click and the events behind it are handled while LilyPond works.
  harness.Click("CheckBox1");
  // A single pass over the waiting events, without blocking. The preview must still be engraving
  // afterwards, which shows that the click was not merely handled once LilyPond had finished.
  QCoreApplication::processEvents();
  QVERIFY(!harness.Control<QCheckBox>("CheckBox1")->isChecked());
  QVERIFY(harness.Control<QPushButton>("Button1")->isEnabled());
  QVERIFY(preview->IsEngraving());

  // Closing the preview stops LilyPond.
  preview->close();
  QVERIFY(!preview->IsEngraving());
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
}

void MainWindowTest::startingAgainWhileEngravingStartsAfresh() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "big.xrns", kPatternsOfMinutes);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "big.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->IsEngraving());

  // The second run starts while the first engraving is under way. The preview window is used
  // again, and the first LilyPond has to be stopped before the new one works on the same score.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  QCOMPARE(harness.Window().Preview(), preview);
  QVERIFY(preview->IsEngraving());
  QVERIFY(preview->findChild<QProgressBar*>("EngravingProgress")->isVisible());
  QVERIFY(
      preview->findChild<QPushButton*>("CancelEngravingButton")->isVisible());
  QVERIFY(preview->findChild<QLabel*>("EngravingLabel")
              ->text()
              .startsWith("Engraving the score"));
  // The first engraving's temporary files are gone; only the running one's
  // are there.
  QSet<QString> bases;
  // Takes the piece between the first and the second dot, the "b" of "a.b.c", which the files of
  // one engraving share. Exactly one such piece means that files of only one engraving are there.
  for (const QString& name : EngravingLeftovers(harness.Directory()))
    bases << name.section(QLatin1Char('.'), 1, 1);
  QCOMPARE(bases.size(), 1);

  // Closing the main window, not just the preview, ends the engraving and clears up its files.
  harness.Window().close();
  QVERIFY(!preview->IsEngraving());
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
}

void MainWindowTest::cancelEndsLilyPondWithoutLeavingFiles() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  WindowHarness harness;
  WriteFourStaffSong(harness.Directory() + "big.xrns", kPatternsOfMinutes);
  harness.Open();
  harness.ChooseSong(harness.Directory() + "big.xrns");
  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->IsEngraving());
  QSignalSpy ended(preview, &ScorePreview::EngravingEnded);

  QTest::mouseClick(preview->findChild<QPushButton*>("CancelEngravingButton"),
                    Qt::LeftButton);
  QVERIFY(!preview->IsEngraving());
  // Checked without running the event loop: cancelling is complete when the click returns, and the
  // end is reported exactly once, not again when the process goes away.
  QCOMPARE(ended.size(), 1);
  QVERIFY(preview->LastResult().Outcome == EngravingOutcome::Cancelled);
  QVERIFY(preview->findChild<QLabel*>("EngravingLabel")
              ->text()
              .contains("cancelled"));
  QVERIFY(
      !preview->findChild<QPushButton*>("CancelEngravingButton")->isVisible());
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
  QVERIFY(!QFile::exists(harness.Directory() + "morvel_converted_song.pdf"));
  QVERIFY(!QFile::exists(harness.Directory() + "morvel_converted_song.midi"));
  // It was cancelled before any page came, so the preview shows nothing, and no PDF or MIDI file
  // appears beside the score.
  QCOMPARE(preview->Document().pageCount(), 0);
}

void MainWindowTest::rejectedScoreShowsLilyPondsError() {
  if (!LilyPondPresent()) QSKIP("LilyPond is not installed");
  QTemporaryDir directory;
  const QString score = directory.filePath("broken.ly");
  const QString pdf = directory.filePath("broken.pdf");
  QFile file(score);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("\\version \"2.24.0\"\n{ c4 d e\n  f4 \\foo g\n}\n");
  file.close();
  // An earlier PDF survives a failed engraving whole.
  QFile earlier(pdf);
  QVERIFY(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier");
  earlier.close();

  QList<QUrl> opened;
  // The preview is used by itself here, without a main window or a run, so it can be given a score
  // that the converter would not write.
  ScorePreview preview([&](const QUrl& url) {
    opened << url;
    return true;
  });
  preview.Engrave(score);
  QTRY_VERIFY_WITH_TIMEOUT(!preview.IsEngraving(), kEngravingTimeoutMs);
  QVERIFY(preview.LastResult().Outcome == EngravingOutcome::Failed);
  const QString shown = preview.findChild<QLabel*>("EngravingLabel")->text();
  // The message gives the place and the cause in plain words along with the line of the score
  // itself. The full log stays hidden behind its button until asked for.
  QVERIFY2(shown.contains("Line 3 of broken.ly: unknown escaped string"),
           qPrintable(shown));
  QVERIFY2(shown.contains("f4 \\foo g"), qPrintable(shown));

  auto* log = preview.findChild<QPlainTextEdit*>("LogText");
  auto* showLog = preview.findChild<QPushButton*>("ShowLogButton");
  QVERIFY(!log->isVisible());
  QVERIFY(showLog->isVisible());
  QTest::mouseClick(showLog, Qt::LeftButton);
  QVERIFY(log->isVisible());
  QVERIFY(log->toPlainText().contains("broken.ly:3:6: error:"));
  QVERIFY(log->toPlainText().contains("fatal error: failed files"));

  // LilyPond writes under temporary names, so a failure leaves the PDF from before as it was, and
  // neither a new MIDI file nor a temporary one is left.
  QCOMPARE(ReadFile(pdf), QByteArray("earlier"));
  QVERIFY(!QFile::exists(directory.filePath("broken.midi")));
  QCOMPARE(EngravingLeftovers(directory.path()), QStringList());
  QVERIFY(!preview.findChild<QPushButton*>("OpenPdfButton")->isEnabled());
}

void MainWindowTest::missingLilyPondIsNamed() {
  WindowHarness harness;
  WriteSmallSong(harness.Directory() + "small.xrns");
  harness.Open();
  harness.ChooseSong(harness.Directory() + "small.xrns");
  // Lasts to the end of the test. Created after the songs are written and the window is open, so
  // it is the search at the time of the run that comes up empty.
  const PathWithoutPrograms noLilyPond;
  // Without the item the run ends as it always did.
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  // Without the item ticked no preview is created, so a missing LilyPond is of no concern to
  // someone who wants the score file alone.
  QVERIFY(harness.Window().Preview() == nullptr);

  harness.ShowScoreItem()->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 2);
  ScorePreview* preview = harness.Window().Preview();
  QVERIFY(preview != nullptr);
  QVERIFY(preview->isVisible());
  QVERIFY(!preview->IsEngraving());
  QCOMPARE(preview->findChild<QLabel*>("EngravingLabel")->text(),
           QStringLiteral("LilyPond is not installed: install the lilypond "
                          "package (Debian: apt-get install lilypond)"));
  QVERIFY(!preview->findChild<QProgressBar*>("EngravingProgress")->isVisible());
  // Only the engraving is missing: the score is written all the same, and Start can be used again.
  QVERIFY(QFile::exists(harness.Directory() + "morvel_converted_song.ly"));
  QVERIFY(harness.Control<QPushButton>("Button1")->isEnabled());
  QCOMPARE(EngravingLeftovers(harness.Directory()), QStringList());
}

namespace {

// Creates missing parents too and does not mind a folder already there. Returning the path lets a
// test create and name a folder in one expression.
QString MakeFolder(const QString& path) {
  QDir().mkpath(path);
  return path;
}

// Saves `path` as Renoise does: a new file renamed over the old one.
void SaveByReplacing(const QString& path,
                     const std::function<void(const QString&)>& write) {
  // Written under another name first, in the same folder, since rename() replaces a file only
  // within one file system. Afterwards the path leads to a new file, so a watch on the old one no
  // longer sees anything.
  const QString fresh = path + QStringLiteral(".saving");
  write(fresh);
  QVERIFY(::rename(QFile::encodeName(fresh), QFile::encodeName(path)) == 0);
}

}  // namespace

void MainWindowTest::resultNamesTheFilesWrittenBesideTheSong() {
  WindowHarness harness;
  // Set before Open(), which would otherwise switch the item off.
  harness.BesideSong = true;
  harness.Open();
  const QString songs = MakeFolder(harness.Directory() + "songs");
  WriteSmallSong(songs + "/My Song.xrns");
  harness.ChooseSong(songs + "/My Song.xrns");
  harness.MusicXmlItem()->trigger();
  QVERIFY(
      harness.Window().findChild<QAction*>("BesideSongAction")->isChecked());
  // The score takes the song's base name and folder, blank included. The path is known before the
  // run.
  QCOMPARE(harness.Window().ScorePath(), songs + "/My Song.ly");
  harness.Click("Button1");

  QCOMPARE(harness.Results.size(), 1);
  const RunResult& result = harness.Results.front();
  QVERIFY2(result.Text.startsWith("Conversion finished!"),
           qPrintable(result.Text));
  QCOMPARE(result.Folder, songs);
  // The names come without their folder, which is given apart, and the score comes first.
  QCOMPARE(result.Files, QStringList({"My Song.ly", "My Song.musicxml"}));
  for (const QString& file : result.Files)
    QVERIFY2(QFile::exists(songs + "/" + file), qPrintable(file));
  QVERIFY(!QFile::exists(harness.Directory() + "morvel_converted_song.ly"));

  // Unticked, the fixed file in the program's folder, and remembered so.
  harness.Window().findChild<QAction*>("BesideSongAction")->trigger();
  harness.Click("Button1");
  QCOMPARE(harness.Results.size(), 2);
  // The song still lies in its own folder, but the result now names the folder of the program.
  QCOMPARE(harness.Results.back().Folder + "/",
           QDir(harness.Directory()).absolutePath() + "/");
  QCOMPARE(harness.Results.back().Files.front(),
           QStringLiteral("morvel_converted_song.ly"));
  harness.Window().close();
  QVERIFY(harness.ReadSettings().contains("ScoreBesideSong=0\n"));
}

void MainWindowTest::resultBoxOpensTheFolderOrSaysWhyNot() {
  for (const bool opener : {true, false}) {
    QList<QUrl> asked;
    // Declared before the box and therefore destroyed after it. The other way round the parent
    // would delete its child, which lives on the stack.
    QWidget parent;
    ResultBox box(
        [&](const QUrl& url) {
          asked << url;
          return opener;
        },
        &parent);
    box.Show({"Conversion finished!", "/songs", {"a.ly", "a.musicxml"}});
    // The box must not block the main window, so that another run can be started while it is open.
    QVERIFY(!box.isModal());
    QVERIFY(box.isVisible());
    QCOMPARE(box.findChild<QLabel*>("ResultFiles")->text(),
             QStringLiteral("Written to /songs:\n  a.ly\n  a.musicxml"));
    box.findChild<QPushButton*>("OpenFolderButton")->click();
    QCOMPARE(asked, QList<QUrl>({QUrl::fromLocalFile("/songs")}));
    // The box stays open either way; without an opener it says where.
    QVERIFY(box.isVisible());
    auto* noOpener = box.findChild<QLabel*>("NoOpenerLabel");
    // The label is shown only if the opener reports failure, and then names the folder so the user
    // can go there by hand.
    QCOMPARE(noOpener->isVisible(), !opener);
    if (!opener) QVERIFY(noOpener->text().contains("/songs"));
  }
}

void MainWindowTest::failuresShowOneMessageWithItsReason() {
  struct Case {
    const char* name;
    // Puts the faulty song in place. The cases differ in how far the run gets: the archive does
    // not open, it opens without a song in it, or the song converts but its score cannot be
    // written.
    std::function<void(const QString& song)> write;
    QString message;
    QString reason;  ///< "{folder}": the song's folder
    bool readOnlySongFolder = false;
  };
  const Case cases[] = {
      {"not a ZIP archive",
       [](const QString& song) {
         QFile file(song);
         QVERIFY(file.open(QIODevice::WriteOnly));
         file.write("RIFF, not a ZIP");
       },
       "Error while unzip RNS-File!", "not a ZIP archive"},
      {"no song document",
       [](const QString& song) {
         // A sound archive, so unpacking succeeds and the missing Song.xml is what stops the run.
         test::WriteZip(song.toStdString(), {{"Instruments/a.xml", "<a/>"}});
       },
       "No notes to convert!", "no Song.xml in the archive"},
      {"song's folder read-only", WriteSmallSong, "Cannot write the score!",
       "cannot write to {folder}: permission denied", true},
  };
  for (const Case& c : cases) {
    // Permissions hold nobody back who runs as root.
    if (c.readOnlySongFolder && ::geteuid() == 0) continue;
    WindowHarness harness;
    harness.BesideSong = true;
    harness.Open();
    const QString folder = MakeFolder(harness.Directory() + "songs");
    const QString song = folder + "/song.xrns";
    c.write(song);
    // Done after the song has been written, which needs the permission taken away here. The score
    // goes beside the song, so it is the writing of the score that fails.
    if (c.readOnlySongFolder)
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    harness.ChooseSong(song);
    harness.Click("Button1");
    // Given back before the first check, so that a failing check does not leave a folder behind
    // that cannot be deleted.
    QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(harness.Messages.size(), 1);
    // The folder is known only once the harness exists, so the table holds a marker that is filled
    // in here. Cases without it are unchanged.
    const QString reason = QString(c.reason).replace("{folder}", folder);
    QCOMPARE(harness.Messages[0].Text, c.message);
    QCOMPARE(harness.Messages[0].Reason, reason);
    // The reason appears in the message and stays in the status line once the message has been
    // closed.
    QCOMPARE(harness.Messages[0].Status, reason);
    QVERIFY(harness.Control<QPushButton>("Button1")->isEnabled());
    QVERIFY(!QFile::exists(folder + "/song.ly"));
  }

  // A work folder that is gone: one message, as root too.
  WindowHarness harness;
  const std::string gone = harness.Directory().toStdString() + "gone/";
  // Settings go to a folder that exists and only the work folder is missing, so the window opens
  // without a complaint and the failure comes with the run.
  harness.Folders = WindowFolders{harness.Directory().toStdString(), gone};
  harness.Open();
  WriteSmallSong(harness.Directory() + "song.xrns");
  harness.ChooseSong(harness.Directory() + "song.xrns");
  harness.Click("Button1");
  QCOMPARE(harness.Messages.size(), 1);
  QCOMPARE(harness.Messages[0].Text,
           QStringLiteral("Error while unzip RNS-File!"));
  // The reason names the folder without its trailing slash, which the substr() call takes off.
  QCOMPARE(harness.Messages[0].Reason,
           QString::fromStdString("cannot write to " +
                                  gone.substr(0, gone.size() - 1) +
                                  ": no such file or directory"));
}

void MainWindowTest::droppedSongIsChosen() {
  WindowHarness harness;
  harness.Open();
  // The extension is in capitals to show that its case does not matter when a file is dropped.
  const QString song = harness.Directory() + "dropped.XRNS";
  WriteNamedSong(song, {"Lead"});
  struct {
    const char* name;
    QList<QUrl> urls;
    bool accepted;
  } const cases[] = {
      {"a song", {QUrl::fromLocalFile(song)}, true},
      {"not a song",
       {QUrl::fromLocalFile(harness.Directory() + "a.txt")},
       false},
      {"two songs",
       {QUrl::fromLocalFile(song), QUrl::fromLocalFile(song)},
       false},
      {"a web address", {QUrl("https://example.org/a.xrns")}, false},
  };
  // Without this flag Qt would offer the window no drags at all; the events below are sent to it
  // directly and would not show the lack.
  QVERIFY(harness.Window().acceptDrops());
  for (const auto& c : cases) {
    QMimeData data;
    data.setUrls(c.urls);
    const QPoint at = harness.Window().rect().center();
    // Whether a drag is taken is decided when it enters. One local file with the song's extension
    // passes; other files, several at once and web addresses do not.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&harness.Window(), &enter);
    QVERIFY2(enter.isAccepted() == c.accepted, c.name);
    // Nothing is dropped after a refusal, just as Qt sends no drop to a widget that turned the
    // drag down.
    if (!c.accepted) continue;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&harness.Window(), &drop);
    QCOMPARE(QString::fromStdString(harness.State().Settings.SongFilePath),
             song);
    QCOMPARE(harness.Control<QLabel>("Label2")->text(),
             QStringLiteral("dropped.XRNS"));
    QCOMPARE(ShownTracks(harness).first(),
             QString("Track 1: Lead | Track 1 | Lead"));
  }
}

void MainWindowTest::recentSongsAreRememberedAndOpen() {
  WindowHarness harness;
  harness.Open();
  auto* menu = harness.Control<QMenu>("RecentMenu");
  // With no song opened so far there is nothing to list, so the whole menu is disabled.
  QVERIFY(!menu->isEnabled());
  QCOMPARE(harness.Window().findChild<QAction*>("OpenAction")->shortcut(),
           QKeySequence(QKeySequence::Open));
  QCOMPARE(harness.Window().findChild<QAction*>("QuitAction")->shortcut(),
           QKeySequence(Qt::CTRL | Qt::Key_Q));
  // The first song comes up twice. It has to move to the front again and not appear a second time:
  // a, then b a, then a b, then c a b.
  for (const char* song :
       {"/songs/a.xrns", "/songs/b.xrns", "/songs/a.xrns", "/songs/c.xrns"})
    harness.ChooseSong(song);
  // Finds the menu by name on every call, because Open() below replaces the window and with it the
  // menu.
  const auto shown = [&] {
    QStringList texts;
    for (QAction* item : harness.Control<QMenu>("RecentMenu")->actions())
      texts << item->text();
    return texts;
  };
  // The song opened last first, each once.
  QCOMPARE(shown(), QStringList({"c.xrns", "a.xrns", "b.xrns"}));
  harness.Window().findChild<QAction*>("QuitAction")->trigger();
  QVERIFY(!harness.Window().isVisible());

  harness.Open();
  QCOMPARE(shown(), QStringList({"c.xrns", "a.xrns", "b.xrns"}));
  // Index 2 is b.xrns, the oldest entry. Choosing it opens the song and moves it to the front,
  // ahead of c and a.
  harness.Control<QMenu>("RecentMenu")->actions()[2]->trigger();
  QCOMPARE(harness.State().Settings.SongFilePath, std::string("/songs/b.xrns"));
  QCOMPARE(shown(), QStringList({"b.xrns", "c.xrns", "a.xrns"}));
}

void MainWindowTest::helpMenuOpensTheManualAndTellsTheLicence() {
  WindowHarness harness;
  harness.Open();
  auto* manual = harness.Window().findChild<QAction*>("ManualAction");
  QCOMPARE(manual->shortcut(), QKeySequence(QKeySequence::HelpContents));
  manual->trigger();
  // The manual is asked for through a man: address given to the same callback that opens folders
  // and PDFs.
  QCOMPARE(harness.OpenedUrls, QList<QUrl>({QUrl("man:morvel")}));
  harness.Window().findChild<QAction*>("AboutAction")->trigger();
  QCOMPARE(harness.Messages.size(), 1);
  // Joined from literals at compile time, so MORVEL_TEST_VERSION has to be a string literal
  // holding the version the window reports.
  QVERIFY2(harness.Messages[0].Text.startsWith(
               "MORVEL-Converter " MORVEL_TEST_VERSION),
           qPrintable(harness.Messages[0].Text));
  QVERIFY(harness.Messages[0].Text.contains("Licence: all rights reserved"));
}

void MainWindowTest::installedProgramKeepsItsFilesInTheXdgFolders() {
  QTemporaryDir scratch;
  const QString root = scratch.path();
  // The variables belong to the whole process, so the values found are kept and put back at the
  // end for the tests that follow.
  const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
  // The three places stand for three layouts: a bin folder, a folder in a build tree, and a folder
  // of any other name beside a share folder with the program's desktop entry.
  const QString bin = MakeFolder(root + "/prefix/bin");
  const QString build = MakeFolder(root + "/build/src/app");
  const QString installedElsewhere = MakeFolder(root + "/opt/morvel/program");
  MakeFolder(root + "/opt/morvel/share/applications");
  // Opening for writing creates an empty file, which is enough here: the entry's presence marks
  // the folder as installed, while its contents are not needed.
  QFile(root + "/opt/morvel/share/applications/morvel.desktop")
      .open(QIODevice::WriteOnly);
  const WindowFolders xdg{(root + "/config/morvel/").toStdString(),
                          (root + "/data/morvel/").toStdString()};
  struct {
    QString program;
    bool installed;
  } const cases[] = {{bin, true}, {build, false}, {installedElsewhere, true}};
  for (const auto& c : cases) {
    QCOMPARE(IsInstalledProgramFolder(c.program), c.installed);
    const WindowFolders folders = ChooseWindowFolders(c.program);
    // A program that is not installed keeps settings and work files beside itself, so both paths
    // are its own folder with a slash at the end.
    const WindowFolders beside{(c.program + "/").toStdString(),
                               (c.program + "/").toStdString()};
    QCOMPARE(folders.Settings, (c.installed ? xdg : beside).Settings);
    QCOMPARE(folders.Work, (c.installed ? xdg : beside).Work);
  }

  // The window of a program in bin/ writes nothing beside it.
  WindowHarness harness;
  harness.Folders = ChooseWindowFolders(bin);
  harness.Open();
  WriteSmallSong(root + "/song.xrns");
  harness.ChooseSong(root + "/song.xrns");
  harness.Click("Button1");
  harness.Window().close();
  // Hidden files count as well, so not even a settings or temporary file with a leading dot may
  // turn up beside the program. The two files are then looked for in the XDG folders instead.
  QVERIFY(QDir(bin).isEmpty(QDir::AllEntries | QDir::Hidden |
                            QDir::NoDotAndDotDot));
  QVERIFY(QFile::exists(root + "/config/morvel/MORVEL.ini"));
  QVERIFY(QFile::exists(root + "/data/morvel/morvel_converted_song.ly"));
  qputenv("XDG_CONFIG_HOME", savedConfig);
  qputenv("XDG_DATA_HOME", savedData);
}

void MainWindowTest::unpackedEntriesAreGoneAfterTheRun() {
  WindowHarness harness;
  harness.Open();
  const QString song = harness.Directory() + "songs/song.xrns";
  MakeFolder(harness.Directory() + "songs");
  test::FixtureTrack track;
  track.Rows.push_back({0, {"C-4"}});
  // Beside the song there is a sample of 4 << 20 bytes, 4 MiB, as real songs carry them. Neither
  // it nor the unpacked Song.xml may be left in the work folder.
  test::WriteZip(
      song.toStdString(),
      {{"Song.xml", test::MakeSongDocument({{16, {track}}}, {0})},
       {"SampleData/Instrument00/big.flac", std::string(4 << 20, 's'), false}});
  harness.ChooseSong(song);
  harness.Click("Button1");
  QCOMPARE(harness.Results.size(), 1);
  // Only the score (and the settings file, written at closing) stay.
  QCOMPARE(
      QDir(harness.Directory())
          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
      QStringList({"morvel_converted_song.ly", "songs"}));
}

void MainWindowTest::songSavedAgainIsConvertedAnew() {
  WindowHarness harness;
  harness.BesideSong = true;
  harness.FollowSong = true;
  harness.Open();
  QVERIFY(
      harness.Window().findChild<QAction*>("FollowSongAction")->isChecked());
  const QString song = harness.Directory() + "song.xrns";
  const QString score = harness.Directory() + "song.ly";
  WriteSmallSong(song);
  harness.ChooseSong(song);
  // The first run is started by hand. The later ones have to come from the saves alone, so the
  // number of results tells how many there were.
  harness.Click("Button1");
  QCOMPARE(harness.Results.size(), 1);
  const QByteArray first = ReadFile(score);

  const auto writeTwoNotes = [](const QString& path) {
    test::FixtureTrack track;
    track.Rows = {{0, {"C-4"}}, {8, {"G-4"}}};
    test::WriteSong(path.toStdString(),
                    test::MakeSongDocument({{16, {track}}}, {0}));
  };
  SaveByReplacing(song, writeTwoNotes);
  // The notice of a changed file arrives through the event loop, so the test waits for the next
  // result, for ten seconds at most.
  QTRY_COMPARE_WITH_TIMEOUT(harness.Results.size(), 2, 10000);
  QVERIFY(ReadFile(score) != first);
  const QByteArray followed = ReadFile(score);

  // Saved once more, after the replaced file's watch was renewed.
  SaveByReplacing(song, WriteSmallSong);
  QTRY_COMPARE_WITH_TIMEOUT(harness.Results.size(), 3, 10000);
  QVERIFY(ReadFile(score) != followed);

  // Unticked, a save is left alone.
  harness.Window().findChild<QAction*>("FollowSongAction")->trigger();
  SaveByReplacing(song, writeTwoNotes);
  // Nothing can be waited for when nothing should happen, so a second is given in which an
  // unwanted run would show up in the count.
  QTest::qWait(1000);
  QCOMPARE(harness.Results.size(), 3);
}

}  // namespace morvel

// Supplies main(), which creates the application the widgets need and runs the slots of the test
// class. The generated moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(morvel::MainWindowTest)
#include "main_window_test.moc"
