// The settings file: reading rules, rewriting that keeps what a user added,
// and file errors that leave the old file alone.
#include "ui/settings_file.h"

#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <stdexcept>

namespace morvel {
namespace {

// The marker keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray ReadAll(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

// The file is closed on return, so the code under test finds the bytes on disk.
bool WriteAll(const QString& fileName, const QByteArray& bytes) {
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes every write past `bytes` in a file fail with EFBIG, for root too.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, so an object of this class should live only around the
  // write under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default this signal ends the process; ignored, it lets the write return its error
    // instead.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
    // Copying the saved limits leaves the hard limit as it is. Only the soft one is lowered, which
    // a process without privileges may raise again.
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so the default action is never in force while the
    // low limit is.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  // A copy would put the saved limit and handler back a second time, perhaps while the original
  // still needs its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

}  // namespace

// Qt Test runs each private slot, once per row when a slot of the same name ending in _data
// supplies a table. The first two tests work on text in memory; the others use a temporary
// directory of their own, so they do not depend on their order.
class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void readsTheSongPath_data();
  void readsTheSongPath();
  void writesTheSongPathKeepingTheRest_data();
  void writesTheSongPathKeepingTheRest();
  void loadSetsOnlyTheSongPath_data();
  void loadSetsOnlyTheSongPath();
  void savedPathIsLoadedAgain();
  void failedSaveKeepsTheOldFile_data();
  void failedSaveKeepsTheOldFile();
  void unreadableFileIsReportedWithItsName();
};

void SettingsFileTest::readsTheSongPath_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("path");

  QTest::newRow("as written") << QByteArray("[INIFile]\nRNSFile=/s/a.xrns\n")
                              << QByteArray("/s/a.xrns");
  QTest::newRow("lower-case names")
      << QByteArray("[inifile]\nrnsfile=/s/a.xrns\n")
      << QByteArray("/s/a.xrns");
  QTest::newRow("double quotes")
      << QByteArray("[INIFile]\nRNSFile=\"/s/a b.xrns\"\n")
      << QByteArray("/s/a b.xrns");
  QTest::newRow("single quotes")
      << QByteArray("[INIFile]\nRNSFile='/s/a.xrns'\n")
      << QByteArray("/s/a.xrns");
  // Quotes of two kinds are part of the value and stay.
  QTest::newRow("quotes that do not pair")
      << QByteArray("[INIFile]\nRNSFile=\"/s/a.xrns'\n")
      << QByteArray("\"/s/a.xrns'");
  QTest::newRow("a lone quote")
      << QByteArray("[INIFile]\nRNSFile=\"\n") << QByteArray("\"");
  QTest::newRow("blanks around the equals sign")
      << QByteArray("[INIFile]\n  RNSFile = /s/a.xrns \n")
      << QByteArray("/s/a.xrns");
  // Mixes both line ends: the CR after x=1 stands alone and must end its line, or the section
  // header behind it would be lost.
  QTest::newRow("CR LF and CR line ends")
      << QByteArray("[Other]\r\nx=1\r[INIFile]\r\nRNSFile=/s/a.xrns\r\n")
      << QByteArray("/s/a.xrns");
  QTest::newRow("UTF-8 path")
      << QByteArray("[INIFile]\nRNSFile=/s/\xc3\x96l.xrns\n")
      << QByteArray("/s/\xc3\x96l.xrns");
  // The wanted section exists but is empty, so a search across sections would wrongly find the
  // path.
  QTest::newRow("key in another section")
      << QByteArray("[Other]\nRNSFile=/s/a.xrns\n[INIFile]\n") << QByteArray();
  // ParseIni puts the key into an entry without a header, which no section name matches.
  QTest::newRow("key before any section")
      << QByteArray("RNSFile=/s/a.xrns\n[INIFile]\n") << QByteArray();
  QTest::newRow("section without the key")
      << QByteArray("[INIFile]\nOther=/s/a.xrns\n") << QByteArray();
  // An empty value reads the same as an absent key.
  QTest::newRow("empty value")
      << QByteArray("[INIFile]\nRNSFile=\n") << QByteArray();
  QTest::newRow("first of two keys")
      << QByteArray("[INIFile]\nRNSFile=/one\nRNSFile=/two\n")
      << QByteArray("/one");
  QTest::newRow("empty text") << QByteArray() << QByteArray();
}

void SettingsFileTest::readsTheSongPath() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, path);
  // Goes through the parser and the lookup alone, without any file.
  const IniDocument document = ParseIni(text.toStdString());
  QCOMPARE(QByteArray::fromStdString(
               ReadIniValue(document, kSettingsSection, kSongPathKey)),
           path);
}

void SettingsFileTest::writesTheSongPathKeepingTheRest_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<QByteArray>("after");

  // Empty text gives the same empty document as an absent file, so the section and the key are
  // both created.
  QTest::newRow("no file yet") << QByteArray() << QByteArray("/s/a.xrns")
                               << QByteArray("[INIFile]\nRNSFile=/s/a.xrns\n");
  // An empty path is still written as a key with nothing after the equals sign.
  QTest::newRow("no song chosen")
      << QByteArray() << QByteArray() << QByteArray("[INIFile]\nRNSFile=\n");
  // The rewrite also evens out the layout: two blank lines before [INIFile] become one, [B] gains
  // one, and the last line gets its line end. Foo and Z keep their places around the key.
  QTest::newRow("replaced in place, other sections kept")
      << QByteArray(
             "[A]\nx=1\n\n\n[INIFile]\nFoo=bar\nRNSFile=/old\nZ=9\n[B]\ny=2")
      << QByteArray("/s/a.xrns")
      << QByteArray(
             "[A]\nx=1\n\n[INIFile]\nFoo=bar\nRNSFile=/s/"
             "a.xrns\nZ=9\n\n[B]\ny=2\n");
  QTest::newRow("section appended after the last")
      << QByteArray("[Other]\na=1\nb=2\n") << QByteArray("/s/a.xrns")
      << QByteArray("[Other]\na=1\nb=2\n\n[INIFile]\nRNSFile=/s/a.xrns\n");
  // The new key has to land at the end of its own section, not at the end of the file.
  QTest::newRow("key appended after the section's last")
      << QByteArray("[INIFile]\nFoo=1\n[Other]\n") << QByteArray("/s/a.xrns")
      << QByteArray("[INIFile]\nFoo=1\nRNSFile=/s/a.xrns\n\n[Other]\n");
  // Header and key keep the user's letters, while the quotes around the old value go.
  QTest::newRow("lower-case names keep their spelling")
      << QByteArray("[inifile]\nrnsfile=\"/old\"\n") << QByteArray("/s/a.xrns")
      << QByteArray("[inifile]\nrnsfile=/s/a.xrns\n");
  // The top line forms an entry without a header, hence the blank line after it. The comment has
  // no equals sign, so it cannot be taken for a key.
  QTest::newRow("lines before any section and comments kept")
      << QByteArray("top=1\n[INIFile]\n; chosen last\nRNSFile=/old\n")
      << QByteArray("/s/a b.xrns")
      << QByteArray("top=1\n\n[INIFile]\n; chosen last\nRNSFile=/s/a b.xrns\n");
  QTest::newRow("CR LF file rewritten with LF")
      << QByteArray("[INIFile]\r\nRNSFile=/old\r\n") << QByteArray("/s/a.xrns")
      << QByteArray("[INIFile]\nRNSFile=/s/a.xrns\n");
}

void SettingsFileTest::writesTheSongPathKeepingTheRest() {
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, path);
  QFETCH(QByteArray, after);
  IniDocument document = ParseIni(before.toStdString());
  WriteIniValue(document, kSettingsSection, kSongPathKey, path.toStdString());
  QCOMPARE(QByteArray::fromStdString(FormatIni(document)), after);
}

void SettingsFileTest::loadSetsOnlyTheSongPath_data() {
  QTest::addColumn<bool>("fileExists");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("path");

  QTest::newRow("no file") << false << QByteArray() << QByteArray();
  QTest::newRow("empty file") << true << QByteArray() << QByteArray();
  QTest::newRow("file naming a song")
      << true << QByteArray("[INIFile]\nRNSFile=/songs/a.xrns\n")
      << QByteArray("/songs/a.xrns");
}

void SettingsFileTest::loadSetsOnlyTheSongPath() {
  QFETCH(bool, fileExists);
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, path);
  QTemporaryDir directory;
  const QString fileName = directory.filePath("MORVEL.ini");
  if (fileExists) QVERIFY(WriteAll(fileName, text));
  ConversionSettings settings;
  settings.ApplicationDirectory = directory.path().toStdString() + "/";
  // An old path shows whether loading really clears it when the file or the key is absent.
  settings.SongFilePath = "left over";
  // A value in a field that loading has no business with; it must come through unchanged.
  settings.TimeSignatureNumerator = 7;
  ConversionSettings expected = settings;
  expected.SongFilePath = path.toStdString();

  LoadSettings(settings);
  // Compares the whole structure, so a change to any field its comparison covers fails the test,
  // not just a wrong path.
  QVERIFY2(settings == expected, settings.SongFilePath.c_str());
  // Loading must not create the file.
  QCOMPARE(QFile::exists(fileName), fileExists);
}

void SettingsFileTest::savedPathIsLoadedAgain() {
  QTemporaryDir directory;
  const QString fileName = directory.filePath("MORVEL.ini");
  QVERIFY(WriteAll(fileName, "[Other]\nkey=value\n"));
  ConversionSettings settings;
  settings.ApplicationDirectory = directory.path().toStdString() + "/";
  settings.SongFilePath = "/songs/My Song.xrns";
  SaveSettings(settings);
  // Compares exact bytes: the user's section stays in front and the new one follows after a blank
  // line.
  QCOMPARE(ReadAll(fileName), QByteArray("[Other]\nkey=value\n\n[INIFile]\n"
                                         "RNSFile=/songs/My Song.xrns\n"));

  ConversionSettings loaded = settings;
  // Emptied first, so the two can only be equal again if the path really came from the file.
  loaded.SongFilePath.clear();
  LoadSettings(loaded);
  QVERIFY(loaded == settings);
  // The atomic write must leave no temporary file beside the settings.
  QCOMPARE(QDir(directory.path()).entryList(QDir::Files),
           QStringList{"MORVEL.ini"});
}

void SettingsFileTest::failedSaveKeepsTheOldFile_data() {
  QTest::addColumn<QByteArray>("path");
  QTest::addColumn<bool>("limitFileSize");
  QTest::addColumn<QByteArray>("errorType");
  QTest::addColumn<QByteArray>("phrase");

  // Written raw, the second line would become a section of its own.
  QTest::newRow("path with a line break")
      << QByteArray("/songs/b\n[Injected]\nkey=1.xrns") << false
      << QByteArray("invalid_argument") << QByteArray("line break");
  // The limit is the old file's 26 bytes, while the new text needs 67, so the write runs into it
  // part way through.
  QTest::newRow("write fails part way")
      << QByteArray("/a/much/longer/path/than/the/old/file/holds.xrns") << true
      << QByteArray("runtime_error") << QByteArray("Cannot write");
}

void SettingsFileTest::failedSaveKeepsTheOldFile() {
  QFETCH(QByteArray, path);
  QFETCH(bool, limitFileSize);
  QFETCH(QByteArray, errorType);
  QFETCH(QByteArray, phrase);
  QTemporaryDir directory;
  const QString fileName = directory.filePath("MORVEL.ini");
  const QByteArray old = "[INIFile]\nRNSFile=/a.xrns\n";
  QVERIFY(WriteAll(fileName, old));
  ConversionSettings settings;
  settings.ApplicationDirectory = directory.path().toStdString() + "/";
  settings.SongFilePath = path.toStdString();

  // Stays in place when nothing is thrown, so the comparison below fails with a clear word.
  QByteArray thrown = "nothing";
  std::string message;
  try {
    // Declared inside the try block, so unwinding lifts the limit before a handler runs, and the
    // checks and the test's own output are not held to it.
    std::optional<FileSizeLimit> limit;
    if (limitFileSize) limit.emplace(static_cast<rlim_t>(old.size()));
    SaveSettings(settings);
  } catch (const std::invalid_argument& error) {
    thrown = "invalid_argument";
    message = error.what();
  } catch (const std::runtime_error& error) {
    thrown = "runtime_error";
    message = error.what();
  }
  QCOMPARE(thrown, errorType);
  QVERIFY2(message.find(phrase.toStdString()) != std::string::npos,
           message.c_str());
  QCOMPARE(ReadAll(fileName), old);
  // Hidden files are listed too, as a temporary file left behind might have a name that starts
  // with a dot.
  QCOMPARE(QDir(directory.path()).entryList(QDir::Files | QDir::Hidden),
           QStringList{"MORVEL.ini"});
}

void SettingsFileTest::unreadableFileIsReportedWithItsName() {
  QTemporaryDir directory;
  // A directory in the file's place cannot be read, even by root.
  QVERIFY(QDir(directory.path()).mkdir("MORVEL.ini"));
  ConversionSettings settings;
  settings.ApplicationDirectory = directory.path().toStdString() + "/";
  const std::string fileName = settings.ApplicationDirectory + "MORVEL.ini";
  // Saving reads the old file first, so it must fail in the same way as loading and name the same
  // path.
  for (const bool saving : {false, true}) {
    try {
      saving ? SaveSettings(settings) : LoadSettings(settings);
      QFAIL(saving ? "SaveSettings did not throw"
                   : "LoadSettings did not throw");
    } catch (const std::runtime_error& error) {
      QVERIFY2(std::string(error.what()).find(fileName) != std::string::npos,
               error.what());
    }
  }
}

}  // namespace morvel

// Starts the tests without a GUI application, so they need no display. The generated file included
// after it is needed because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(morvel::SettingsFileTest)
#include "settings_file_test.moc"
