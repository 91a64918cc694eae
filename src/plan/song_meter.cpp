/*
 * Fits the song's own meter into the settings in two steps, then checks the result as a whole. The
 * signature goes first because the line value is worked out from whichever denominator the
 * settings hold by then, the song's or the one already there. A value that fails its check leaves
 * its setting alone and adds a note.
 */
#include "plan/song_meter.h"

#include <algorithm>

#include "core/choices.h"

namespace morvel {
namespace {

bool IsPowerOfTwoLineValue(int32_t value) {
  return std::find(kLineNoteValues.begin(), kLineNoteValues.end(), value) !=
         kLineNoteValues.end();
}

bool IsDenominator(int32_t value) {
  return std::find(kDenominators.begin(), kDenominators.end(), value) !=
         kDenominators.end();
}

}  // namespace

std::vector<std::string> ApplySongMeter(const SongData& song,
                                        const ReadableRequest& request,
                                        ConversionSettings& settings) {
  std::vector<std::string> notes;
  // Kept so that a failed bar check can undo both steps together.
  const ConversionSettings before = settings;
  if (!request.UserMeter && song.SignatureNumerator &&
      song.SignatureDenominator) {
    if (*song.SignatureNumerator >= kMinNumerator &&
        *song.SignatureNumerator <= kMaxNumerator &&
        IsDenominator(*song.SignatureDenominator)) {
      settings.TimeSignatureNumerator = *song.SignatureNumerator;
      settings.TimeSignatureDenominator = *song.SignatureDenominator;
    } else {
      notes.push_back("the song's time signature " +
                      std::to_string(*song.SignatureNumerator) + "/" +
                      std::to_string(*song.SignatureDenominator) +
                      " cannot be written; kept " +
                      std::to_string(settings.TimeSignatureNumerator) + "/" +
                      std::to_string(settings.TimeSignatureDenominator));
    }
  }
  // Four lines per beat under a denominator of 4 give 4 * 4 = 16, a line of 1/16; under 8 they
  // give 32. The product is taken in 64 bits so that a large count cannot overflow.
  if (!request.UserLineValue && song.LinesPerBeat) {
    // A beat is one note of the signature's denominator.
    const int64_t value =
        int64_t{*song.LinesPerBeat} * settings.TimeSignatureDenominator;
    // The range test must come before the cast, which could otherwise turn a large product into an
    // accepted value.
    if (value > 0 && value <= 128 &&
        IsPowerOfTwoLineValue(static_cast<int32_t>(value))) {
      settings.LineNoteValue = static_cast<int32_t>(value);
    } else {
      notes.push_back("the song's " + std::to_string(*song.LinesPerBeat) +
                      " lines per beat give no note value from 1/2 to "
                      "1/128; kept one line as 1/" +
                      std::to_string(settings.LineNoteValue));
    }
  }
  // Values that pass singly can still clash, so this runs last; notes already added stay.
  if (!LinesPerBarProblem(settings).empty()) {
    settings = before;
    notes.push_back(
        "the song's meter gives no whole line per bar; kept the "
        "chosen one");
  }
  return notes;
}

}  // namespace morvel
