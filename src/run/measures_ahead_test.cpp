/*
 * Checks the hand-over of measures from the building thread to the writer. Counted stands in for
 * the building of a score and can fail at a chosen measure, while Numbers plays the writer and
 * collects what arrives. The tests cover order, a failure halfway, a writer that quits early and
 * parts asked for in the wrong order.
 */
#include "run/measures_ahead.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace morvel {
namespace {

// Builds `counts[part]` measures for each part, numbered from 1, the last
// marked; throws once it reaches measure `failAt` of part `failPart`.
music::PartMeasures Counted(std::vector<int> counts, size_t failPart = 99,
                            int failAt = 0) {
  // The counts are captured by value because the returned function runs on the builder's thread
  // after this call has ended.
  return
      [counts, failPart, failAt](size_t part, const music::MeasureSink& sink) {
        for (int number = 1; number <= counts.at(part); ++number) {
          if (part == failPart && number == failAt)
            throw std::runtime_error("bad row in part " + std::to_string(part));
          music::Measure measure;
          measure.Number = number;
          measure.Voices.push_back({music::Event{}});
          // The mark ends a part for the reader: without it the writer would go on to take the
          // next part's batch.
          measure.Last = number == counts[part];
          sink(std::move(measure));
        }
      };
}

std::vector<int> Numbers(const music::PartMeasures& measures, size_t part) {
  std::vector<int> numbers;
  measures(part, [&](music::Measure&& measure) {
    // Each measure was built with one voice, so this shows that its contents came through the
    // moves between threads.
    EXPECT_EQ(measure.Voices.size(), 1u);
    numbers.push_back(measure.Number);
  });
  return numbers;
}

// The part of 1000 measures makes eight batches of at most 128, twice what may wait, so the
// builder has to pause for the writer.
TEST(MeasuresAhead, HandsEachPartItsOwnMeasuresInOrder) {
  // One measure, a few, and more than many batches hold.
  const std::vector<int> counts{1, 5, 1000, 33};
  MeasuresAhead ahead(Counted(counts), counts.size());
  const music::PartMeasures measures = ahead.Measures();
  for (size_t part = 0; part < counts.size(); ++part) {
    const std::vector<int> numbers = Numbers(measures, part);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(counts[part])) << part;
    for (size_t i = 0; i < numbers.size(); ++i)
      EXPECT_EQ(numbers[i], static_cast<int>(i) + 1);
  }
  // Finish rethrows a failure of the building, so a clean return also shows that there was none.
  ahead.Finish();
}

TEST(MeasuresAhead, AFailedBuildReachesTheWriterAfterTheMeasuresBeforeIt) {
  MeasuresAhead ahead(Counted({3, 500}, 1, 400), 2);
  const music::PartMeasures measures = ahead.Measures();
  EXPECT_EQ(Numbers(measures, 0).size(), 3u);
  int taken = 0;
  EXPECT_THROW(
      {
        try {
          measures(1, [&](music::Measure&&) { ++taken; });
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "bad row in part 1");
          throw;
        }
      },
      std::runtime_error);
  // Measure 400 fails, so 399 were built: three full batches make 384, and the 15 left in the
  // unfinished batch are handed over before the failure is stored.
  EXPECT_EQ(taken, 399);
  // The stored failure is kept after the writer has seen it, so Finish throws it again.
  EXPECT_THROW(ahead.Finish(), std::runtime_error);
}

TEST(MeasuresAhead, AWriterThatStopsEarlyLeavesNothingWaiting) {
  // The builder is far ahead and waits on a full queue; destroying the
  // object must wake and end it rather than hang.
  MeasuresAhead ahead(Counted({100000, 100000}), 2);
  const music::PartMeasures measures = ahead.Measures();
  EXPECT_THROW(measures(0,
                        [](music::Measure&& measure) {
                          if (measure.Number == 10)
                            throw std::runtime_error("disk full");
                        }),
               std::runtime_error);
}

// Part 1 is refused before any batch is taken, since the next part due is 0.
TEST(MeasuresAhead, RefusesPartsOutOfOrder) {
  MeasuresAhead ahead(Counted({2, 2}), 2);
  const music::PartMeasures measures = ahead.Measures();
  EXPECT_THROW(Numbers(measures, 1), std::logic_error);
}

}  // namespace
}  // namespace morvel
