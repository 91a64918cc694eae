/*
 * Turns a part's drum pieces into legend lines, top of the staff first, each with its note head,
 * title and place in words. LegendOrder sets the order, and the place is worked out from the
 * piece's step and octave alone.
 */
#include "music/drum_legend.h"

#include <array>
#include <string_view>

#include "music/drum_kit.h"

namespace morvel::music {

DrumHead HeadOf(const DrumPiece& piece) {
  // Unknown is tested first, so it outranks Cross.
  if (piece.Unknown) return DrumHead::Triangle;
  return piece.Cross ? DrumHead::Cross : DrumHead::Normal;
}

std::string PlaceOf(const DrumPiece& piece) {
  // Steps above the bottom line, E4.
  const int step =
      piece.DisplayOctave * 7 +
      static_cast<int>(std::string_view("CDEFGAB").find(piece.DisplayStep)) -
      (4 * 7 + 2);
  static constexpr std::array<std::string_view, 9> kOnStaff = {
      "bottom line", "bottom space", "2nd line",  "2nd space", "middle line",
      "3rd space",   "4th line",     "top space", "top line"};
  if (step >= 0 && step < static_cast<int>(kOnStaff.size()))
    return std::string(kOnStaff[static_cast<size_t>(step)]);
  const bool above = step > 8;
  const int beyond = above ? step - 8 : -step;  // steps off the staff
  const std::string side = above ? " above" : " below";
  if (beyond == 1) return "space" + side;
  // Ledger lines fall on even distances, spaces on odd ones. A5 is step 10, so beyond is 2:
  // "ledger line above". B5 is 3 beyond: "space beyond ledger line above".
  const int ledgers = beyond / 2;
  const std::string lines =
      ledgers == 1 ? "ledger line" : std::to_string(ledgers) + " ledger lines";
  return (beyond % 2 == 0 ? "" : "space beyond ") + lines + side;
}

std::vector<LegendLine> DrumLegend(const Part& part) {
  std::vector<LegendLine> legend;
  for (const DrumPiece* piece : LegendOrder(part))
    legend.push_back(
        {piece, HeadOf(*piece), PieceTitle(part, *piece), PlaceOf(*piece)});
  return legend;
}

}  // namespace morvel::music
