/*
 * Turns playing flags and a swing percentage into printed words.
 */
#include "notation/playing_texts.h"

namespace morvel {

// Keep the flags in step with HasPlayingTexts: PlayingMarks asks it first, so a flag tested only
// here prints nothing alone.
std::vector<std::string_view> PlayingTexts(const music::Playing& plays) {
  std::vector<std::string_view> texts;
  if (plays.Vibrato) texts.push_back("vib.");
  if (plays.Reversed) texts.push_back("rev.");
  if (plays.Arpeggio) texts.push_back("arp.");
  return texts;
}

std::string SwingText(int32_t percent) {
  std::string text = "Swing ";
  text += std::to_string(percent);
  text += "%";
  return text;
}

}  // namespace morvel
