/*
 * Writes the parts of a LilyPond score that depend on settings and the track table, not on notes.
 * The header comes first, then each voice's opening, which leaves a brace open for the bars that
 * follow, and the score blocks last, since they refer back to the voices by name. VoiceName
 * supplies that name on both sides, so definition and reference match.
 */
#include "notation/score_document.h"

#include <ctime>

#include "core/choices.h"
#include "core/text.h"
#include "notation/score_file.h"

namespace morvel {
namespace {

// Capitals mark major and small letters minor: "Cis" gives "Cis Major", while "As" in minor gives
// "as Minor".
std::string HeaderKeyText(const ConversionSettings& settings) {
  return settings.MajorMode ? settings.KeyName + " Major"
                            : LowerCase(settings.KeyName) + " Minor";
}

// A shift of 3 gives ''' and -3 gives ,,, while 0 leaves the pitch bare. The negation runs in 64
// bits because the lowest int32_t has no positive counterpart in 32.
std::string OctaveMarks(int32_t shift) {
  return shift > 0 ? RepeatText(shift, "'") : RepeatText(-int64_t{shift}, ",");
}

// Brace wins when both flags are set. Whichever opening is chosen ends in <<, so the one >> in
// WriteScoreBlocks closes it.
const char* GroupOpening(const ConversionSettings& settings) {
  if (settings.BraceGroup) return "\\new PianoStaff <<";
  if (settings.BracketGroup) return "\\new StaffGroup <<";
  return "<<";
}

void WriteStaffList(const ConversionState& state, ScoreFile& file,
                    int trackCount, std::string_view prefix) {
  for (int track = 1; track <= trackCount; ++track)
    if (state.Tracks[track].Used)
      file.WriteLine(std::string(prefix) + VoiceName(track));
}

}  // namespace

ScoreDate LocalScoreDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[128];
  // strftime returns 0 when the text does not fit, which leaves ShortDate empty.
  const size_t length = std::strftime(text, sizeof text, "%x", &local);
  return {local.tm_year + 1900, std::string(text, length)};
}

void WriteHeaderBlocks(const ConversionState& state, ScoreFile& file,
                       const ScoreDate& date) {
  const ConversionSettings& settings = state.Settings;
  file.WriteLine("\\header {");
  file.WriteLine("   copyright = \\markup { \\tiny \"\xC2\xA9 " +
                 std::to_string(date.Year) + " by [composer]\"}");
  file.WriteLine("   dedication = \"Generated with MORvel-Converter\"");
  file.WriteLine("   title = \"[Title of piece]\"");
  file.WriteLine("   subtitle = \"[Tempo] " + HeaderKeyText(settings) + "\"");
  file.WriteLine(
      "   composer =  \\markup \\right-column { \"[Composer]\" \\small \"" +
      date.ShortDate + "\" }");
  file.WriteLine("} ");
  file.WriteLine("");
  file.WriteLine("\\layout {");
  if (!settings.IndentFirstBar)
    file.WriteLine("indent=0\\mm % do not indent first bar");
  file.WriteLine("}");
}

void WriteVoiceOpening(const ConversionState& state, ScoreFile& file,
                       int track) {
  const ConversionSettings& settings = state.Settings;
  const TrackSetting& staff = state.Tracks[track];
  file.WriteLine("");
  file.WriteLine("   " + VoiceName(track) + " = \\relative c" +
                 OctaveMarks(staff.OctaveShift) + " {");
  file.WriteLine("");
  file.WriteLine("   \\clef " + std::string(ClefName(staff.Clef)));
  file.WriteLine("   \\time " +
                 std::to_string(settings.TimeSignatureNumerator) + "/" +
                 std::to_string(settings.TimeSignatureDenominator) + "  ");
  file.WriteLine("   \\key " + settings.KeySignatureText);
  file.WriteLine("");
}

void WriteScoreBlocks(const ConversionState& state, ScoreFile& file,
                      int trackCount) {
  file.WriteLine("");
  file.WriteLine(GroupOpening(state.Settings));
  file.WriteLine("");
  WriteStaffList(state, file, trackCount, "\\new Staff \\");
  file.WriteLine("");
  file.WriteLine(" >>");
  file.WriteLine("");
  file.WriteLine("  \\score {");
  file.WriteLine(" <<");
  file.WriteLine("");
  WriteStaffList(state, file, trackCount, "  \\new Staff \\");
  file.WriteLine("");
  file.WriteLine(">>");
  file.WriteLine("");
  // 160/4 is 40 whole notes a minute, or 160 quarter notes. This score block holds \midi and no
  // \layout, so LilyPond makes sound from it and prints the group written before it.
  for (const char* line :
       {"  \\midi {", "  \\context {", "  \\Score",
        "  tempoWholesPerMinute = #(ly:make-moment 160 4)", " }", " }", "}"})
    file.WriteLine(line);
}

}  // namespace morvel
