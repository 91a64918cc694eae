// The bar being filled for the voice the measure writer is writing.
#pragma once

#include <cstdint>
#include <string>

namespace morvel {

struct VoiceCursor {
  std::string BarText;
  int32_t BarPosition = 0;
  int32_t LinesPerBar = 0;
  std::string LastDuration;
  std::string PreviousPitch;
};

}  // namespace morvel
