/*
 * Converts a small one-track song in memory and checks the voice, events and message handed back.
 */
#include "run/direct_conversion.h"

#include <gtest/gtest.h>

#include "support/song_builder.h"

namespace morvel {
namespace {

using test::OneTrackSong;
using test::TempDir;
using test::WriteSong;

TEST(ConvertSong, RecordsTheEventsOfEachVoice) {
  TempDir dir;
  WriteSong(dir.Path() / "tune.xrns",
            OneTrackSong({{0, {"C-4"}}, {8, {"E-4"}}}));
  const SongConversion conversion =
      ConvertSong((dir.Path() / "tune.xrns").string(), {}, {}, "", true);
  ASSERT_TRUE(conversion.HasScore) << conversion.Message;
  EXPECT_EQ(std::vector<int>{1}, conversion.VoiceTracks);
  ASSERT_EQ(2u, conversion.Events.size());
  EXPECT_EQ("C-4", conversion.Events[0].Text);
  // The notes are placed at 0 and 8, so the first lasts 8 - 0 = 8 lines.
  EXPECT_EQ(8, conversion.Events[0].Lines);
  EXPECT_EQ("E-4", conversion.Events[1].Text);
  // rfind from position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(0u, conversion.Message.rfind("Conversion finished!", 0));
}

}  // namespace
}  // namespace morvel
