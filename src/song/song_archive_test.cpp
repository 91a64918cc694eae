#include "song/song_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_observer.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

struct Archive : ::testing::Test {
  test::TempDir source;
  test::TempDir target;
  fs::path Make(const std::vector<test::ZipEntry>& entries) {
    const fs::path path = source.Path() / "song.xrns";
    test::WriteZip(path, entries);
    return path;
  }
};

TEST_F(Archive, ExtractsStoredAndDeflatedEntriesIntoSubdirectories) {
  const fs::path song = Make({{"Song.xml", "<RenoiseSong/>", true},
                              {"SampleData/", "", false},
                              {"SampleData/Drums/kick.flac", "kick", false}});
  EXPECT_TRUE(ExtractEntries(song, target.Path()).empty());
  EXPECT_EQ("<RenoiseSong/>", test::ReadFile(target.Path() / "Song.xml"));
  EXPECT_EQ("kick", test::ReadFile(target.Path() / "SampleData/Drums/kick.flac"));
  // A second extraction replaces what the first wrote.
  test::WriteFile(target.Path() / "Song.xml", "changed since");
  EXPECT_TRUE(ExtractEntries(song, target.Path()).empty());
  EXPECT_EQ("<RenoiseSong/>", test::ReadFile(target.Path() / "Song.xml"));
}

TEST_F(Archive, SkipsEntriesLeadingOutsideAndReportsOnce) {
  const fs::path song = Make({{"../escape.txt", "x"},
                              {"a/../../escape2.txt", "x"},
                              {"..\\escape3.txt", "x"},
                              {"Song.xml", "doc"}});
  const auto problems = ExtractEntries(song, target.Path());
  EXPECT_EQ(3u, problems.size());
  EXPECT_EQ("doc", test::ReadFile(target.Path() / "Song.xml"));
  EXPECT_FALSE(fs::exists(source.Path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(target.Path().parent_path() / "escape.txt"));

  test::RecordingObserver observer;
  ExtractSongArchive(song, target.Directory(), observer);
  EXPECT_EQ(std::vector<std::string>{"Error while unzip RNS-File!"},
            observer.Messages);
}

TEST_F(Archive, NeverWritesThroughASymbolicLink) {
  const fs::path outside = source.Path() / "outside.txt";
  test::WriteFile(outside, "keep");
  fs::create_directory_symlink(source.Path(), target.Path() / "linked");
  fs::create_symlink(outside, target.Path() / "Song.xml");
  const fs::path song = Make({{"linked/outside.txt", "bad"}, {"Song.xml", "doc"}});
  EXPECT_EQ(1u, ExtractEntries(song, target.Path()).size());
  EXPECT_EQ("keep", test::ReadFile(outside));
  EXPECT_FALSE(fs::is_symlink(target.Path() / "Song.xml"));
  EXPECT_EQ("doc", test::ReadFile(target.Path() / "Song.xml"));
}

TEST_F(Archive, ReportsFilesThatAreNoArchive) {
  test::WriteFile(source.Path() / "not.xrns", "plain text");
  EXPECT_EQ(1u, ExtractEntries((source.Path() / "not.xrns").string(), target.Path()).size());
  EXPECT_EQ(1u, ExtractEntries((source.Path() / "missing.xrns").string(), target.Path()).size());
  EXPECT_TRUE(fs::is_empty(target.Path()));
}

TEST_F(Archive, ReadsTheSongDocumentIntoMemory) {
  EXPECT_EQ("doc", ReadSongDocument(Make({{"a.flac", "x", false}, {"SONG.XML", "doc"}})));
  try {
    ReadSongDocument(Make({{"other.xml", "doc"}}));
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("no song document"));
  }
}

TEST(FindFileIgnoringCase, TakesTheNewestSpelling) {
  test::TempDir dir;
  EXPECT_FALSE(FindFileIgnoringCase(dir.Path(), "song.xml"));
  const fs::path upper = dir.Path() / "SONG.XML";
  const fs::path lower = dir.Path() / "song.xml";
  test::WriteFile(upper, "a");
  EXPECT_EQ(upper, FindFileIgnoringCase(dir.Path(), "song.xml"));
  // A stale lower-case document left by an earlier run must not win.
  test::WriteFile(lower, "b");
  fs::last_write_time(lower, fs::last_write_time(upper) - std::chrono::hours(1));
  EXPECT_EQ(upper, FindFileIgnoringCase(dir.Path(), "Song.xml"));
  fs::last_write_time(lower, fs::last_write_time(upper) + std::chrono::hours(1));
  EXPECT_EQ(lower, FindFileIgnoringCase(dir.Path(), "Song.xml"));
}

}  // namespace
}  // namespace morvel
