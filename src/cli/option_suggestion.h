// "Did you mean" for mistyped options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvel::cli {

/// Edits (insert, delete, replace, swap of neighbours) that turn `a` into `b`.
size_t EditDistance(std::string_view a, std::string_view b);

/// The known option closest to `typed` ("--verfy", "--output-dir=x"), when it
/// is close enough to be a slip of the keyboard; nothing otherwise.
std::optional<std::string> SuggestOption(std::string_view typed,
                                         const std::vector<std::string>& known);

}  // namespace morvel::cli
