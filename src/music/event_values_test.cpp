/*
 * Checks that EventValues behaves as a std::vector<NoteValue> does, whether its values lie in
 * place or in its vector. For sizes 0 to 6 it builds the same content by push_back and by
 * conversion, then copies, assigns, moves, extends and clears it, comparing with a plain vector
 * along the way.
 */
#include "music/event_values.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace morvel::music {
namespace {

// Values 1/1, 1/2, ... of `count`, the third dotted and the fifth a
// triplet, so that a misplaced value shows.
std::vector<NoteValue> ValuesOf(size_t count) {
  std::vector<NoteValue> values;
  // Bases double from 1, so no two values are equal and a swapped pair fails the comparison.
  for (size_t i = 0; i < count; ++i)
    values.push_back({1 << i, i == 2 ? 1 : 0, i == 4});
  return values;
}

TEST(EventValues, HoldsAnyCountInPlaceOrBeyondAsTheVectorDoes) {
  // In place up to three, a vector beyond, and the step between them.
  for (size_t count = 0; count <= 6; ++count) {
    SCOPED_TRACE(std::to_string(count) + " values");
    const std::vector<NoteValue> expected = ValuesOf(count);
    EventValues pushed;
    // The fourth push moves the three values in place over to the vector before adding its own.
    for (const NoteValue& value : expected) pushed.push_back(value);
    const EventValues converted = expected;
    const EventValues* both[] = {&pushed, &converted};
    for (const EventValues* values : both) {
      EXPECT_EQ(*values, expected);
      EXPECT_EQ(count, values->size());
      EXPECT_EQ(count == 0, values->empty());
      EXPECT_EQ(expected,
                std::vector<NoteValue>(values->begin(), values->end()));
      // front() and back() need at least one value.
      if (count > 0) {
        EXPECT_EQ(expected.front(), values->front());
        EXPECT_EQ(expected.back(), values->back());
        EXPECT_EQ(expected[count / 2], (*values)[count / 2]);
      }
    }

    EventValues copied = pushed;
    EXPECT_EQ(copied, pushed);
    // Starts with five values, held in the vector, so that assigning a shorter list must also
    // bring the reads back in place.
    EventValues assigned = ValuesOf(5);
    assigned = pushed;
    EXPECT_EQ(assigned, expected);
    EventValues moved = std::move(copied);
    EXPECT_EQ(moved, expected);
    EXPECT_TRUE(copied.empty());  // NOLINT(bugprone-use-after-move): left empty
    EventValues moveAssigned = ValuesOf(1);
    moveAssigned = std::move(moved);
    EXPECT_EQ(moveAssigned, expected);
    // Grows on from where it stands.
    moveAssigned.push_back({128, 0, false});
    // At a count of 3 this push is the one that leaves the in-place storage, here on an object
    // that was itself moved into.
    std::vector<NoteValue> longer = expected;
    longer.push_back({128, 0, false});
    EXPECT_EQ(moveAssigned, longer);
    moveAssigned.clear();
    EXPECT_TRUE(moveAssigned.empty());
  }
  // Unequal sizes settle the comparison before any value is read; the next check differs only in
  // the dots of its second value.
  EXPECT_FALSE(EventValues(ValuesOf(2)) == ValuesOf(3));
  EXPECT_FALSE((EventValues{{4, 0}, {8, 0}}) == (EventValues{{4, 0}, {8, 1}}));
  EXPECT_EQ((EventValues{{4, 0}, {8, 1}}),
            (std::vector<NoteValue>{{4, 0}, {8, 1}}));
}

}  // namespace
}  // namespace morvel::music
