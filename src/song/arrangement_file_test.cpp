/*
 * Checks where a song's arrangement file is looked for and what loading gives for a missing, a
 * good and an unusable file. The loading tests write what they need into a TempDir of their own.
 * Refusals are compared as whole messages through LoadError, so the path at the front of the
 * message is checked along with the reason.
 */
#include "song/arrangement_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

TEST(ArrangementFile, LiesBesideTheSong) {
  // Only the last ending of the file name goes: "a.b.xrns" keeps "a.b", the dot in "dir.v2" is
  // left alone, and "Song", with no ending, just gains the new one.
  const struct {
    const char* Song;
    const char* Arrangement;
  } kCases[] = {
      {"Song.xrns", "Song.arrangement.toml"},
      {"/music/dac514 test1.xrns", "/music/dac514 test1.arrangement.toml"},
      {"dir.v2/Song.XRNS", "dir.v2/Song.arrangement.toml"},
      {"a.b.xrns", "a.b.arrangement.toml"},
      {"Song", "Song.arrangement.toml"},
  };
  for (const auto& item : kCases)
    EXPECT_EQ(item.Arrangement, ArrangementPathFor(item.Song)) << item.Song;
}

TEST(ArrangementFile, NoFileIsNoArrangement) {
  TempDir dir;
  EXPECT_FALSE(
      LoadArrangement((dir.Path() / "Song.arrangement.toml").string()));
  EXPECT_FALSE(LoadArrangement((dir.Path() / "gone" / "x.toml").string()));
  // A song whose name fills a file name has no room for the file's ending.
  EXPECT_FALSE(LoadArrangement(
      (dir.Path() / (std::string(250, 'n') + ".arrangement.toml")).string()));
}

TEST(ArrangementFile, ReadsTheFile) {
  TempDir dir;
  const fs::path path = dir.Path() / "Song.arrangement.toml";
  WriteFile(path, "[[parts]]\ntracks = [2, 1]\nname = \"Bass\"\n");
  const std::optional<Arrangement> read = LoadArrangement(path.string());
  ASSERT_TRUE(read);
  ASSERT_EQ(1u, read->Parts.size());
  EXPECT_EQ("Bass", read->Parts[0].Name);
}

// Gives the refusal's message, or "no error" when the load succeeds, so that a missing refusal
// shows up as a plain text mismatch.
std::string LoadError(const std::string& path) {
  try {
    LoadArrangement(path);
  } catch (const ArrangementError& error) {
    return error.what();
  }
  return "no error";
}

TEST(ArrangementFile, RefusesWhatIsNoArrangementNamingTheFile) {
  TempDir dir;
  const std::string broken = (dir.Path() / "broken.toml").string();
  WriteFile(broken, "\n[song]\ntitle = 3\n");
  EXPECT_EQ(broken + ":3: song.title: expected a string, got 3",
            LoadError(broken));

  const std::string big = (dir.Path() / "big.toml").string();
  // One byte over the limit, 1048576 + 1. A run of '#' is a valid TOML comment, so only the size
  // can be refused.
  WriteFile(big, std::string(kMaxArrangementBytes + 1, '#'));
  EXPECT_EQ(big +
                ": 1048577 bytes, more than the 1048576 an arrangement "
                "file may hold",
            LoadError(big));

  const std::string folder = (dir.Path() / "folder.toml").string();
  fs::create_directory(folder);
  EXPECT_EQ(folder + ": is a directory, not an arrangement file",
            LoadError(folder));

  // Refused at once: a FIFO with no writer would hold a read for ever.
  const std::string fifo = (dir.Path() / "fifo.toml").string();
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  EXPECT_EQ(fifo + ": is a FIFO, not an arrangement file", LoadError(fifo));
}

TEST(ArrangementFile, RefusesAFileItCannotReadNamingTheError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDir dir;
  const std::string locked = (dir.Path() / "locked.toml").string();
  // Empty text is a valid arrangement, so the refusal can only come from the missing permission.
  WriteFile(locked, "");
  fs::permissions(locked, fs::perms::none);
  EXPECT_EQ(locked + ": cannot read the arrangement file: Permission denied",
            LoadError(locked));
}

}  // namespace
}  // namespace morvel
