// Writes an arrangement file for the user to edit: commented, in a fixed
// order, every part with the fields it sets, so that ReadArrangement gives
// back what was written.
#pragma once

#include <string>
#include <string_view>

#include "song/arrangement.h"

namespace morvel {

/// The file's text for `arrangement`. Names are written as TOML strings
/// with every quote, backslash and control character escaped, so any name
/// reads back as it was, but for bytes that are no UTF-8, which read back
/// as ArrangementName gives them.
std::string WriteArrangement(const Arrangement& arrangement);

/// `text` as a TOML basic string, in double quotes.
std::string TomlString(std::string_view text);

}  // namespace morvel
