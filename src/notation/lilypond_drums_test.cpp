#include "notation/lilypond_drums.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace morvel {
namespace {

// Each piece is a note of its own in drum mode: two of one name would
// sound and stand as one.
TEST(LilyPondDrumName, GivesEachPieceANameOfItsOwn) {
  std::set<std::string_view> names;
  for (const music::DrumPiece* piece : music::KitPieces()) {
    const std::string_view name = LilyPondDrumName(piece->Piece);
    EXPECT_FALSE(name.empty()) << piece->Title;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  EXPECT_EQ("bd", LilyPondDrumName(music::KitPiece::BassDrum));
  EXPECT_EQ("hho", LilyPondDrumName(music::KitPiece::OpenHiHat));
  EXPECT_EQ("perca", LilyPondDrumName(music::KitPiece::Percussion1));
}

}  // namespace
}  // namespace morvel
