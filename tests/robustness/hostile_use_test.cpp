// morvel-convert as a hostile or unlucky user meets it: song names that look
// like options or are no text, LilyPond and MuseScore that hang, flood,
// crash or write nothing, a SIGTERM while they run, and song texts that
// would steer the terminal. Each runs the real program on a real archive.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/lilypond.h"
#include "support/song_builder.h"

namespace fs = std::filesystem;

namespace morvel::test {
namespace {

std::string OneVoiceSong(const std::string& songName = "Untitled",
                         const std::string& trackName = "Track 01",
                         const std::string& tempo = "125") {
  SongHead head;
  head.Name = songName;
  head.Tracks = {trackName};
  std::string document = SongWithHead(head, {{{{0, {"C-4"}}, {4, {"E-4"}}}}});
  const size_t at = document.find("<BeatsPerMin>");
  document.replace(at, document.find("</BeatsPerMin>") - at,
                   "<BeatsPerMin>" + tempo);
  return document;
}

// Runs the program in `folder` with `arguments` (already quoted), with
// `path` before the system's PATH; standard error follows standard output.
CommandResult RunIn(const fs::path& folder, const std::string& arguments,
                    const std::string& path = "") {
  std::string command = "cd " + ShellQuote(folder.string()) + " && ";
  if (!path.empty()) command += "PATH=" + ShellQuote(path) + ":\"$PATH\" ";
  command += ShellQuote(MORVEL_CONVERT_PATH) + " " + arguments + " 2>&1";
  return RunCommand(command);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A song's name reaches LilyPond as a name, never as an option or code.
TEST(HostileUse, SongNamesThatLookLikeOptionsOrAreNoText) {
  if (!LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  const std::string names[] = {
      "-e(system \"touch PWNED\")",
      "--output=elsewhere",
      "-dbackend=svg",
      "with space",
      "new\nline",
      "not utf-8 \xFF\xFE",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempDir dir;
    WriteSong(dir.Path() / (name + ".xrns"), OneVoiceSong());
    const CommandResult result =
        RunIn(dir.Path(), "--render --verify -- " + ShellQuote(name + ".xrns"));
    EXPECT_EQ(0, result.ExitCode) << result.Output;
    std::vector<std::string> expected = {name + ".ly", name + ".midi",
                                         name + ".pdf", name + ".xrns"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Names(dir.Path())) << result.Output;
    // Bytes that steer a terminal or are no text are shown escaped.
    EXPECT_EQ(std::string::npos, result.Output.find('\xFF'));
    EXPECT_EQ(std::string::npos, result.Output.find("new\nline"));
  }
}

// The window's preview engraves the same way; its own test is beside it.

// A stand-in LilyPond or MuseScore that misbehaves as `script` says, put
// first on PATH under the real program's name.
fs::path FakeProgram(const fs::path& folder, const std::string& name,
                     const std::string& script) {
  fs::create_directories(folder);
  const fs::path program = folder / name;
  WriteFile(program, "#!/bin/sh\n" + script + "\n");
  ::chmod(program.c_str(), 0755);
  return program;
}

TEST(HostileUse, ProgramsThatHangFloodCrashOrWriteNothing) {
  struct Case {
    const char* name;
    const char* script;
    const char* options;
    const char* expected;  // in the report
  };
  const Case cases[] = {
      {"hangs", "sleep 600", "--render --timeout 1",
       "lilypond was stopped after 1 s, its time limit"},
      {"floods its error output",
       "yes 'flood of errors' | head -c 300000000 >&2; exit 1", "--render",
       "flood of errors"},
      {"crashes", "kill -FPE $$", "--render",
       "lilypond was killed by signal 8 (Floating point exception)"},
      {"exits 0 without a PDF", "exit 0", "--render",
       "LilyPond ended without writing a PDF"},
      {"verify: exits 0 without MIDI", "exit 0", "--verify",
       "LilyPond ended without writing a MIDI file"},
      {"steers the terminal", "printf 'x\\033[2J\\n' >&2; exit 1", "--render",
       "x\\x1B[2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeProgram(dir.Path() / "bin", "lilypond", c.script);
    WriteSong(dir.Path() / "song.xrns", OneVoiceSong());
    const auto started = std::chrono::steady_clock::now();
    const CommandResult result =
        RunIn(dir.Path(), std::string(c.options) + " --json song.xrns",
              (dir.Path() / "bin").string());
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::minutes(2));
    EXPECT_EQ(1, result.ExitCode) << result.Output.substr(0, 2000);
    EXPECT_NE(std::string::npos, result.Output.find("\"ok\": false"))
        << result.Output.substr(0, 2000);
    EXPECT_NE(std::string::npos, result.Output.find(c.expected))
        << result.Output.substr(0, 2000);
    EXPECT_EQ(std::string::npos, result.Output.find('\033'));
    // Only the end of a flood (256 KB of 300 MB) is kept and reported, in
    // JSON's longer form.
    EXPECT_LT(result.Output.size(), 2u << 20);
    EXPECT_EQ((std::vector<std::string>{"bin", "song.ly", "song.xrns"}),
              Names(dir.Path()));
  }
}

TEST(HostileUse, MuseScoreThatHangsOrWritesNothing) {
  const std::pair<const char*, const char*> cases[] = {
      {"sleep 600", "was stopped after 1 s"},
      {"exit 0", "ended without writing a MIDI file"},
  };
  for (const auto& [script, expected] : cases) {
    SCOPED_TRACE(script);
    TempDir dir;
    FakeProgram(dir.Path() / "bin", "mscore3", script);
    WriteSong(dir.Path() / "song.xrns", OneVoiceSong());
    const CommandResult result =
        RunIn(dir.Path(), "--verify --timeout 1 -o song.musicxml song.xrns",
              (dir.Path() / "bin").string());
    EXPECT_EQ(1, result.ExitCode) << result.Output;
    EXPECT_NE(std::string::npos, result.Output.find(expected)) << result.Output;
  }
}

// Whether process `pid` has ended: none has its id, or it is a zombie that
// nobody reaps (an orphan's parent in a container may not).
bool Ended(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const size_t name = stat.rfind(')');
  return name == std::string::npos || stat.compare(name, 3, ") Z") == 0;
}

// Polls until `ready` holds or a minute passes.
bool WaitUntil(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// What a run of ours, or LilyPond for it, leaves in `folder` and below it,
// one name a line.
std::string RunLeftovers(const fs::path& folder) {
  std::string found;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (name.rfind(".morvel-", 0) == 0 || name.rfind("morvel-", 0) == 0 ||
        name.rfind("lilypond-tmp-", 0) == 0)
      found += item.path().lexically_relative(folder).string() + "\n";
  }
  return found;
}

// Our end is LilyPond's end, however we end: neither it nor what it started
// writes after we are gone. A SIGTERM takes our temporary files and scratch
// directories with us; after a SIGKILL the next run removes them.
TEST(HostileUse, OurEndEndsTheProgramsWeStarted) {
  struct Case {
    int signal;
    const char* options;
  };
  const Case cases[] = {{SIGTERM, "--render"},
                        {SIGTERM, "--verify"},
                        {SIGKILL, "--render"},
                        {SIGKILL, "--verify"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + " " + c.options);
    TempDir dir;
    const fs::path late = dir.Path() / "written-after-our-end";
    const fs::path started = dir.Path() / "lilypond-runs";
    // LilyPond writes under the base name it is given and a scratch file
    // beside it, and starts a program of its own, as it starts Ghostscript.
    FakeProgram(dir.Path() / "bin", "lilypond",
                "echo $$ >'" + dir.Path().string() +
                    "/lilypond.pid'\n"
                    "(sleep 5; touch '" +
                    late.string() + "-by-its-child') &\necho $! >'" +
                    dir.Path().string() +
                    "/child.pid'\n"
                    "while [ \"$1\" != -o ]; do shift; done\n"
                    "echo partial >\"$2.pdf\"; echo partial >\"$2.midi\"\n"
                    "touch \"$(dirname \"$2\")/lilypond-tmp-1234567.pdf\"\n"
                    "touch '" +
                    started.string() + "'; sleep 5; touch '" + late.string() +
                    "'");
    FakeProgram(dir.Path() / "failing", "lilypond", "exit 1");
    const fs::path tmp = dir.Path() / "tmp";
    fs::create_directory(tmp);
    WriteSong(dir.Path() / "song.xrns", OneVoiceSong());
    const auto command = [&](const char* bin) {
      return "cd " + ShellQuote(dir.Path().string()) +
             " && TMPDIR=" + ShellQuote(tmp.string()) +
             " PATH=" + ShellQuote((dir.Path() / bin).string()) +
             ":\"$PATH\" exec " + ShellQuote(MORVEL_CONVERT_PATH) + " " +
             c.options + " song.xrns >/dev/null 2>&1";
    };
    const std::string run = command("bin");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", run.c_str(), nullptr);
      ::_exit(127);
    }
    const bool reached = WaitUntil([&] { return fs::exists(started); });
    ::kill(pid, c.signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(reached) << "LilyPond never ran";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal);
    for (const char* name : {"lilypond.pid", "child.pid"}) {
      const pid_t program = std::stoi(ReadFile(dir.Path() / name));
      EXPECT_TRUE(WaitUntil([&] { return Ended(program); }))
          << name << " outlived us";
    }
    EXPECT_FALSE(fs::exists(late)) << "LilyPond outlived us";
    EXPECT_FALSE(fs::exists(late.string() + "-by-its-child"))
        << "LilyPond's child outlived us";
    if (c.signal == SIGTERM) {
      EXPECT_EQ("", RunLeftovers(dir.Path())) << "outlived us";
    }
    // The next run removes what a killed one could not; it makes a
    // scratch directory for --verify, and writes a score into the folder.
    RunCommand(command("failing"));
    EXPECT_EQ("", RunLeftovers(dir.Path())) << "left behind by the next run";
  }
}

// The sanitizers' own checks need descriptors: UBSan's type check reads
// memory through a pipe, and without one takes every object for a bad one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A run that has used up the files it may open leaves none of its
// temporaries: cleaning up takes no new descriptor. Where the shortage
// strikes differs with the limit.
TEST(HostileUse, RunningOutOfFileDescriptorsLeavesNoTemporaries) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers fail without descriptors";
  TempDir dir;
  // LilyPond writes at once what it had to, so that many songs engrave.
  FakeProgram(dir.Path() / "bin", "lilypond",
              "while [ \"$1\" != -o ]; do shift; done\n"
              "echo '%PDF' >\"$2.pdf\"; echo MThd >\"$2.midi\"");
  const fs::path tmp = dir.Path() / "tmp";
  fs::create_directory(tmp);
  const fs::path songs = dir.Path() / "songs";
  fs::create_directory(songs);
  for (int i = 0; i < 40; ++i)
    WriteSong(songs / (std::to_string(i) + ".xrns"), OneVoiceSong());
  int shortages = 0;
  for (const int limit : {16, 20, 24, 28, 32}) {
    SCOPED_TRACE(std::to_string(limit) + " open files at most");
    const CommandResult result =
        RunCommand("cd " + ShellQuote(songs.string()) +
                   " && TMPDIR=" + ShellQuote(tmp.string()) +
                   " PATH=" + ShellQuote((dir.Path() / "bin").string()) +
                   ":\"$PATH\" prlimit " + "--nofile=" + std::to_string(limit) +
                   " " + ShellQuote(MORVEL_CONVERT_PATH) +
                   " --jobs 256 --render --verify *.xrns 2>&1");
    // How far a run gets before the shortage depends on the machine's load.
    shortages += result.Output.find("Too many open files") != std::string::npos;
    EXPECT_EQ("", RunLeftovers(dir.Path()));
  }
  EXPECT_GT(shortages, 0) << "no shortage at all";
}

// Song texts that are no text or would steer the terminal: the readable
// score engraves, and the report shows them escaped.
TEST(HostileUse, SongTextsThatAreNoTextOrSteerTheTerminal) {
  if (!LilyPondAvailable()) GTEST_SKIP() << "LilyPond is not installed";
  struct Case {
    const char* name;
    std::string songName, trackName, tempo;
    const char* reported;  // in the report; nullptr: nothing to look for
  };
  const Case cases[] = {
      {"NUL in the song name", "Nul &#0; here", "Bass", "125", nullptr},
      {"lone surrogate", "Half &#xD800; pair", "Bass", "125", nullptr},
      {"not UTF-8", "Caf\xE9", "Bass", "125", nullptr},
      {"forged report line", "Song", "x&#10;morvel-convert: fake error&#27;[2J",
       "125", "x\\nmorvel-convert: fake error\\x1B[2J"},
      {"tempo nan", "Song", "Bass", "nan", "the song's tempo nan"},
      {"tempo 0.4", "Song", "Bass", "0.4", "the song's tempo 0.4"},
      {"tempo beyond 32 bits", "Song", "Bass", "2147483649",
       "the song's tempo 2147483649"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteSong(dir.Path() / "song.xrns",
              OneVoiceSong(c.songName, c.trackName, c.tempo));
    const CommandResult result =
        RunIn(dir.Path(), "--readable --render --verify song.xrns");
    EXPECT_EQ(0, result.ExitCode) << result.Output;
    EXPECT_TRUE(fs::exists(dir.Path() / "song.pdf")) << result.Output;
    EXPECT_EQ(std::string::npos, result.Output.find('\033'));
    EXPECT_EQ(std::string::npos, result.Output.find("\nmorvel-convert: fake"));
    if (c.reported) {
      EXPECT_NE(std::string::npos, result.Output.find(c.reported))
          << result.Output;
    }
    const std::string score = ReadFile(dir.Path() / "song.ly");
    EXPECT_EQ(std::string::npos, score.find("\\tempo 4 = 0"));
    EXPECT_EQ(std::string::npos, score.find("\\tempo 4 = -"));
  }
}

}  // namespace
}  // namespace morvel::test
