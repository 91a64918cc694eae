// A score's measures built on a thread of their own, ahead of the writer
// that renders them: building a part (walking the song, choosing values,
// voices and brackets) and writing its text take about as long as each
// other, so on two cores the one hides the other. A few batches of
// measures wait at most, so memory stays small however long a part is.
#pragma once

#include <cstddef>
#include <memory>

#include "music/music_score.h"

namespace morvel {

class MeasuresAhead {
 public:
  /// Starts building the measures of parts 0 to `parts` - 1 in order with
  /// `build`, which must stay usable, as must all it refers to, until
  /// Finish returns or the object is destroyed.
  MeasuresAhead(music::PartMeasures build, size_t parts);
  /// Stops the building where it is and waits for it.
  ~MeasuresAhead();
  MeasuresAhead(const MeasuresAhead&) = delete;
  MeasuresAhead& operator=(const MeasuresAhead&) = delete;

  /// The measures for a writer that asks for the parts in order, each once
  /// (std::logic_error otherwise). A call rethrows what the building threw.
  /// Valid while the object lives.
  music::PartMeasures Measures();

  /// Waits until the building has ended: what it counted is then complete.
  void Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvel
