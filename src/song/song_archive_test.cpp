/*
 * Builds small ZIP files on disk and checks what unpacking them, or reading the song document in
 * place, leaves behind. Each fixture test writes an archive under one temporary directory, runs
 * the code against a second one, then compares the files, the reported problems and the chosen
 * document. The choice of document is also tested on bare name lists, without an archive.
 */
#include "song/song_archive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recording_observer.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

// Archives go under source and are unpacked into target, so a test can tell an escaped file from
// an extracted one. Make uses one fixed path, so a second call in a test names the same file as
// the first.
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
  const Extraction first = ExtractEntries(song, target.Path());
  EXPECT_TRUE(first.Problems.empty());
  EXPECT_EQ(target.Path() / "Song.xml", first.SongDocument);
  EXPECT_EQ("<RenoiseSong/>", test::ReadFile(target.Path() / "Song.xml"));
  EXPECT_EQ("kick",
            test::ReadFile(target.Path() / "SampleData/Drums/kick.flac"));
  // A second extraction replaces what the first wrote.
  test::WriteFile(target.Path() / "Song.xml", "changed since");
  // The rename inside ExtractEntries replaces an existing file, so unpacking over earlier output
  // is no problem entry.
  EXPECT_TRUE(ExtractEntries(song, target.Path()).Problems.empty());
  EXPECT_EQ("<RenoiseSong/>", test::ReadFile(target.Path() / "Song.xml"));
}

TEST_F(Archive, SkipsEntriesLeadingOutsideAndReportsOnce) {
  // SafeComponents turns backslashes into slashes and refuses a name at its first ".." part. All
  // three names therefore fail, even the one that first descends into "a", while Song.xml is still
  // written.
  const fs::path song = Make({{"../escape.txt", "x"},
                              {"a/../../escape2.txt", "x"},
                              {"..\\escape3.txt", "x"},
                              {"Song.xml", "doc"}});
  EXPECT_EQ(3u, ExtractEntries(song, target.Path()).Problems.size());
  EXPECT_EQ("doc", test::ReadFile(target.Path() / "Song.xml"));
  EXPECT_FALSE(fs::exists(source.Path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(target.Path().parent_path() / "escape.txt"));

  test::RecordingObserver observer;
  ExtractSongArchive(song, target.Directory(), observer);
  // Three problems are reported one by one, but the message is shown once, after that loop.
  EXPECT_EQ(std::vector<std::string>{"Error while unzip RNS-File!"},
            observer.Messages);
}

TEST_F(Archive, NeverWritesThroughASymbolicLink) {
  const fs::path outside = source.Path() / "outside.txt";
  test::WriteFile(outside, "keep");
  fs::create_directory_symlink(source.Path(), target.Path() / "linked");
  fs::create_symlink(outside, target.Path() / "Song.xml");
  const fs::path song =
      Make({{"linked/outside.txt", "bad"}, {"Song.xml", "doc"}});
  // Only "linked/outside.txt" fails, because MakeDirectories refuses a symbolic link as a parent
  // directory. The link at Song.xml is the final component, so the rename replaces the link itself
  // and its target keeps its text.
  EXPECT_EQ(1u, ExtractEntries(song, target.Path()).Problems.size());
  EXPECT_EQ("keep", test::ReadFile(outside));
  EXPECT_FALSE(fs::is_symlink(target.Path() / "Song.xml"));
  EXPECT_EQ("doc", test::ReadFile(target.Path() / "Song.xml"));
}

TEST_F(Archive, ReportsFilesThatAreNoArchive) {
  test::WriteFile(source.Path() / "not.xrns", "plain text");
  for (const char* name : {"not.xrns", "missing.xrns"}) {
    const Extraction extraction =
        ExtractEntries((source.Path() / name).string(), target.Path());
    EXPECT_EQ(1u, extraction.Problems.size()) << name;
    EXPECT_FALSE(extraction.SongDocument) << name;
  }
  // ExtractEntries returns as soon as opening fails, before it creates a directory or file.
  EXPECT_TRUE(fs::is_empty(target.Path()));
}

TEST_F(Archive, ReadsTheSongDocumentIntoMemory) {
  EXPECT_EQ("doc", ReadSongDocument(
                       Make({{"a.flac", "x", false}, {"SONG.XML", "doc"}})));
  try {
    ReadSongDocument(Make({{"other.xml", "doc"}}));
    // Reached only if nothing was thrown; an archive without a song document must end in the
    // handler below.
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what()).find("no song document"));
  }
}

TEST(ChooseSongDocument, PrefersRenoisesOwnNameThenTheFirstSpelling) {
  struct Case {
    std::vector<std::string> names;
    std::optional<size_t> chosen;
  };
  // The first row shows an exact "Song.xml" at 1 beating an earlier spelling at 0. In the fourth,
  // names are compared whole, so a "Song.xml" in a subdirectory does not count.
  const Case cases[] = {
      {{"SONG.XML", "Song.xml", "song.xml"}, 1},
      {{"a.flac", "SONG.XML", "song.xml"}, 1},
      {{"Song.xml"}, 0},
      {{"sub/Song.xml", "Song.xml.bak", "other.xml"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.chosen, ChooseSongDocument(c.names))
        << ::testing::PrintToString(c.names);
}

TEST_F(Archive, UnpackingAndReadingInPlaceTakeTheSameDocument) {
  // The names differ only in case, so they stay three separate files only on a case-sensitive file
  // system.
  const fs::path song = Make(
      {{"SONG.XML", "upper"}, {"Song.xml", "renoise"}, {"song.xml", "lower"}});
  const Extraction extraction = ExtractEntries(song, target.Path());
  ASSERT_TRUE(extraction.SongDocument);
  EXPECT_EQ("renoise", test::ReadFile(*extraction.SongDocument));
  EXPECT_EQ("renoise", ReadSongDocument(song));
}

}  // namespace
}  // namespace morvel
