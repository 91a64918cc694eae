// The window program's command line read as main() reads it.
#include "ui/window_arguments.h"

#include <QtTest>

namespace morvel {

// QtTest runs commandLinesAreRead once for each row that the slot with the same name and _data
// adds.
class WindowArgumentsTest : public QObject {
  Q_OBJECT

 private slots:
  void commandLinesAreRead_data();
  void commandLinesAreRead();
};

void WindowArgumentsTest::commandLinesAreRead_data() {
  // Names and types here must match the QFETCH lines in the test, and each row gives its values in
  // this order.
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("help");
  QTest::addColumn<bool>("version");
  QTest::addColumn<QString>("song");
  QTest::addColumn<QString>("error");

  // The rows leave out the program's name, which the test puts in front, so this one stands for a
  // bare "morvel".
  QTest::newRow("nothing") << QStringList() << false << false << QString()
                           << QString();
  QTest::newRow("absolute song") << QStringList{"/songs/My Song.xrns"} << false
                                 << false << "/songs/My Song.xrns" << QString();
  // Joined to the test's working folder this is /home/user/work/../songs/./tune.xrns, which
  // cleaning shortens to the path expected.
  QTest::newRow("relative song taken from the working folder")
      << QStringList{"../songs/./tune.xrns"} << false << false
      << "/home/user/songs/tune.xrns" << QString();
  QTest::newRow("--help") << QStringList{"--help"} << true << false << QString()
                          << QString();
  QTest::newRow("-h") << QStringList{"-h"} << true << false << QString()
                      << QString();
  QTest::newRow("--version")
      << QStringList{"--version"} << false << true << QString() << QString();
  QTest::newRow("a name after -- is a song")
      << QStringList{"--", "--version"} << false << false
      << "/home/user/work/--version" << QString();
  // The song is still reported beside the error.
  QTest::newRow("unknown option")
      << QStringList{"--bogus", "tune.xrns"} << false << false
      << "/home/user/work/tune.xrns"
      << "unknown option --bogus";
  QTest::newRow("first unknown option named")
      << QStringList{"-x", "--y"} << false << false << QString()
      << "unknown option -x";
  // With two songs neither is chosen, so the song stays empty.
  QTest::newRow("two songs")
      << QStringList{"a.xrns", "b.xrns"} << false << false << QString()
      << "one song at a time, not 2: a.xrns, b.xrns";
  // The option after the unknown one is still read, so both the flag and the error are set.
  QTest::newRow("help with an unknown option")
      << QStringList{"--bogus", "--help"} << true << false << QString()
      << "unknown option --bogus";
}

void WindowArgumentsTest::commandLinesAreRead() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, help);
  QFETCH(bool, version);
  QFETCH(QString, song);
  QFETCH(QString, error);
  // ReadWindowArguments skips the first entry as the program's name; without this the first real
  // argument would be lost.
  arguments.prepend(QStringLiteral("morvel"));
  const WindowArguments read =
      ReadWindowArguments(arguments, QStringLiteral("/home/user/work"));
  QCOMPARE(read.Help, help);
  QCOMPARE(read.Version, version);
  QCOMPARE(read.Song, song);
  QCOMPARE(read.Error, error);
}

}  // namespace morvel

// The reader needs no window, so the test runs without a GUI application and without a display.
QTEST_GUILESS_MAIN(morvel::WindowArgumentsTest)
#include "window_arguments_test.moc"
