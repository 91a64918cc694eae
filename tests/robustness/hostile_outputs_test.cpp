// morvel-convert's files as a hostile or unlucky user meets them: a part
// named as another song's score, targets that are links to a file, a FIFO
// or a device (the score's, its PDF's and its MIDI file's), a run that fails
// half way through its parts, a song that lost tracks since its last run, a
// name that fills a file name, and two runs into one folder. Each runs the
// real program on real archives, and real LilyPond where it engraves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "support/lilypond.h"
#include "support/song_builder.h"

namespace fs = std::filesystem;

namespace morvel::test {
namespace {

// A song of one track per name, each playing two notes.
std::string TracksSong(const std::vector<std::string>& names) {
  SongHead head;
  head.Tracks = names;
  std::vector<FixtureTrack> tracks(names.size());
  for (FixtureTrack& track : tracks) track.Rows = {{0, {"C-4"}}, {4, {"E-4"}}};
  return SongWithHead(head, tracks);
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(folder))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `command` in `folder`, "{program}" standing for morvel-convert;
// standard error follows standard output.
CommandResult RunIn(const fs::path& folder, std::string command) {
  const std::string mark = "{program}";
  for (size_t at = command.find(mark); at != std::string::npos;
       at = command.find(mark))
    command.replace(at, mark.size(), ShellQuote(MORVEL_CONVERT_PATH));
  return RunCommand("cd " + ShellQuote(folder.string()) + " && { " + command +
                    "; } 2>&1");
}

// Names whose scores fit a file name, but not their parts' full names.
const std::string kLongName(245, 'n');
const std::string kLongUtf8Name = [] {
  std::string name;
  for (int i = 0; i < 122; ++i) name += "\xC3\xA4";
  return name;
}();

struct Case {
  const char* Name;
  std::function<void(const fs::path&)> Prepare;
  std::string Command;
  int ExitCode;
  const char* Phrase;  ///< in the output; empty: anything
  std::function<void(const fs::path&)> Check;
  bool Engraves = false;  ///< runs LilyPond
};

std::vector<Case> Cases() {
  return {
      {"part_named_as_another_songs_score",
       [](const fs::path& dir) {
         WriteSong(dir / "a.xrns", TracksSong({"Bass"}));
         WriteSong(dir / "a-01-Bass.xrns", TracksSong({"Lead"}));
       },
       "{program} --readable --parts a.xrns a-01-Bass.xrns", 2,
       "a-01-Bass.ly of a-01-Bass.xrns would pass for a part of a.xrns",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"a-01-Bass.xrns", "a.xrns"}),
                   Names(dir));
       }},
      {"midi_over_the_song",
       [](const fs::path& dir) {
         WriteSong(dir / "x.midi", TracksSong({"Bass"}));
       },
       "{program} --render -o x.ly x.midi", 2,
       "x.midi of x.midi would replace the song x.midi",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"x.midi"}), Names(dir));
       }},
      {"link_to_a_regular_file",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
         fs::create_directory(dir / "elsewhere");
         WriteFile(dir / "elsewhere" / "real.ly", "% an earlier score\n");
         fs::create_symlink("elsewhere/real.ly", dir / "out.ly");
       },
       "{program} -o out.ly song.xrns", 0, "",
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "out.ly")) << "the link was replaced";
         EXPECT_NE(std::string::npos,
                   ReadFile(dir / "elsewhere" / "real.ly").find("\\score"))
             << ReadFile(dir / "elsewhere" / "real.ly");
         EXPECT_EQ((std::vector<std::string>{"real.ly"}),
                   Names(dir / "elsewhere"));
       }},
      {"pdf_and_midi_links_to_regular_files",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
         fs::create_directory(dir / "elsewhere");
         for (const char* name : {"real.pdf", "real.midi"})
           WriteFile(dir / "elsewhere" / name, "an earlier engraving");
         fs::create_symlink("elsewhere/real.pdf", dir / "out.pdf");
         fs::create_symlink("elsewhere/real.midi", dir / "out.midi");
       },
       "{program} --render -o out.ly song.xrns", 0, "",
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "out.pdf"))
             << "the link was replaced";
         EXPECT_TRUE(fs::is_symlink(dir / "out.midi"))
             << "the link was replaced";
         EXPECT_EQ(0u,
                   ReadFile(dir / "elsewhere" / "real.pdf").rfind("%PDF", 0));
         EXPECT_EQ(0u,
                   ReadFile(dir / "elsewhere" / "real.midi").rfind("MThd", 0));
         EXPECT_EQ((std::vector<std::string>{"real.midi", "real.pdf"}),
                   Names(dir / "elsewhere"));
       },
       true},
      {"link_to_a_device",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
         fs::create_symlink("/dev/null", dir / "out.ly");
       },
       "{program} -o out.ly song.xrns", 0, "song.xrns -> out.ly",
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "out.ly")) << "the link was replaced";
         EXPECT_EQ((std::vector<std::string>{"out.ly", "song.xrns"}),
                   Names(dir));
       }},
      {"link_to_a_fifo",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
         ::mkfifo((dir / "fifo").c_str(), 0600);
         fs::create_symlink("fifo", dir / "out.ly");
       },
       "timeout 20 cat fifo >got & {program} -o out.ly song.xrns; wait", 0, "",
       [](const fs::path& dir) {
         EXPECT_TRUE(fs::is_symlink(dir / "out.ly")) << "the link was replaced";
         EXPECT_NE(std::string::npos, ReadFile(dir / "got").find("\\score"))
             << ReadFile(dir / "got");
       }},
      {"parts_of_a_streamed_score",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
         fs::create_symlink("/dev/null", dir / "out.ly");
       },
       "{program} --readable --parts -o out.ly song.xrns", 2,
       "--parts puts each part beside the score, which -o out.ly (a device)",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"out.ly", "song.xrns"}),
                   Names(dir));
       }},
      {"render_of_standard_output_by_name",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
       },
       // Standard output a pipe, named as /dev/stdout names it; not
       // /dev/stdout itself, which a program that replaced links would
       // replace for the whole system when the tests run as root.
       "out=$({program} --render -o /proc/self/fd/1 song.xrns); status=$?; "
       "echo \"$out\"; exit $status",
       2, "--render puts PDF and MIDI beside the score",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"song.xrns"}), Names(dir));
       }},
      {"score_fails_after_its_parts",
       [](const fs::path& dir) {
         WriteSong(dir / "s.xrns", TracksSong({"Bass", "Lead", "Pad"}));
         fs::create_directory(dir / "s.ly");
         WriteFile(dir / "s-01-Old.ly", "% an earlier part\n");
       },
       "{program} --readable --parts s.xrns", 3, "it is a directory",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"s-01-Old.ly", "s.ly", "s.xrns"}),
                   Names(dir));
       }},
      {"parts_of_a_song_that_lost_tracks",
       [](const fs::path& dir) {
         WriteSong(dir / "s.xrns", TracksSong({"Bass", "Lead", "Pad", "Kit"}));
         const CommandResult first =
             RunIn(dir, "{program} --readable --parts s.xrns");
         EXPECT_EQ(0, first.ExitCode) << first.Output;
         WriteSong(dir / "s.xrns", TracksSong({"Bass", "Lead"}));
         WriteFile(dir / "s-03 notes.txt", "the user's");
       },
       "{program} --readable --parts s.xrns", 0, "",
       [](const fs::path& dir) {
         EXPECT_EQ(
             (std::vector<std::string>{"s-01-Bass.ly", "s-02-Lead.ly",
                                       "s-03 notes.txt", "s.ly", "s.xrns"}),
             Names(dir));
       }},
      {"song_name_that_fills_a_file_name",
       [](const fs::path& dir) {
         // Written under a short name: the ZIP writer's own temporary name
         // would not fit.
         for (const std::string& name : {kLongName, kLongUtf8Name}) {
           WriteSong(dir / "short.xrns", TracksSong({"Bass", "Lead Synth 2"}));
           fs::rename(dir / "short.xrns", dir / (name + ".xrns"));
         }
       },
       "{program} --readable --parts " + ShellQuote(kLongName + ".xrns") + " " +
           ShellQuote(kLongUtf8Name + ".xrns"),
       0, "",
       [](const fs::path& dir) {
         const std::vector<std::string> names = Names(dir);
         EXPECT_EQ(8u, names.size());
         for (const std::string& name : names) {
           if (!name.ends_with(".ly")) continue;
           EXPECT_LE(name.size(), 253u) << name;  // room for ".midi"
           EXPECT_EQ(CleanText(name), name) << "a character was cut";
         }
         EXPECT_EQ(2, std::count_if(names.begin(), names.end(),
                                    [](const std::string& name) {
                                      return name.find("-02-Lead-Synth-2.ly") !=
                                             std::string::npos;
                                    }));
       }},
      {"render_name_whose_midi_overfills_a_file_name",
       [](const fs::path& dir) {
         WriteSong(dir / "song.xrns", TracksSong({"Bass"}));
       },
       "{program} --render -o " + std::string(251, 'm') + ".ly song.xrns", 2,
       "would need a file name of 256 bytes",
       [](const fs::path& dir) {
         EXPECT_EQ((std::vector<std::string>{"song.xrns"}), Names(dir));
       }},
  };
}

TEST(HostileOutputs, EachFileIsWrittenAsARunPromises) {
  const bool engraves = LilyPondAvailable();
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.Name);
    if (c.Engraves && !engraves) {
      std::cout << "skipped " << c.Name << ": LilyPond is not installed\n";
      continue;
    }
    TempDir dir;
    c.Prepare(dir.Path());
    const CommandResult result = RunIn(dir.Path(), c.Command);
    EXPECT_EQ(c.ExitCode, result.ExitCode) << result.Output;
    EXPECT_NE(std::string::npos, result.Output.find(c.Phrase)) << result.Output;
    c.Check(dir.Path());
  }
}

// A run waits while another holds its folder, as the window's run does, so
// that two runs into one folder never mix their scores and parts.
TEST(HostileOutputs, ARunWaitsForTheFoldersLock) {
  TempDir dir;
  WriteSong(dir.Path() / "s.xrns", TracksSong({"Bass"}));
  // Not inherited: the lock must end when this descriptor is closed.
  const int folder =
      ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(0, ::flock(folder, LOCK_EX));
  bool writtenWhileLocked = true;
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    writtenWhileLocked = fs::exists(dir.Path() / "s.ly");
    ::close(folder);
  });
  const CommandResult result =
      RunIn(dir.Path(), "{program} --readable --parts s.xrns");
  other.join();
  EXPECT_EQ(0, result.ExitCode) << result.Output;
  EXPECT_FALSE(writtenWhileLocked) << result.Output;
  EXPECT_NE(std::string::npos, result.Output.find("Warte auf anderen Lauf"))
      << result.Output;
  EXPECT_EQ((std::vector<std::string>{"s-01-Bass.ly", "s.ly", "s.xrns"}),
            Names(dir.Path()));
}

}  // namespace
}  // namespace morvel::test
