// Saves pictures made by the program itself, for the README:
//   morvel-screenshot <file.png>             the window as it opens
//   morvel-screenshot --tracks <song.xrns> <file.png>
//                                            the window with the song chosen:
//                                            its track names in the list
//   morvel-screenshot --parts <song.xrns> <file.png>
//                                            the window with the readable
//                                            score ticked and the song
//                                            chosen: its parts table
//   morvel-screenshot --first-page <song.xrns> <file.png>
//                                            the score preview with the first
//                                            page while all pages engrave
//   morvel-screenshot --preview <song.xrns> <file.png>
//                                            the score preview after
//                                            converting the song
//   morvel-screenshot --result <song.xrns> <file.png>
//                                            the result box after
//                                            converting the song
//   morvel-screenshot --menu <FileMenu|OptionsMenu|HelpMenu> <file.png>
//                                            one of the window's menus, open
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <string>
#include <string_view>

#include "ui/main_window.h"
#include "ui/result_box.h"

namespace {

// QPdfView draws its pages on worker threads after the first paint asks for
// them; this is ample time for a page or two.
constexpr int kPageRenderingMs = 2000;

void RunEventsFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

bool Save(QWidget& widget, const char* fileName) {
  if (widget.grab().save(QString::fromLocal8Bit(fileName), "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", fileName);
  return false;
}

int SaveWindow(const std::string& directory, const char* fileName) {
  morvel::MainWindow window(directory, morvel::StandardDialogs());
  window.show();
  return Save(window, fileName) ? 0 : 1;
}

// Dialogs for a window driven by this tool: the song is chosen, messages
// go to standard error.
morvel::WindowDialogs ToolDialogs(const char* song) {
  morvel::WindowDialogs dialogs;
  dialogs.ShowMessage = [](QWidget*, const QString& text,
                           const QString& reason) {
    std::fprintf(stderr, "%s\n%s\n", qPrintable(text), qPrintable(reason));
  };
  dialogs.ChooseFile = [song](QWidget*, const QString&) {
    return QString::fromLocal8Bit(song);
  };
  dialogs.OpenUrl = [](const QUrl&) { return false; };
  return dialogs;
}

void ChooseSong(morvel::MainWindow& window) {
  // The score goes to the temporary folder, never beside the song shown.
  window.findChild<QAction*>(QStringLiteral("BesideSongAction"))
      ->setChecked(false);
  window.findChild<QPushButton*>(QStringLiteral("Button2"))->click();
}

int SaveTracks(const std::string& directory, const char* song,
               const char* fileName) {
  morvel::MainWindow window(directory, ToolDialogs(song));
  window.show();
  ChooseSong(window);
  return Save(window, fileName) ? 0 : 1;
}

// The parts table is read, never written: no part is edited.
int SaveParts(const std::string& directory, const char* song,
              const char* fileName) {
  morvel::MainWindow window(directory, ToolDialogs(song));
  window.show();
  window.findChild<QAction*>(QStringLiteral("ReadableScoreAction"))->trigger();
  ChooseSong(window);
  RunEventsFor(100);
  return Save(window, fileName) ? 0 : 1;
}

// Driven as a user drives it: choose the song, tick the item, Start.
morvel::ScorePreview* StartPreview(morvel::MainWindow& window) {
  ChooseSong(window);
  window.findChild<QAction*>(QStringLiteral("ShowScoreAction"))->trigger();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  morvel::ScorePreview* preview = window.Preview();
  if (preview == nullptr)
    std::fprintf(stderr, "the conversion wrote no score\n");
  return preview;
}

void WaitFor(morvel::ScorePreview* preview,
             void (morvel::ScorePreview::*signal)()) {
  if (!preview->IsEngraving()) return;
  QEventLoop loop;
  QObject::connect(preview, signal, &loop, &QEventLoop::quit);
  QObject::connect(preview, &morvel::ScorePreview::EngravingEnded, &loop,
                   &QEventLoop::quit);
  loop.exec();
}

int SaveFirstPage(const std::string& directory, const char* song,
                  const char* fileName) {
  morvel::MainWindow window(directory, ToolDialogs(song));
  window.show();
  morvel::ScorePreview* preview = StartPreview(window);
  if (preview == nullptr) return 1;
  WaitFor(preview, &morvel::ScorePreview::FirstPageShown);
  preview->grab();
  RunEventsFor(kPageRenderingMs);
  if (!preview->ShowsFirstPages()) {
    std::fprintf(stderr,
                 "all pages were there before the picture: choose a longer "
                 "song\n");
    return 1;
  }
  return Save(*preview, fileName) ? 0 : 1;
}

int SavePreview(const std::string& directory, const char* song,
                const char* fileName) {
  morvel::MainWindow window(directory, ToolDialogs(song));
  window.show();
  morvel::ScorePreview* preview = StartPreview(window);
  if (preview == nullptr) return 1;
  WaitFor(preview, &morvel::ScorePreview::EngravingEnded);
  if (preview->LastResult().Outcome != morvel::EngravingOutcome::Engraved) {
    const auto* label =
        preview->findChild<QLabel*>(QStringLiteral("EngravingLabel"));
    std::fprintf(stderr, "%s\n%s", qPrintable(label->text()),
                 qPrintable(preview->LastResult().Log));
    return 1;
  }
  preview->grab();
  RunEventsFor(kPageRenderingMs);
  return Save(*preview, fileName) ? 0 : 1;
}

// The result box as the window shows it, its folder the temporary one.
int SaveResult(const std::string& directory, const char* song,
               const char* fileName) {
  morvel::WindowDialogs dialogs = ToolDialogs(song);
  dialogs.ShowResult = morvel::StandardDialogs().ShowResult;
  morvel::MainWindow window(directory, std::move(dialogs));
  window.show();
  ChooseSong(window);
  window.findChild<QAction*>(QStringLiteral("MusicXmlAction"))->trigger();
  window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  auto* box = window.findChild<morvel::ResultBox*>();
  if (box == nullptr) {
    std::fprintf(stderr, "the conversion wrote no score\n");
    return 1;
  }
  RunEventsFor(100);
  return Save(*box, fileName) ? 0 : 1;
}

int SaveMenu(const std::string& directory, const char* name,
             const char* fileName) {
  morvel::MainWindow window(directory, ToolDialogs(""));
  window.show();
  auto* menu = window.findChild<QMenu*>(QString::fromLatin1(name));
  if (menu == nullptr) {
    std::fprintf(stderr, "the window has no menu %s\n", name);
    return 2;
  }
  menu->popup(window.mapToGlobal(QPoint(0, 0)));
  RunEventsFor(100);
  return Save(*menu, fileName) ? 0 : 1;
}

void PrintUsage(std::FILE* to, const char* program) {
  std::fprintf(to,
               "usage: %s <file.png>\n"
               "       %s --tracks <song.xrns> <file.png>\n"
               "       %s --parts <song.xrns> <file.png>\n"
               "       %s --first-page <song.xrns> <file.png>\n"
               "       %s --preview <song.xrns> <file.png>\n"
               "       %s --result <song.xrns> <file.png>\n"
               "       %s --menu <FileMenu|OptionsMenu|HelpMenu> <file.png>\n",
               program, program, program, program, program, program, program);
}

// Whether the command line is one of the usages: an option is never taken
// for a picture's file name.
bool IsUsage(int argc, char* argv[]) {
  if (argc == 2) return argv[1][0] != '-';
  if (argc != 4) return false;
  const std::string_view mode = argv[1];
  return (mode == "--tracks" || mode == "--parts" || mode == "--first-page" ||
          mode == "--preview" || mode == "--result" || mode == "--menu") &&
         argv[3][0] != '-';
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" ||
                    std::string_view(argv[1]) == "-h")) {
    PrintUsage(stdout, argv[0]);
    return 0;
  }
  if (!IsUsage(argc, argv)) {
    PrintUsage(stderr, argv[0]);
    return 2;
  }
  const std::string_view mode = argc == 4 ? argv[1] : "";
  // No display is needed; an explicit platform choice still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Numbers in the score never depend on the region, as in the program.
  std::setlocale(LC_NUMERIC, "C");

  // A fresh application directory: the picture shows the first start, and
  // no settings file, score or PDF is written beside this tool.
  QTemporaryDir directory;
  if (!directory.isValid()) {
    std::fprintf(stderr, "cannot create a temporary directory\n");
    return 1;
  }
  const std::string path =
      (directory.path() + QLatin1Char('/')).toUtf8().toStdString();
  if (mode == "--tracks") return SaveTracks(path, argv[2], argv[3]);
  if (mode == "--parts") return SaveParts(path, argv[2], argv[3]);
  if (mode == "--first-page") return SaveFirstPage(path, argv[2], argv[3]);
  if (mode == "--preview") return SavePreview(path, argv[2], argv[3]);
  if (mode == "--result") return SaveResult(path, argv[2], argv[3]);
  if (mode == "--menu") return SaveMenu(path, argv[2], argv[3]);
  return SaveWindow(path, argv[1]);
}
