/*
 * Checks AtomicFile against real files, each test in a temporary directory of its own. Content
 * goes in through Stream or WriteFileAtomically, and the tests then read back what the target
 * holds, its permissions, whether a link is still a link, and which names the directory lists. An
 * exact listing also shows that no temporary file stayed behind, since that file is made beside
 * the file being replaced.
 */
#include "core/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Ends each name with a space, so a lone score.ly gives "score.ly " and a leftover file would
// break the match. Names come in the iterator's unspecified order, so exact comparison suits
// directories with one entry.
std::string Listing(const fs::path& directory) {
  std::string names;
  for (const auto& item : fs::directory_iterator(directory))
    names += item.path().filename().string() + " ";
  return names;
}

// Sorted because directory iteration has no fixed order; several names can then be compared with a
// literal list.
std::vector<std::string> SortedNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(directory))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFile, ReplacesTheTargetOnlyWhenCommitted) {
  TempDir dir;
  const fs::path target = dir.Path() / "score.ly";
  WriteFile(target, "earlier");
  {
    // The inner scope matters: its end runs the destructor without a Commit, which must remove the
    // temporary file.
    AtomicFile file(target.string());
    file.Stream() << "half a score";
    EXPECT_EQ("earlier", ReadFile(target));
  }  // dropped without a commit, as when a conversion throws
  EXPECT_EQ("earlier", ReadFile(target));
  EXPECT_EQ("score.ly ", Listing(dir.Path()));

  WriteFileAtomically(target.string(), "new");
  EXPECT_EQ("new", ReadFile(target));
  EXPECT_EQ("score.ly ", Listing(dir.Path()));
}

TEST(AtomicFile, GivesTheModeOfANewFileUnderTheUmask) {
  TempDir dir;
  // Each mask gets its own target name, so the file is new each time and no earlier file's mode
  // can be carried over.
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{077}}) {
    // The umask belongs to the whole process, so it is put back before the expectations run.
    const mode_t saved = ::umask(mask);
    const fs::path target = dir.Path() / ("score" + std::to_string(mask));
    WriteFileAtomically(target.string(), "score");
    ::umask(saved);
    // For example, 0666 with mask 027 leaves 0640.
    EXPECT_EQ(fs::perms(0666 & ~mask),
              fs::status(target).permissions() & fs::perms::all)
        << "umask " << std::oct << mask;
  }
}

TEST(AtomicFile, KeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  // 0664 tells a kept mode from a fresh one: under a umask of 022 a new file would get 0644.
  for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
    const fs::path target = dir.Path() / ("score" + std::to_string(mode));
    WriteFile(target, "earlier");
    fs::permissions(target, fs::perms(mode));
    WriteFileAtomically(target.string(), "score");
    EXPECT_EQ(fs::perms(mode),
              fs::status(target).permissions() & fs::perms::all)
        << std::oct << mode;
  }
}

TEST(AtomicFile, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  TempDir dir;
  const fs::path victim = dir.Path() / "victim.txt";
  WriteFile(victim, "keep me");
  fs::create_symlink(victim, dir.Path() / "score.ly");
  WriteFileAtomically((dir.Path() / "score.ly").string(), "score");
  EXPECT_EQ("keep me", ReadFile(victim));
  // is_symlink looks at the entry itself; reading the content alone would follow a link and could
  // not tell the two cases apart.
  EXPECT_FALSE(fs::is_symlink(dir.Path() / "score.ly"));
  EXPECT_EQ("score", ReadFile(dir.Path() / "score.ly"));
}

// A target the user named is written through its link, as other tools do:
// the file it leads to is replaced in its own folder, the link stays.
TEST(AtomicFile, WritesThroughALinkWhenAskedTo) {
  TempDir dir;
  fs::create_directory(dir.Path() / "elsewhere");
  const fs::path real = dir.Path() / "elsewhere" / "real.ly";
  WriteFile(real, "earlier");
  fs::permissions(real, fs::perms(0640));
  // Relative link texts resolve from the link's own folder, not the working directory. score.ly
  // takes two hops, through hop.ly, to elsewhere/real.ly.
  fs::create_symlink("elsewhere/real.ly", dir.Path() / "hop.ly");
  fs::create_symlink("hop.ly", dir.Path() / "score.ly");
  // Leads to a file that does not exist yet, which the commit must create in elsewhere.
  fs::create_symlink("elsewhere/new.ly", dir.Path() / "dangling.ly");
  for (const char* name : {"score.ly", "dangling.ly"}) {
    AtomicFile file((dir.Path() / name).string(), {}, LinkPolicy::WriteThrough);
    file.Stream() << "score";
    file.Commit();
  }
  EXPECT_EQ("score", ReadFile(real));
  EXPECT_EQ(fs::perms(0640), fs::status(real).permissions() & fs::perms::all);
  EXPECT_EQ("score", ReadFile(dir.Path() / "elsewhere" / "new.ly"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "score.ly"));
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.ly"));
  // hop.ly is still listed, and no temporary file remains beside the links.
  EXPECT_EQ((std::vector<std::string>{"dangling.ly", "elsewhere", "hop.ly",
                                      "score.ly"}),
            SortedNames(dir.Path()));
  // A loop of links leads nowhere.
  fs::create_symlink("loop-b", dir.Path() / "loop-a");
  fs::create_symlink("loop-a", dir.Path() / "loop-b");
  EXPECT_THROW(AtomicFile((dir.Path() / "loop-a").string(), {},
                          LinkPolicy::WriteThrough),
               std::runtime_error);
}

// A set goes into place together: until it is committed no target changes,
// and a file that was dropped takes no place.
TEST(AtomicFile, CommitsASetTogether) {
  TempDir dir;
  WriteFile(dir.Path() / "a.ly", "earlier a");
  {
    AtomicFile a((dir.Path() / "a.ly").string());
    AtomicFile b((dir.Path() / "b.ly").string());
    a.Stream() << "new a";
    b.Stream() << "new b";
    // Closing early must not rename anything, and CommitTogether must accept a file that is
    // already closed.
    a.Close();
    EXPECT_EQ("earlier a", ReadFile(dir.Path() / "a.ly"));
    CommitTogether({&a, &b});
  }
  EXPECT_EQ("new a", ReadFile(dir.Path() / "a.ly"));
  EXPECT_EQ("new b", ReadFile(dir.Path() / "b.ly"));
  // Counts the directory's entries: two targets and no temporary files.
  EXPECT_EQ(2u, std::distance(fs::directory_iterator(dir.Path()),
                              fs::directory_iterator()));
}

TEST(AtomicFile, FailuresNameTheTargetAndLeaveNothing) {
  TempDir dir;
  // A directory in the target's place cannot be replaced by a file.
  fs::create_directory(dir.Path() / "score.ly");
  // Caught by hand rather than with EXPECT_THROW, because the message has to be inspected too.
  try {
    WriteFileAtomically((dir.Path() / "score.ly").string(), "x");
    ADD_FAILURE() << "replaced a directory";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what())
                                     .find("cannot replace " +
                                           (dir.Path() / "score.ly").string()));
  }
  EXPECT_EQ("score.ly ", Listing(dir.Path()));
  // The parent folder is missing, so there is nowhere to create the temporary file.
  const fs::path missing = dir.Path() / "gone" / "score.ly";
  EXPECT_THROW(WriteFileAtomically(missing.string(), "x"), std::runtime_error);
}

}  // namespace
}  // namespace morvel
