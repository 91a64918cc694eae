/*
 * Builds song archives in a temporary folder and reads their track names back, then checks that a
 * failed read names its path.
 */
#include "run/song_tracks.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/song_builder.h"

namespace morvel {
namespace {

TEST(ReadTrackNames, GivesTheSongsNamesWithoutRenoisesDefaults) {
  test::TempDir dir;
  test::SongHead head;
  // Only "Track " followed by digits alone counts as a default, so "Track" and "Track 7b" stay.
  // The control character and the invalid byte each become U+FFFD.
  head.Tracks = {"Bass",  "Track 02", "Lead &lt;1&gt;", "",
                 "Track", "Track 7b", "Bell\x01\xFF"};
  test::WriteSong(dir.Path() / "song.xrns",
                  test::SongWithHead(head, std::vector<test::FixtureTrack>(7)));
  EXPECT_EQ(
      (std::vector<std::string>{"Bass", "", "Lead <1>", "", "Track", "Track 7b",
                                "Bell\xEF\xBF\xBD\xEF\xBF\xBD"}),
      ReadTrackNames((dir.Path() / "song.xrns").string()));
}

TEST(ReadTrackNames, NamesTheArchiveItCannotRead) {
  test::TempDir dir;
  const std::string missing = (dir.Path() / "gone.xrns").string();
  const std::string notZip = (dir.Path() / "text.xrns").string();
  test::WriteFile(notZip, "no archive");
  for (const std::string& path : {missing, notZip}) {
    try {
      ReadTrackNames(path);
      // Reached only when nothing was thrown; the failure is recorded and the loop goes on to the
      // next path.
      ADD_FAILURE() << path << " was read";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string::npos, std::string(error.what()).find(path))
          << error.what();
    }
  }
}

}  // namespace
}  // namespace morvel
