/*
 * Reads key names into a tonic letter, an alteration and a mode, and does the rest by counting
 * fifths. Letters are numbered 0 to 6 from C, and that number indexes the tables of fifths and
 * semitones by letter. Moving a key and spelling a pitch both start from KeyFifths, so a change
 * there changes them too.
 */
#include "music/key_signature.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "song/note_cell.h"

namespace morvel::music {

Key KeyNamed(std::string_view name, bool major) {
  static constexpr std::string_view kLetters = "CDEFGAB";
  const auto invalid = [&name] {
    return std::invalid_argument("\"" + std::string(name) +
                                 "\" is no key name");
  };
  if (name.empty() || kLetters.find(name[0]) == std::string_view::npos)
    throw invalid();
  Key key;
  key.TonicStep = static_cast<int32_t>(kLetters.find(name[0]));
  key.Major = major;
  const std::string_view suffix = name.substr(1);
  if (suffix == "is")
    key.TonicAlter = 1;
  else if (suffix == "es" || suffix == "s")
    key.TonicAlter = -1;
  else if (!suffix.empty())
    throw invalid();
  return key;
}

int32_t KeyFifths(const Key& key) {
  // Fifths above C of each letter's major key: F is -1, B 5.
  static constexpr int32_t kLetterFifths[] = {0, 2, 4, -1, 1, 3, 5};
  // Altering the tonic by a semitone is worth seven fifths: Fis major is -1 + 7 = 6. A minor is 3
  // - 3 = 0.
  const int32_t fifths = kLetterFifths[key.TonicStep] + 7 * key.TonicAlter;
  return key.Major ? fifths : fifths - 3;
}

Key TransposedKey(const Key& key, int32_t semitones) {
  // A semitone up is seven fifths up; the major key of each number of
  // fifths from -6 to 5.
  static constexpr int32_t kMajorStep[] = {4, 1, 5, 2, 6, 3, 0, 4, 1, 5, 2, 6};
  static constexpr int32_t kMajorAlter[] = {-1, -1, -1, -1, -1, 0,
                                            0,  0,  0,  0,  0,  0};
  // A minor key's signature is its relative major's.
  int32_t fifths = KeyFifths(key) + 7 * semitones;
  // Wraps into -6 to 5; the inner + 12 mends the negative remainder of a move down. Fis major
  // moved by 0 has 6 fifths, which become -6, Ges major.
  fifths = ((fifths + 6) % 12 + 12) % 12 - 6;
  const auto major = static_cast<size_t>(fifths + 6);
  Key moved{kMajorStep[major], kMajorAlter[major], true};
  if (key.Major) return moved;
  // The relative minor: a minor third below its major.
  const int32_t step = (moved.TonicStep + 5) % 7;
  const int32_t semitone =
      kLetterSemitones[static_cast<size_t>(moved.TonicStep)] +
      moved.TonicAlter - 3;
  int32_t alter =
      ((semitone - kLetterSemitones[static_cast<size_t>(step)]) % 12 + 12) % 12;
  // C minor moved down two finds Des major, so step 6 (B) and semitone -2: alter is 11 here and
  // becomes -1, Bes.
  if (alter > 6) alter -= 12;
  return {step, alter, false};
}

Pitch SpellInKey(int32_t pitch, const Key& key) {
  // The order sharps, and backwards flats, join a signature.
  static constexpr int32_t kSharpOrder[] = {3, 0, 4, 1, 5, 2, 6};
  const int32_t fifths = KeyFifths(key);
  int32_t signature[7] = {};
  for (int32_t i = 0; i < std::min(7, std::abs(fifths)); ++i)
    signature[kSharpOrder[fifths > 0 ? i : 6 - i]] = fifths > 0 ? 1 : -1;
  const int32_t pitchClass = ((pitch % 12) + 12) % 12;
  const auto spells = [pitchClass](int32_t step, int32_t alter) {
    return ((kLetterSemitones[step] + alter) % 12 + 12) % 12 == pitchClass;
  };
  // Call it only once spells has matched: the division is then exact, below zero too. Pitch 0 as
  // B# gives (0 - 11 - 1) / 12 = -1.
  const auto spelled = [pitch](int32_t step, int32_t alter) {
    return Pitch{step, alter, (pitch - kLetterSemitones[step] - alter) / 12};
  };
  for (int32_t step = 0; step < 7; ++step)
    if (spells(step, signature[step])) return spelled(step, signature[step]);
  if (!key.Major) {
    const int32_t leading = (key.TonicStep + 6) % 7;
    if (spells(leading, signature[leading] + 1))
      return spelled(leading, signature[leading] + 1);
  }
  // White keys come before altered letters, or pitch 53 in G major would be E# instead of F.
  for (int32_t step = 0; step < 7; ++step)
    if (spells(step, 0)) return spelled(step, 0);
  const int32_t alter = fifths >= 0 ? 1 : -1;
  for (int32_t step = 0; step < 7; ++step)
    if (spells(step, alter)) return spelled(step, alter);
  throw std::logic_error("no spelling of pitch " + std::to_string(pitch));
}

}  // namespace morvel::music
