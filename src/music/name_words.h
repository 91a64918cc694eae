// The words of a track, instrument or sample name, as the name guesses
// (drum pieces, instruments, part names) read them: cut at blanks and
// signs, at a capital after a small letter ("TranceBD055" is "trance",
// "bd", "055") and between letters and digits, lower-cased.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel {

/// The words of `name`, in order, lower-cased (ASCII only).
std::vector<std::string> NameWords(std::string_view name);

/// The words of `name` joined by single blanks, with a blank at each end
/// (" trance bd 055 "), for HasNameKey.
std::string JoinedWords(std::string_view name);

/// Whether `joined` (as JoinedWords gives it) holds `key`, one or more
/// lower-case words split by single blanks: as whole words, or with
/// `inside` anywhere, within a word too ("drum" in "basicbassdrum").
bool HasNameKey(std::string_view joined, std::string_view key, bool inside);

/// `key` as a whole word of a JoinedWords text: " key ", or `key` alone
/// when it may stand `inside` a word.
std::string SoughtKey(std::string_view key, bool inside);

}  // namespace morvel
