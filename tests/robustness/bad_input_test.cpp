// Bad inputs of every kind through morvel-convert --workdir, each with the
// messages, the error text and the exit status it must give, and a check
// that nothing outside the target directory changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/settings.h"
#include "robustness/archive_bytes.h"
#include "robustness/world.h"
#include "song/song_archive.h"
#include "support/lilypond.h"
#include "support/song_builder.h"

namespace fs = std::filesystem;

namespace morvel::test {
namespace {

// The program ends the message with a newline, so the rows can join the texts as they are printed.
// A rejected entry beside a good Song.xml gives kUnzip + kFinished with status 0, while an
// unreadable archive gives kUnzip + kNoNotes with status 1.
const std::string kUnzip = std::string(kUnzipFailedMessage) + "\n";
const std::string kNoNotes = std::string(kNoNotesMessage) + "\n";
const std::string kFinished = "Conversion finished!\n";
// Exit statuses. kScore also changes how the test compares standard output: by its beginning
// instead of as a whole, since the statistics come after the expected text.
constexpr int kScore = 0, kNoScore = 1, kUnexpected = 3;

// What a run must answer. "{song}" and "{target}" in both texts are filled in by the test body,
// because the paths are known only once the case has its own World.
struct Outcome {
  int ExitCode = 0;
  /// Standard output, every message; when a score was written the
  /// statistics follow this text.
  std::string Output;
  /// Must appear in standard error; empty: no error is reported.
  std::string ErrorText = {};
};

// One row of the table. The rows fill these fields by position, so a field added in the middle
// shifts the values of the rows that go past it; add new ones at the end, with a default.
struct BadInput {
  const char* Name;
  // Runs before the first snapshot is taken, so what it creates or changes outside the target is
  // part of the state that the run must leave alone.
  std::function<void(const World&)> Prepare;
  Outcome Expected;
  // Each one is passed as a single shell word, after its marks have been replaced, so an option
  // and its value are two elements, such as "-o" and "{song}".
  std::vector<std::string> Options = {};
  /// Further checks of what the target holds afterwards.
  std::function<void(const World&)> Check = nullptr;
  /// Runs a copy of the program placed inside the target directory; it is
  /// there before Prepare runs.
  bool RunCopyInTarget = false;
  /// How the program is started: "{song}" in Options stands for the song.
  enum Mode { kWorkDirectory, kOutputDirectory, kPlain } Mode = kWorkDirectory;
  /// Runs as an unprivileged user (when the suite runs as root), so that
  /// permissions are what they say.
  bool Unprivileged = false;
  /// Put before the program in the command (such as a resource limit).
  std::string Prefix = {};
  /// Where standard output goes instead of being read.
  std::string OutputTo = {};
};

// --- song documents ---------------------------------------------------------

std::string Document(const std::vector<FixtureRow>& rows, int lines = 16) {
  // One pattern with one track that holds `rows`, and a sequence whose single entry plays pattern
  // 0.
  return MakeSongDocument({{lines, {{rows}}}}, {0});
}

// The smallest song that gives a score. Its 16 lines come out as one whole note, "c1 |". The
// malformed rows edit its text, so they rely on it containing ">16<", "<Pattern>0<" and index="0".
std::string OneNote() { return Document({{0, {"C-4"}}}); }

// A pattern of `blocks` track blocks, a note in the first, played `entries`
// times: a scan that visits every block for every track and entry takes
// hours here, one that jumps over them a moment.
std::string ManyBlocks(int blocks, int entries) {
  // The tracks start out empty; `blocks` must be at least 1, as the next step writes into the
  // first of them.
  FixturePattern pattern{16, std::vector<FixtureTrack>(blocks)};
  pattern.Tracks.front().Rows = {{0, {"C-4"}}};
  // Each sequence entry plays pattern 0. With 20000 blocks and 20000 entries, the full scan would
  // make 20000 * 20000 * 20000 = 8 * 10^12 visits.
  return MakeSongDocument({pattern}, std::vector<int>(entries, 0));
}

// Changes the first occurrence of `from` only. Replacing ">16<" with ">4294967312<" asks for 2^32
// + 16 lines, a number that would wrap round to a plausible 16 if it were cut to 32 bits.
std::string Replaced(std::string text, const std::string& from,
                     const std::string& to) {
  const size_t at = text.find(from);
  // Without this, a change in the fixture's wording would leave the document correct and the row
  // would no longer test what its name says. It throws while the table is being built, before a
  // case runs.
  if (at == std::string::npos) throw std::logic_error("no \"" + from + "\"");
  return text.replace(at, from.size(), to);
}

// The document is made with the table but written when the case runs, since the song's path
// belongs to that case's World. The closure holds its own copy because the parameter is gone by
// then.
std::function<void(const World&)> Song(std::string document) {
  return [document](const World& world) { WriteSong(world.Song(), document); };
}

// For rows that choose the entry names themselves. The entries are fixed when the table is built,
// so a name that contains one of the world's paths needs its own Prepare instead.
std::function<void(const World&)> Archive(std::vector<ZipEntry> entries) {
  return [entries](const World& world) { WriteZip(world.Song(), entries); };
}

// Takes a function rather than a string, so an archive is built and damaged only when its case
// runs, not while the table is put together.
std::function<void(const World&)> Bytes(std::function<std::string()> make) {
  return [make](const World& world) { WriteFile(world.Song(), make()); };
}

// --- checks -----------------------------------------------------------------

std::string Score(const World& world) {
  return ReadFile(world.Target() / std::string(kScoreFileName));
}

// Looks for `text` literally, so the blanks, the bar line and the newline in it count: "   c1 |\n"
// is not satisfied by a longer bar that merely begins with c1.
std::function<void(const World&)> ScoreHas(std::string text) {
  return [text](const World& world) {
    EXPECT_NE(Score(world).find(text), std::string::npos)
        << "score lacks \"" << text << "\":\n"
        << Score(world);
  };
}

// The strictest check after a failure: not even an unpacked Song.xml may be left.
void TargetEmpty(const World& world) {
  EXPECT_TRUE(fs::is_empty(world.Target())) << "the target is not empty";
}

// Weaker than TargetEmpty: other files may stay, such as the Song.xml that one row puts into the
// target itself.
void NoScore(const World& world) {
  EXPECT_FALSE(fs::exists(world.Target() / std::string(kScoreFileName)));
}

// Stands in the target before a run that must fail. It is compared byte for byte and not parsed,
// so the same text also serves under the .mxl and .musicxml names.
const std::string kEarlierScore = "% an earlier score\n";

void WriteEarlierScore(const World& world) {
  WriteFile(world.Target() / std::string(kScoreFileName), kEarlierScore);
}

// A failed run must leave the old score unchanged and no Song.xml beside it, whether it stopped
// while unpacking or later, while writing the score.
void EarlierScoreKept(const World& world) {
  EXPECT_EQ(Score(world), kEarlierScore);
  EXPECT_FALSE(fs::exists(world.Target() / "Song.xml"));
}

// The target holds the earlier score `name` as it was, and nothing else.
std::function<void(const World&)> OnlyEarlierScore(std::string name) {
  return [name](const World& world) {
    EXPECT_EQ(ReadFile(world.Target() / name), kEarlierScore);
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(world.Target()))
      names.push_back(item.path().filename().string());
    // Comparing the whole list with a single name catches a leftover file of any name, not just
    // the temporary ones that the test body looks for.
    EXPECT_EQ(std::vector<std::string>{name}, names);
  };
}

// A song whose score is far larger than its document: one pattern of 64
// notes, each five octaves from the last, played `entries` times.
std::string LongScoreSong(int entries) {
  // The rows are in the document once, and a further play adds only a sequence entry. With 300
  // entries, 64 rows become 300 * 64 = 19200 played notes, while the document stays small enough
  // to be unpacked under the same size limit.
  std::vector<FixtureRow> rows;
  for (int line = 0; line < 64; ++line)
    rows.push_back({line, {line % 2 == 0 ? "C-2" : "C-7"}});
  return MakeSongDocument({{64, {{rows}}}}, std::vector<int>(entries, 0));
}

// --- the table -------------------------------------------------------------

std::vector<BadInput> Cases() {
  // A row gives the name, the preparation, the expected outcome, the options and the check, then
  // the rarer fields. An empty {} or nullptr only holds the place of a field so that a later one
  // can be set.
  return {
      // Archives that cannot be read.
      {"not_a_zip",
       Bytes([] { return std::string("RIFF, not a ZIP\n"); }),
       {kNoScore, kUnzip + kNoNotes, "song.xrns: Not a zip archive"},
       {},
       TargetEmpty},
      {"empty_file",
       Bytes([] { return std::string(); }),
       {kNoScore, kUnzip + kNoNotes, "song.xrns: Not a zip archive"},
       {},
       TargetEmpty},
      {"truncated_archive",
       Bytes([] {
         const std::string bytes = ZipBytes({{"Song.xml", OneNote()}});
         // A ZIP reader starts from the end record, which stands last in the file. The first half
         // lacks it, so the archive cannot be opened at all, although the entry's own header is
         // still there.
         return bytes.substr(0, bytes.size() / 2);
       }),
       {kNoScore, kUnzip + kNoNotes, "song.xrns: Not a zip archive"},
       {},
       TargetEmpty},
      {"damaged_central_directory",
       Bytes([] {
         std::string bytes = ZipBytes({{"Song.xml", OneNote()}});
         DamageCentralDirectory(bytes);
         return bytes;
       }),
       {kNoScore, kUnzip + kNoNotes, "song.xrns: Not a zip archive"},
       {},
       TargetEmpty},
      {"crc_mismatch",
       Bytes([] {
         std::string bytes = ZipBytes({{"Song.xml", OneNote(), false}});
         // The recorded checksum stays as it was, so the archive opens normally and the fault
         // shows only when the entry's data is read. The error therefore names Song.xml and not
         // song.xrns.
         DamageData(bytes, "Song.xml");
         return bytes;
       }),
       {kNoScore, kUnzip + kNoNotes, "morvel-convert: Song.xml: CRC error"},
       {},
       TargetEmpty},
      {"bzip2_entry",
       Bytes([] {
         std::string bytes = Bzip2ZipBytes({{"Song.xml", OneNote()}});
         if (bytes.empty()) {  // this libzip cannot write bzip2: say it is
           bytes = ZipBytes({{"Song.xml", OneNote()}});
           // Only the method number claims bzip2 here; the data was not compressed that way. That
           // is enough, because the expected error is about the number and not about the data.
           SetMethod(bytes, "Song.xml", 12);
         }
         return bytes;
       }),
       {kNoScore, kUnzip + kNoNotes,
        "Song.xml: compression method 12 is not supported"},
       {},
       TargetEmpty},
      {"lzma_entry",
       Bytes([] {
         std::string bytes = ZipBytes({{"Song.xml", OneNote(), false}});
         // Relabels the entry without compressing it anew, so the row does not depend on what this
         // libzip can write.
         SetMethod(bytes, "Song.xml", 14);
         return bytes;
       }),
       {kNoScore, kUnzip + kNoNotes,
        "Song.xml: compression method 14 is not supported"},
       {},
       TargetEmpty},

      // Entries that aim outside the target or at the program.
      {"parent_directory_entries",
       Archive({{"Song.xml", OneNote()},
                {"../outside/victim.txt", "replaced"},
                {"Samples/../../escaped.txt", "escaped"}}),
       {kScore, kUnzip + kFinished,
        "morvel-convert: ../outside/victim.txt: the path leads outside the "
        "target directory"}},
      {"absolute_path_entry",
       [](const World& world) {
         // The entry's name is an absolute path inside this world, known only when the case runs,
         // so Archive cannot be used here.
         WriteZip(world.Song(),
                  {{"Song.xml", OneNote()},
                   {(world.Outside() / "absolute.txt").string(), "escaped"}});
       },
       {kScore, kUnzip + kFinished,
        "absolute.txt: the path leads outside the target directory"}},
      {"backslash_escape_entry",
       Archive(
           {{"Song.xml", OneNote()}, {"..\\outside\\victim.txt", "replaced"}}),
       {kScore, kUnzip + kFinished,
        "morvel-convert: ..\\outside\\victim.txt: the path leads outside"}},
      {"backslash_folders_stay_inside",
       Archive({{"Song.xml", OneNote()}, {"Samples\\kick.wav", "RIFF"}}),
       {kScore, kFinished},
       {},
       [](const World& world) {
         // The backslash counts as a folder separator: "Samples\kick.wav" must arrive as kick.wav
         // inside Samples, by the same reading that makes "..\outside" an escape in the row
         // before.
         EXPECT_EQ(ReadFile(world.Target() / "Samples" / "kick.wav"), "RIFF");
       }},
      {"entry_named_like_the_program",
       Archive({{"Song.xml", OneNote()},
                {"morvel-convert", "#!/bin/sh\necho replaced\n"}}),
       {kScore, kUnzip + kFinished,
        "morvel-convert: cannot replace {target}/morvel-convert: it is the "
        "running program"},
       {},
       [](const World& world) {
         // The running copy must still equal the program it was copied from, byte for byte,
         // instead of holding the script from the archive.
         EXPECT_EQ(ReadFile(world.Target() / "morvel-convert"),
                   ReadFile(MORVEL_CONVERT_PATH))
             << "the running program was replaced";
       },
       true},
      {"symbolic_link_in_target",
       [](const World& world) {
         // A relative link is resolved from the folder it stands in, so Samples leads to the
         // target's neighbour "outside". Writing Samples/victim.txt through it would change a file
         // that the snapshots cover.
         fs::create_directory_symlink("../outside", world.Target() / "Samples");
         WriteZip(world.Song(), {{"Song.xml", OneNote()},
                                 {"Samples/victim.txt", "replaced"}});
       },
       {kScore, kUnzip + kFinished,
        "Samples/victim.txt: leads through the symbolic link"}},
      {"song_document_is_a_symbolic_link",
       [](const World& world) {
         // Unlike a link in the middle of a path, a link in the document's own place is no error:
         // the run must succeed and leave the file it points to unchanged.
         fs::create_symlink("../outside/victim.txt",
                            world.Target() / "Song.xml");
         WriteSong(world.Song(), OneNote());
       },
       {kScore, kFinished}},

      // Targets that cannot take what the run writes.
      {"target_is_a_file",
       [](const World& world) {
         // Works only while the target is still empty, since remove does not delete a folder that
         // has contents.
         fs::remove(world.Target());
         WriteFile(world.Target(), "a file where the directory should be");
         WriteSong(world.Song(), OneNote());
       },
       {kUnexpected, "", "cannot create"}},
      {"song_document_place_taken",
       [](const World& world) {
         // A folder cannot be replaced by a file, so the song document has nowhere to go. This
         // unpacking failure costs the score, whereas a rejected extra entry does not.
         fs::create_directory(world.Target() / "Song.xml");
         WriteSong(world.Song(), OneNote());
       },
       {kNoScore, kUnzip + kNoNotes,
        "Song.xml: cannot replace {target}/Song.xml: it is a directory"}},
      {"score_place_taken",
       [](const World& world) {
         fs::create_directory(world.Target() / std::string(kScoreFileName));
         WriteSong(world.Song(), OneNote());
       },
       {kUnexpected, "", "it is a directory, not a regular file"}},
      {"score_place_is_a_fifo",
       [](const World& world) {
         ::mkfifo((world.Target() / std::string(kScoreFileName)).c_str(), 0644);
         // Nobody reads from the FIFO, so a plain open for writing would block and hang the suite.
         // The expected answer comes from the kind of file that is there.
         WriteSong(world.Song(), OneNote());
       },
       {kUnexpected, "", "it is a FIFO, not a regular file"}},
      {"score_place_is_the_running_program",
       [](const World& world) {
         // A hard link is the same file under another name, so comparing names would not reveal
         // that the score would replace the program. The copy is already there because the test
         // places it before Prepare.
         fs::create_hard_link(world.Target() / "morvel-convert",
                              world.Target() / std::string(kScoreFileName));
         WriteSong(world.Song(), OneNote());
       },
       {kUnexpected, "", "it is the running program"},
       {},
       nullptr,
       true},
      {"score_place_is_the_song",
       [](const World& world) {
         WriteSong(world.Song(), OneNote());
         // The song has to exist before it can be linked. Both names then mean one file, and
         // writing the score would destroy the input.
         fs::create_hard_link(world.Song(),
                              world.Target() / std::string(kScoreFileName));
       },
       {kUnexpected, "", "it is the song being read"}},
      {"score_is_a_symbolic_link",
       [](const World& world) {
         fs::create_symlink("../outside/victim.txt",
                            world.Target() / std::string(kScoreFileName));
         WriteSong(world.Song(), OneNote());
       },
       {kScore, kFinished},
       {},
       [](const World& world) {
         // The link itself must have been replaced by a regular file; the snapshots show that
         // victim.txt, which it pointed to, was not written.
         EXPECT_FALSE(
             fs::is_symlink(world.Target() / std::string(kScoreFileName)));
         ScoreHas("c1 |")(world);
       }},
      {"target_read_only",
       [](const World& world) {
         WriteEarlierScore(world);
         WriteSong(world.Song(), OneNote());
         // Comes last, because the files above could not be created afterwards by an ordinary
         // user. Root would ignore these permissions, hence the Unprivileged flag on this row.
         fs::permissions(world.Target(), fs::perms(0555));
       },
       {kNoScore, kUnzip + kNoNotes,
        "Song.xml: cannot create a temporary file for {target}/Song.xml in "
        "{target}: Permission denied"},
       {},
       EarlierScoreKept,
       false,
       BadInput::kWorkDirectory,
       true},
      {"file_size_limit_while_unpacking",
       [](const World& world) {
         WriteEarlierScore(world);
         // The comment adds 256 * 1024 = 262144 bytes to Song.xml, four times the 65536 that
         // prlimit allows for a file. The signal sent at that limit ends a process by default, so
         // the expected message also requires the program to outlive it.
         WriteSong(world.Song(),
                   OneNote() + "<!--" + std::string(256 << 10, '-') + "-->\n");
       },
       {kNoScore, kUnzip + kNoNotes,
        "Song.xml: cannot write {target}/Song.xml: File too large"},
       {},
       EarlierScoreKept,
       false,
       BadInput::kWorkDirectory,
       false,
       "prlimit --fsize=65536"},
      {"file_size_limit_while_writing_the_score",
       [](const World& world) {
         WriteEarlierScore(world);
         // The reverse of the row before: the document fits within 65536 bytes and the score does
         // not, so the failure comes after unpacking.
         WriteSong(world.Song(), LongScoreSong(300));
       },
       {kUnexpected, "", "File too large"},
       {},
       EarlierScoreKept,
       false,
       BadInput::kWorkDirectory,
       false,
       "prlimit --fsize=65536"},
      {"earlier_song_document_then_no_archive",
       [](const World& world) {
         // A valid document from an earlier run lies ready. It must not be converted in place of
         // the archive that could not be read.
         WriteFile(world.Target() / "Song.xml", OneNote());
         WriteFile(world.Song(), "RIFF, not a ZIP\n");
       },
       {kNoScore, kUnzip + kNoNotes, "song.xrns: Not a zip archive"},
       {},
       NoScore},

      // Songs that are not there or are no file.
      {"song_missing",
       [](const World&) {},
       {kNoScore, std::string(kSongNotFoundMessage) + "\n"},
       {},
       TargetEmpty},
      {"song_is_a_directory",
       [](const World& world) { fs::create_directory(world.Song()); },
       {kNoScore, "The Renoise file {song} is a directory, not a song file\n"},
       {},
       TargetEmpty},
      {"song_is_a_fifo",
       [](const World& world) { ::mkfifo(world.Song().c_str(), 0644); },
       {kNoScore, "The Renoise file {song} is a FIFO, not a song file\n"},
       {},
       TargetEmpty},
      {"song_unreadable",
       [](const World& world) {
         WriteSong(world.Song(), OneNote());
         // Root could still read a file without permissions, so this row too sets Unprivileged.
         fs::permissions(world.Song(), fs::perms::none);
       },
       {kNoScore, "Cannot read the Renoise file {song}: Permission denied\n"},
       {},
       TargetEmpty,
       false,
       BadInput::kWorkDirectory,
       true},

      // Direct mode: where the score goes and what standard output takes.
      {"score_over_the_song_it_reads",
       Song(OneNote()),
       {kUnexpected, "", "it is the song being read"},
       {"-o", "{song}"},
       nullptr,
       false,
       BadInput::kPlain},
      {"score_name_of_254_characters",
       Song(OneNote()),
       {kScore, ""},
       {"-o", "{target}/" + std::string(251, 's') + ".ly"},
       [](const World& world) {
         // 251 letters and ".ly" make 254 characters, one below the usual limit of 255 for a file
         // name. A temporary name made by lengthening this one would not fit.
         EXPECT_TRUE(fs::is_regular_file(world.Target() /
                                         (std::string(251, 's') + ".ly")));
       },
       false,
       BadInput::kPlain},
      {"score_to_a_full_standard_output",
       Song(OneNote()),
       {kUnexpected, "", "No space left on device"},
       {"-o", "-"},
       nullptr,
       false,
       BadInput::kPlain,
       false,
       "",
       "/dev/full"},
      {"json_report_to_a_full_standard_output",
       Song(OneNote()),
       {kUnexpected, "", "cannot write to standard output"},
       {"--json"},
       nullptr,
       false,
       BadInput::kOutputDirectory,
       false,
       "",
       "/dev/full"},

      // The compressed MusicXML container: written completely or not at all.
      {"mxl_in_a_missing_directory",
       Song(OneNote()),
       {kUnexpected, "", "missing: No such file or directory"},
       {"-o", "{target}/missing/score.mxl"},
       TargetEmpty,
       false,
       BadInput::kPlain},
      {"mxl_target_read_only",
       [](const World& world) {
         WriteFile(world.Target() / "score.mxl", kEarlierScore);
         WriteSong(world.Song(), OneNote());
         // The earlier file itself stays writable; only its folder refuses new entries. The run
         // must fail rather than fall back to overwriting the file in place.
         fs::permissions(world.Target(), fs::perms(0555));
       },
       {kUnexpected, "", "Permission denied"},
       {"-o", "{target}/score.mxl"},
       OnlyEarlierScore("score.mxl"),
       false,
       BadInput::kPlain,
       true},
      {"file_size_limit_while_writing_the_mxl",
       [](const World& world) {
         // With --output-dir the name comes from the song, so song.xrns gives song.mxl. The
         // earlier file must have exactly that name, or the run would not be replacing it.
         WriteFile(world.Target() / "song.mxl", kEarlierScore);
         WriteSong(world.Song(), LongScoreSong(300));
       },
       {kUnexpected, "", "File too large"},
       {"--format", "mxl"},
       OnlyEarlierScore("song.mxl"),
       false,
       BadInput::kOutputDirectory,
       false,
       "prlimit --fsize=8192"},
      // MusicXML text goes to its file from a thread of its own.
      {"file_size_limit_while_writing_the_musicxml",
       [](const World& world) {
         // The error arises on the writing thread and must still reach the exit status, with the
         // earlier file left as it was.
         WriteFile(world.Target() / "song.musicxml", kEarlierScore);
         WriteSong(world.Song(), LongScoreSong(300));
       },
       {kUnexpected, "", "File too large"},
       {"--format", "musicxml"},
       OnlyEarlierScore("song.musicxml"),
       false,
       BadInput::kOutputDirectory,
       false,
       "prlimit --fsize=8192"},
      {"musicxml_to_a_full_standard_output",
       Song(OneNote()),
       {kUnexpected, "", "No space left on device"},
       {"--format", "musicxml", "-o", "-"},
       TargetEmpty,
       false,
       BadInput::kPlain,
       false,
       "",
       "/dev/full"},
      {"mxl_to_a_full_standard_output",
       Song(OneNote()),
       {kUnexpected, "", "No space left on device"},
       {"--format", "mxl", "-o", "-"},
       TargetEmpty,
       false,
       BadInput::kPlain,
       false,
       "",
       "/dev/full"},

      // Song documents that are damaged or malformed.
      {"not_xml",
       Song([] {
         std::string bytes;
         // 7 and 256 have no common factor, so the cast runs through all 256 byte values, 16 times
         // over, among them zero bytes, newlines and "<".
         for (int i = 0; i < 4096; ++i) bytes += static_cast<char>(i * 7);
         return bytes;
       }()),
       {kNoScore, kNoNotes},
       {},
       NoScore},
      {"invalid_pattern_length",
       Song(Replaced(OneNote(), ">16<", ">sixteen<")),
       {kUnexpected, "", "\"sixteen\" is not a valid integer"},
       {},
       NoScore},
      {"overflowing_pattern_length",
       Song(Replaced(OneNote(), ">16<", ">4294967312<")),
       {kUnexpected, "", "\"4294967312\" is not a valid integer"}},
      {"overflowing_sequence_entry",
       Song(Replaced(OneNote(), "<Pattern>0<", "<Pattern>99999999999<")),
       {kUnexpected, "", "\"99999999999\" is not a valid integer"}},
      {"invalid_line_index",
       Song(Replaced(OneNote(), "index=\"0\"", "index=\"x1\"")),
       {kUnexpected, "", "\"x1\" is not a valid integer"}},
      {"pattern_without_end",
       Song(Replaced(OneNote(), "      </Pattern>\n", "")),
       {kUnexpected, "", "does not exist"}},
      {"row_without_end",
       Song(Replaced(OneNote(), "</Line>", "")),
       {kUnexpected, "", "does not exist"}},
      {"sequence_names_missing_pattern",
       Song(MakeSongDocument({{16, {{{{0, {"C-4"}}}}}}}, {0, 3})),
       {kUnexpected, "", "sequence entry 1 plays pattern 3"}},
      {"negative_sequence_entry",
       Song(MakeSongDocument({{16, {{{{0, {"C-4"}}}}}}}, {-1})),
       {kUnexpected, "", "plays pattern -1"}},
      {"negative_pattern_length",
       Song(MakeSongDocument({{16, {{{{0, {"C-4"}}}}}}, {-16, {}}}, {0, 1})),
       {kUnexpected, "", "negative length -16"}},
      {"negative_line_index",
       Song(Document({{-2, {"C-4"}}})),
       {kUnexpected, "", "negative line index"}},
      {"rows_out_of_order",
       Song(Document({{8, {"C-4"}}, {4, {"D-4"}}})),
       {kUnexpected, "", "negative length"}},
      {"single_line_of_100_megabytes",
       [](const World& world) {
         std::string line =
             "<?xml version=\"1.0\"?><RenoiseSong><PatternPool><Pattern>"
             "<NumberOfLines>16</NumberOfLines>";
         // 100 * 2^20 = 104857600 blanks without a newline, so reading by lines meets them as one
         // line. The pattern has a length but no notes, which is why the answer is the ordinary
         // one for a song without notes.
         line.append(100u << 20, ' ');
         line +=
             "</Pattern></PatternPool><PatternSequence><Pattern>0"
             "</Pattern></PatternSequence></RenoiseSong>";
         WriteSong(world.Song(), line);
       },
       {kNoScore, kNoNotes}},
      {"number_of_a_megabyte",
       Song("<?xml version=\"1.0\"?>\n<PatternPool>\n<NumberOfLines>" +
            std::string(1u << 20, '7') + "x</NumberOfLines>\n"),
       {kUnexpected, "",
        "\"" + std::string(64, '7') +
            "\"... (1048577 bytes) is not a valid integer"}},

      {"a_million_tag_lines",
       Song([] {
         std::string lines;
         // Each line holds a tag, so both numbers in the expected error are 1000000; the newline
         // at the end must not be counted as one more line.
         for (int i = 0; i < 1000000; ++i) lines += "<Note>\n";
         return lines;
       }()),
       {kUnexpected, "", "has 1000000 lines, 1000000 of them with tags"}},

      {"many_track_blocks", Song(ManyBlocks(20000, 1)), {kScore, kFinished}},
      {"long_sequence_over_many_track_blocks",
       Song(ManyBlocks(20000, 20000)),
       {kScore, kFinished},
       {},
       ScoreHas("   c1 |\n")},

      // Settings and notes at the edges of what is allowed.
      {"zero_lines_per_bar",
       Song(OneNote()),
       {kNoScore,
        [] {
          // Must hold the same three values as the options below, since the expected text is made
          // by the program's own function. In 2/16 with a half note to the line, a bar holds a
          // quarter of a line, which is zero whole lines.
          ConversionSettings settings;
          settings.TimeSignatureNumerator = 2;
          settings.TimeSignatureDenominator = 16;
          settings.LineNoteValue = 2;
          return LinesPerBarProblem(settings) + "\n";
        }()},
       {"--numerator", "2", "--denominator", "16", "--line-value", "2"},
       TargetEmpty},
      {"octave_nine",
       Song(Document({{0, {"C-4"}}, {4, {"C-9"}}})),
       {kScore, kFinished},
       {},
       ScoreHas("   c4 c'''''2. |\n")},
      {"e_and_b_sharp_with_sharps",
       Song(Document({{0, {"E#4"}}, {4, {"B#4"}}})),
       {kScore, kFinished},
       {},
       ScoreHas("   eis4 bis'2. |\n")},
      {"e_and_b_sharp_with_flats",
       Song(Document({{0, {"E#4"}}, {4, {"B#4"}}})),
       {kScore, kFinished},
       {"--flats"},
       ScoreHas("   f4 c'2. |\n")},
  };
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of BadInput.
// Without it, a failure would print the raw bytes of the row.
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.Name; }

class BadInputTest : public testing::TestWithParam<BadInput> {};

// `text` with "{song}" and "{target}" standing for the world's paths.
std::string WithSong(std::string text, const World& world) {
  // Replaces every occurrence of both marks and leaves other text alone. The search goes on from
  // the start of the inserted path, so the paths must not contain a mark themselves.
  for (const auto& [mark, path] :
       {std::pair<std::string, fs::path>{"{song}", world.Song()},
        {"{target}", world.Target()}})
    for (size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at))
      text.replace(at, mark.size(), path.string());
  return text;
}

// Temporary files left anywhere below the target.
std::string TemporaryFilesIn(const fs::path& target) {
  std::string found;
  // In one row the target is a plain file, and the directory iterator would throw on it.
  if (!fs::is_directory(target)) return found;
  // Goes into subfolders as well. rfind with position 0 matches only at the beginning of a name.
  for (const auto& item : fs::recursive_directory_iterator(target))
    if (item.path().filename().string().rfind(".morvel-", 0) == 0)
      found += item.path().string() + "\n";
  return found;
}

// Runs one row in a world of its own. The order matters: copy of the program, open permissions,
// Prepare, first snapshot, run, restored permissions, comparisons, and the row's own check at the
// end.
TEST_P(BadInputTest, AnswersAsDesignedAndTouchesNothingOutside) {
  const BadInput& input = GetParam();
  const World world;
  std::string program = MORVEL_CONVERT_PATH;
  if (input.RunCopyInTarget) {
    const fs::path copy = world.Target() / "morvel-convert";
    // Copying keeps the permission bits, so the copy can be executed.
    fs::copy_file(program, copy);
    program = copy.string();
  }
  std::string prefix = input.Prefix;
  // When the suite does not run as root, permissions already apply to it and no change of user is
  // needed.
  if (input.Unprivileged && ::geteuid() == 0) {
    // The user "nobody" must reach the song and write into the target.
    fs::permissions(world.Root(), fs::perms(0755));
    // Comes before Prepare, so that a row that takes write permission away from the target has the
    // last word.
    fs::permissions(world.Target(), fs::perms(0777));
    // setpriv goes in front, so a prefix of the row's own would run as "nobody" too.
    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups " + prefix;
  }
  input.Prepare(world);
  // Taken after Prepare, so that only changes made by the run count.
  const Snapshot before = TakeSnapshot(world.Root(), world.Target());

  // The prefix is left unquoted because it is several words for the shell to split; the program's
  // path is quoted.
  std::string command = prefix + " " + ShellQuote(program);
  if (input.Mode == BadInput::kWorkDirectory)
    command += " --workdir " + ShellQuote(world.Target().string());
  if (input.Mode == BadInput::kOutputDirectory)
    command += " --output-dir " + ShellQuote(world.Target().string());
  // kPlain adds neither folder option, so there the row's own options say where the score goes.
  // Marks are replaced before quoting, which keeps a path with blanks in one piece.
  for (const std::string& option : input.Options)
    command += " " + ShellQuote(WithSong(option, world));
  const fs::path errors = world.Root() / "stderr.txt";
  // The shell opens this file before it starts setpriv, so errors are recorded even when the
  // program runs as a user who may not write here.
  command += " " + ShellQuote(world.Song().string()) + " 2>" +
             ShellQuote(errors.string());
  // Nothing is left to read from standard output then, which is why the rows that set this expect
  // an empty Output.
  if (!input.OutputTo.empty()) command += " >" + input.OutputTo;
  const CommandResult result = RunCommand(command);
  const std::string errorText = ReadFile(errors);
  // The file lies in the area that the snapshots cover, so it would be reported as a change if it
  // were still there for the second one.
  fs::remove(errors);
  fs::permissions(world.Root(), fs::perms::owner_all, fs::perm_options::add);
  // Gives back what a row took away, so that the target can be searched and cleared again. The add
  // option leaves the other bits as they are.
  fs::permissions(world.Target(), fs::perms::owner_all, fs::perm_options::add);

  // A copy, because the parameter is constant and shared, while the paths differ from case to
  // case.
  Outcome expected = input.Expected;
  expected.Output = WithSong(expected.Output, world);
  expected.ErrorText = WithSong(expected.ErrorText, world);
  EXPECT_EQ(result.ExitCode, expected.ExitCode) << errorText;
  // After a written score the output goes on with statistics, so only the first
  // expected.Output.size() characters are compared. Other outcomes must match to the last
  // character.
  if (expected.ExitCode == kScore)
    EXPECT_EQ(result.Output.substr(0, expected.Output.size()), expected.Output);
  else
    EXPECT_EQ(result.Output, expected.Output);
  // The program's own errors carry this prefix. Other text on standard error, from a tool in front
  // of it for example, does not fail a row that expects no error.
  if (expected.ErrorText.empty())
    EXPECT_EQ(errorText.find("morvel-convert:"), std::string::npos)
        << errorText;
  else
    EXPECT_NE(errorText.find(expected.ErrorText), std::string::npos)
        << errorText.substr(0, 2000);
  // An error names the bad text, but never floods the terminal with it.
  EXPECT_LT(errorText.size(), 4096u);
  EXPECT_EQ(SnapshotChanges(before, TakeSnapshot(world.Root(), world.Target())),
            "");
  EXPECT_EQ(TemporaryFilesIn(world.Target()), "");
  // An empty std::function counts as false, so rows without a check, or with nullptr in its place,
  // end here.
  if (input.Check) input.Check(world);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<BadInput>& info) {
                           // The name becomes part of the test's name and can be used in a filter.
                           // It must be unique in the table and consist of letters, digits and
                           // underscores.
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace morvel::test
