// Reads an arrangement file: TOML, checked key by key, so that a typo or a
// value out of range is refused with its line rather than ignored.
#pragma once

#include <string_view>

#include "song/arrangement.h"

namespace morvel {

/// The arrangement in `text`, the whole of a file named `fileName` (for
/// messages). Throws ArrangementError, naming the file, line and key, at the
/// first fault it meets: a syntax error, an unknown key, a value of the wrong
/// type or out of range, a track in two parts, an unknown version.
Arrangement ReadArrangement(std::string_view text, std::string_view fileName);

}  // namespace morvel
