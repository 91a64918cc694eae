#include "music/key_signature.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace morvel::music {
namespace {

TEST(KeyFifths, CountsTheSharpsAndFlatsOfEachKey) {
  struct Case {
    const char* key;
    bool major;
    int fifths;
  };
  const Case cases[] = {
      {"C", true, 0},    {"G", true, 1},    {"B", true, 5},
      {"Fis", true, 6},  {"Cis", true, 7},  {"F", true, -1},
      {"Bes", true, -2}, {"As", true, -4},  {"Ces", true, -7},
      {"A", false, 0},   {"E", false, 1},   {"Fis", false, 3},
      {"D", false, -1},  {"Es", false, -6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.fifths, KeyFifths(KeyNamed(c.key, c.major)))
        << c.key << (c.major ? " major" : " minor");
  for (const char* bad : {"", "H", "Cx", "cis"})
    EXPECT_THROW(KeyNamed(bad, true), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace morvel::music
