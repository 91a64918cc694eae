// The preview's engraver against scores with hostile names and a LilyPond
// that hangs: the names reach LilyPond as names, never as options, and a
// hang ends at the time limit with nothing left behind. morvel-convert's
// hostile-use test runs more names through the same engraving place.
#include "ui/score_engraver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "core/engraving.h"

namespace morvel {
namespace {

// Two minutes. The wait in EngraveAndWait gives up then, so an Ended that is not emitted fails the
// test instead of hanging it.
constexpr int kEngravingTimeoutMs = 120000;

// A failed QVERIFY returns from this helper alone; the calling test goes on, marked as failed. The
// file is closed, and so flushed, on return, before LilyPond reads it.
void WriteText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Connects before Start because Ended can come from within Start when LilyPond is missing. A wait
// that runs out gives a default result: Failed, but without a FirstError.
EngravingResult EngraveAndWait(ScoreEngraver& engraver, const QString& score) {
  std::optional<EngravingResult> ended;
  const QMetaObject::Connection connection = QObject::connect(
      &engraver, &ScoreEngraver::Ended,
      [&ended](const EngravingResult& result) { ended = result; });
  engraver.Start(score);
  QElapsedTimer waited;
  waited.start();
  // The engraver hears of its process through the event loop, so a plain sleep here would hold
  // back the very signal waited for.
  while (!ended && waited.elapsed() < kEngravingTimeoutMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // The lambda writes to the local `ended`, so it must be gone before this function returns; the
  // engraver lives on in the caller.
  QObject::disconnect(connection);
  return ended.value_or(EngravingResult{});
}

// PATH with `folder` first for one scope.
class PathFirst {
 public:
  // Has to be alive before Start runs, so that a `lilypond` in `folder` is found ahead of an
  // installed one.
  explicit PathFirst(const QString& folder) : saved_(qgetenv("PATH")) {
    qputenv("PATH", QFile::encodeName(folder) + ":" + saved_);
  }
  ~PathFirst() { qputenv("PATH", saved_); }
  PathFirst(const PathFirst&) = delete;
  PathFirst& operator=(const PathFirst&) = delete;

 private:
  QByteArray saved_;
};

}  // namespace

class ScoreEngraverTest : public QObject {
  Q_OBJECT

 private slots:
  void hostileNamesAreEngravedAsNames_data();
  void hostileNamesAreEngravedAsNames();
  void aHangingLilyPondStopsAtTheTimeLimit();
};

// Names are bytes, not QString, since 0xFF occurs in no valid UTF-8 text.
void ScoreEngraverTest::hostileNamesAreEngravedAsNames_data() {
  QTest::addColumn<QByteArray>("name");
  QTest::newRow("option-like") << QByteArray("-e(system \"touch PWNED\")");
  QTest::newRow("newline") << QByteArray("new\nline");
  QTest::newRow("not UTF-8") << QByteArray("not utf-8 \xFF");
}

void ScoreEngraverTest::hostileNamesAreEngravedAsNames() {
  if (!FindProgramOnPath("lilypond")) QSKIP("LilyPond is not installed");
  QFETCH(QByteArray, name);
  QTemporaryDir directory;
  const QString base = directory.filePath(QFile::decodeName(name));
  WriteText(
      base + ".ly",
      "\\version \"2.24.0\"\n\\score { { c'4 } \\layout {} \\midi {} }\n");
  ScoreEngraver engraver;
  const EngravingResult result = EngraveAndWait(engraver, base + ".ly");
  QVERIFY2(result.Outcome == EngravingOutcome::Engraved,
           qPrintable(result.Log));
  QVERIFY(QFile::exists(base + ".pdf"));
  QVERIFY(QFile::exists(base + ".midi"));
  // The three are the .ly, .pdf and .midi files. Hidden entries and folders count too, so a
  // temporary left behind under its dotted prefix would make four.
  QCOMPARE(QDir(directory.path())
               .entryList(QDir::Files | QDir::Dirs | QDir::Hidden |
                          QDir::NoDotAndDotDot)
               .size(),
           3);
}

void ScoreEngraverTest::aHangingLilyPondStopsAtTheTimeLimit() {
  QTemporaryDir directory;
  const QString bin = directory.filePath("bin");
  QVERIFY(QDir().mkpath(bin));
  WriteText(bin + "/lilypond", "#!/bin/sh\nsleep 600\n");
  QFile::setPermissions(bin + "/lilypond",
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const PathFirst path(bin);
  const QString score = directory.filePath("song.ly");
  WriteText(score, "{ c'4 }\n");
  // The limit of 500 ms is what the message below reports as 1 s.
  ScoreEngraver engraver(nullptr, std::chrono::milliseconds(500));
  QElapsedTimer timer;
  timer.start();
  const EngravingResult result = EngraveAndWait(engraver, score);
  // 60 s lies far above the limit of half a second and far below the script's sleep of 600 s:
  // passing shows that the script was not waited out.
  QVERIFY(timer.elapsed() < 60000);
  QVERIFY(result.Outcome == EngravingOutcome::Failed);
  // Tells a reported time-out from a wait that gave up, whose default result is Failed as well.
  QVERIFY(result.FirstError);
  QVERIFY2(QString::fromStdString(result.FirstError->Message)
               .contains("was stopped after 1 s"),
           result.FirstError->Message.c_str());
  QCOMPARE(QDir(directory.path())
               .entryList({QStringLiteral(".morvel-*")},
                          QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot |
                              QDir::Hidden | QDir::System),
           QStringList());
}

}  // namespace morvel

QTEST_MAIN(morvel::ScoreEngraverTest)
#include "score_engraver_test.moc"
