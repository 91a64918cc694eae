/*
 * Turns the head of a fuzz input into conversion settings and score choices, and builds such a
 * head for seed inputs. Masks, modulo and table lookups bring each byte into range, so no input is
 * rejected here. TakeSettings reads the first block and TakeScoreChoices the one behind it;
 * neither is given a length, so the caller must check the size first. HeadBytes writes the same
 * layout, so a byte that moves in a reader must move there too.
 */
#include "fuzz/fuzz_settings.h"

#include <set>

namespace morvel::fuzz {
namespace {

bool Bit(uint8_t byte, int bit) { return ((byte >> bit) & 1) != 0; }

std::set<int> Tracks(const uint8_t* mask) {
  // Low byte first, bit 0 for track 1: the bytes 0x05, 0x01 give tracks 1, 3 and 9.
  const unsigned bits = mask[0] | (unsigned{mask[1]} << 8);
  std::set<int> tracks;
  for (int track = 1; track <= kMaxTracks; ++track)
    if (((bits >> (track - 1)) & 1) != 0) tracks.insert(track);
  return tracks;
}

}  // namespace

// Layout: numerator, denominator and line value, seven switches, key, two
// bytes of "converted" flags, then one byte per track (clef, octave shift).
void TakeSettings(const uint8_t* bytes, ConversionSettings& settings,
                  TrackSettings& tracks) {
  settings.TimeSignatureNumerator = 2 + bytes[0] % 15;
  settings.TimeSignatureDenominator = kDenominators[bytes[1] & 3];
  // Uses the bits above the denominator's two: 13 picks denominator entry 1 and line value entry
  // 3.
  settings.LineNoteValue =
      kLineNoteValues[(bytes[1] >> 2) % kLineNoteValues.size()];
  settings.DottedNotes = Bit(bytes[2], 0);
  settings.TieNotes = Bit(bytes[2], 1);
  settings.SharpAccidentals = Bit(bytes[2], 2);
  settings.IndentFirstBar = Bit(bytes[2], 3);
  settings.BraceGroup = Bit(bytes[2], 4);
  settings.BracketGroup = Bit(bytes[2], 5);
  settings.MajorMode = Bit(bytes[2], 6);
  settings.KeyName = kKeyNames[bytes[3] % kKeyNames.size()];
  const unsigned used = bytes[4] | (unsigned{bytes[5]} << 8);
  for (int track = 1; track <= kMaxTracks; ++track) {
    TrackSetting& staff = tracks[track];
    const uint8_t choice = bytes[5 + track];
    staff.Used = ((used >> (track - 1)) & 1) != 0;
    staff.Clef = 1 + (choice & 3);
    // Gives -3 to 3; a byte of 16 yields 4 % 7 - 3 = 1, with clef 1 from its low bits.
    staff.OctaveShift = (choice >> 2) % 7 - 3;
  }
}

void TakeScoreChoices(const uint8_t* bytes, ReadableRequest& readable,
                      ScoreChoices& choices) {
  const uint8_t bits = bytes[0];
  const uint8_t hearing = bytes[7];
  static constexpr ScoreFormat kFormats[] = {
      ScoreFormat::LilyPond, ScoreFormat::MusicXml, ScoreFormat::Mxl,
      ScoreFormat::LilyPond};
  choices = {};
  choices.Format = kFormats[(bits >> 1) & 3];
  // Drops whatever the caller set before, so a field such as FileTitle must be filled in after
  // this call.
  readable = {};
  readable.Enabled = (bits & kReadable) != 0;
  readable.BeatRhythm = (bits & kBeatRhythm) != 0;
  readable.ForceDrums = Tracks(bytes + 1);
  readable.NoDrums = Tracks(bytes + 3);
  // The command line takes these without --readable, where they change
  // nothing.
  readable.InactiveTracks = (hearing & kInactiveTracks) != 0;
  readable.OffColumns = (hearing & kOffColumns) != 0;
  // The fields below keep their defaults from the resets above.
  if (!readable.Enabled) return;
  readable.UserMeter = (bits & kUserMeter) != 0;
  readable.UserLineValue = (bits & kUserLineValue) != 0;
  readable.UserClefs = Tracks(bytes + 5);
  readable.UserOctaves = readable.UserClefs;
  readable.UserKey = (hearing & kUserKey) != 0;
  readable.UserAccidentals = (hearing & kUserAccidentals) != 0;
  choices.Parts =
      (bits & kParts) != 0 && choices.Format == ScoreFormat::LilyPond;
  choices.LongScoreName = (bits & kLongScoreName) != 0;
}

std::string HeadBytes(uint8_t choices, uint8_t hearing) {
  // 4/4, 1/16, dots, ties, sharps, indent, major, key C, all converted,
  // treble clef and octave shift 1.
  std::string bytes = {2, 1 | (3 << 2), 0x4F, 0, '\xFF', '\xFF'};
  bytes.append(kMaxTracks, static_cast<char>(4 << 2));
  bytes += static_cast<char>(choices);
  // Zeroes the three track masks between the first and last choice byte.
  bytes.append(kScoreChoiceBytes - 2, '\0');
  bytes += static_cast<char>(hearing);
  return bytes;
}

}  // namespace morvel::fuzz
