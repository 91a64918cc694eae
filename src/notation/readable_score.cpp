#include "notation/readable_score.h"

#include "core/text.h"
#include "notation/measure_writer.h"
#include "notation/note_cell.h"
#include "notation/ottava.h"
#include "notation/score_document.h"
#include "notation/score_file.h"

namespace morvel {
namespace {

void WriteHeader(const ConversionState& state, const ReadableScore& score,
                 ScoreFile& file) {
  file.WriteLine("\\version " + LilyPondString(kReadableLilyPondVersion));
  file.WriteLine("");
  file.WriteLine("\\header {");
  file.WriteLine("  title = " + LilyPondString(score.Title));
  if (!score.Composer.empty())
    file.WriteLine("  composer = " + LilyPondString(score.Composer));
  file.WriteLine("}");
  file.WriteLine("");
  file.WriteLine("\\layout {");
  if (!state.Settings.IndentFirstBar) file.WriteLine("  indent = 0\\mm");
  // Room for the short staff names of the later systems.
  file.WriteLine("  short-indent = 10\\mm");
  // Staves silent over a whole system are left out after the first one.
  file.WriteLine("  \\context { \\Staff \\RemoveEmptyStaves }");
  file.WriteLine("  \\context { \\DrumStaff \\RemoveEmptyStaves }");
  file.WriteLine("}");
}

// The drum names of the sounding cells of an event, in cell order.
std::vector<std::string> EventDrums(const ReadableVoice& voice,
                                    std::string_view text,
                                    std::string_view instruments) {
  std::vector<std::string> drums;
  for (size_t at = 0; at + 3 <= text.size(); at += 3) {
    const std::string_view cell = text.substr(at, 3);
    if (cell == kNoteOffCell || cell == kEmptyCell) continue;
    const std::string instrument =
        at / 3 * 2 + 2 <= instruments.size()
            ? std::string(instruments.substr(at / 3 * 2, 2))
            : std::string("..");
    const auto drum = voice.DrumOfInstrument.find(instrument);
    drums.push_back(drum != voice.DrumOfInstrument.end() ? drum->second
                                                         : std::string("bd"));
  }
  return drums;
}

void WriteVoice(ConversionState& state, const ScoreModel& model,
                const ReadableVoice& voice, bool first,
                const ReadableScore& score, ScoreFile& file) {
  const ConversionSettings& settings = state.Settings;
  ++state.CurrentVoice;
  file.WriteLine("");
  file.WriteLine(VoiceName(voice.Track) + " = " +
                 (voice.Drums ? "\\drummode {" : "{"));
  file.WriteLine("   \\compressEmptyMeasures");
  if (!voice.Drums) file.WriteLine("   \\clef " + LilyPondString(voice.Clef));
  file.WriteLine("   \\time " +
                 std::to_string(settings.TimeSignatureNumerator) + "/" +
                 std::to_string(settings.TimeSignatureDenominator));
  if (!voice.Drums) file.WriteLine("   \\key " + settings.KeySignatureText);
  if (first && score.BeatsPerMinute)
    file.WriteLine("   \\tempo " +
                   std::to_string(settings.TimeSignatureDenominator) + " = " +
                   std::to_string(*score.BeatsPerMinute));
  ResetVoiceCursor(state);
  state.Pitches = voice.Drums ? PitchMode::Drums : PitchMode::Absolute;
  state.Ottava = 0;
  const StaffSteps staff = StaffStepsOf(voice.Clef);
  state.StaffLowStep = staff.Low;
  state.StaffHighStep = staff.High;
  state.OctaveOffset = voice.OctaveOffset;
  WalkTrackWithInstrumentsOf(
      model, voice.Track,
      [&](std::string_view text, std::string_view instruments, int64_t lines) {
        if (voice.Drums)
          state.EventDrums = EventDrums(voice, text, instruments);
        AddEvent(state, file, text, lines);
      });
  if (!state.Cursor.BarText.empty())
    WriteBarLine(state, file, state.Cursor.BarText + " |");
  if (state.Ottava != 0) file.WriteLine("   \\ottava #0");
  file.WriteLine("   \\bar \"|.\"");
  file.WriteLine("}");
}

}  // namespace

std::string LilyPondString(std::string_view text) {
  std::string quoted = "\"";
  // LilyPond refuses a score that is not UTF-8, and a NUL ends its string.
  for (const char c : CleanText(text)) {
    if (c == '"' || c == '\\') quoted += '\\';
    // A line break would end the string in the middle of the score.
    quoted += (c == '\n' || c == '\r') ? ' ' : c;
  }
  return quoted + "\"";
}

void WriteReadableScore(ConversionState& state, const ScoreModel& model,
                        const ReadableScore& score, ScoreFile& file) {
  state.CurrentVoice = 0;
  state.WholeBarRests = true;
  state.BeatRhythm = score.BeatRhythm;
  state.Ottavas = true;
  WriteHeader(state, score, file);
  for (size_t i = 0; i < score.Voices.size(); ++i)
    WriteVoice(state, model, score.Voices[i], i == 0, score, file);

  const ConversionSettings& settings = state.Settings;
  file.WriteLine("");
  file.WriteLine("\\score {");
  file.WriteLine(settings.BraceGroup     ? "  \\new PianoStaff <<"
                 : settings.BracketGroup ? "  \\new StaffGroup <<"
                                         : "  <<");
  for (const ReadableVoice& voice : score.Voices)
    file.WriteLine(std::string("    \\new ") +
                   (voice.Drums ? "DrumStaff" : "Staff") +
                   " \\with { instrumentName = " + LilyPondString(voice.Name) +
                   " shortInstrumentName = " + LilyPondString(voice.ShortName) +
                   " } \\" + VoiceName(voice.Track));
  file.WriteLine("  >>");
  file.WriteLine("  \\layout { }");
  file.WriteLine("  \\midi { }");
  file.WriteLine("}");
  file.Flush();
}

}  // namespace morvel
