#include "notation/readable_score.h"

#include <string>

#include "core/text.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "notation/duration_spelling.h"
#include "notation/score_file.h"
#include "song/score_model.h"

namespace morvel {
namespace {

void WriteHeader(const music::Score& score, ScoreFile& file) {
  file.WriteLine("\\version " + LilyPondString(kReadableLilyPondVersion));
  file.WriteLine("");
  file.WriteLine("\\header {");
  file.WriteLine("  title = " + LilyPondString(score.Title));
  if (!score.Composer.empty())
    file.WriteLine("  composer = " + LilyPondString(score.Composer));
  file.WriteLine("}");
  file.WriteLine("");
  file.WriteLine("\\layout {");
  if (!score.IndentFirstSystem) file.WriteLine("  indent = 0\\mm");
  // Room for the short staff names of the later systems.
  file.WriteLine("  short-indent = 10\\mm");
  // Staves silent over a whole system are left out after the first one.
  file.WriteLine("  \\context { \\Staff \\RemoveEmptyStaves }");
  file.WriteLine("  \\context { \\DrumStaff \\RemoveEmptyStaves }");
  file.WriteLine("}");
}

std::string TonicName(int32_t step, int32_t alter) {
  std::string name(1, "cdefgab"[step]);
  if (alter > 0) return name + "is";
  if (alter < 0) return name + (step == 5 ? "s" : "es");  // as, not aes
  return name;
}

std::string KeyText(const music::Key& key) {
  return TonicName(key.TonicStep, key.TonicAlter) +
         (key.Major ? " \\major" : " \\minor");
}

// "R1" for 4/4, "R1*3/4" for any other meter.
std::string WholeBarRest(const music::TimeSignature& time) {
  if (time.Beats == time.BeatType) return "R1";
  return "R1*" + std::to_string(time.Beats) + "/" +
         std::to_string(time.BeatType);
}

std::string EventPitch(const music::Event& event) {
  if (event.Notes.empty()) return "r";
  std::string text;
  for (const music::Note& note : event.Notes) {
    if (!text.empty()) text += ' ';
    text += note.Drum != nullptr ? std::string(note.Drum->Name)
                                 : LilyPondPitch(note.Sound);
  }
  return event.Notes.size() > 1 ? "<" + text + ">" : text;
}

// Where the part being written stands: the value written last in the bar
// (a value that repeats it is left out) and the octave bracket in force.
struct PartText {
  std::string LastValue;
  int32_t Ottava = 0;
};

std::string EventText(const music::Event& event, PartText& part) {
  std::string text;
  if (event.Ottava) {
    text = "\\ottava #" + std::to_string(*event.Ottava) + " ";
    part.Ottava = *event.Ottava;
  }
  const std::string pitch = EventPitch(event);
  text += pitch;
  if (event.Values.size() == 1) {
    const std::string value = ValueText(event.Values.front());
    if (value != part.LastValue) text += value;
    part.LastValue = value;
    return text;
  }
  // A rest's values stand side by side: a tie after a rest would bind the
  // next note.
  const std::string joint = event.Notes.empty() ? " " : "~";
  for (size_t i = 0; i < event.Values.size(); ++i)
    text +=
        (i > 0 ? joint + pitch : std::string()) + ValueText(event.Values[i]);
  part.LastValue = ValueText(event.Values.back());
  return text;
}

void WriteMeasure(const music::Score& score, const music::Measure& measure,
                  PartText& part, ScoreFile& file) {
  part.LastValue.clear();
  if (measure.WholeRest) {
    file.WriteLine("   " + WholeBarRest(score.Time) + " |");
    return;
  }
  // Only a part that lasts no time has a measure without events.
  if (measure.Events.empty()) return;
  std::string line = "   ";
  for (size_t i = 0; i < measure.Events.size(); ++i)
    line += (i > 0 ? " " : "") + EventText(measure.Events[i], part);
  line += measure.Events.back().TiedOut ? "~ |" : " |";
  file.WriteLine(line);
}

void WritePart(const music::Score& score, size_t index,
               const music::PartMeasures& measures, ScoreFile& file) {
  const music::Part& part = score.Parts[index];
  file.WriteLine("");
  file.WriteLine(VoiceName(part.Track) + " = " +
                 (part.Percussion ? "\\drummode {" : "{"));
  file.WriteLine("   \\compressEmptyMeasures");
  if (!part.Percussion)
    file.WriteLine("   \\clef " +
                   LilyPondString(music::NameOfClef(part.StartClef)));
  file.WriteLine("   \\time " + std::to_string(score.Time.Beats) + "/" +
                 std::to_string(score.Time.BeatType));
  if (!part.Percussion)
    file.WriteLine("   \\key " + KeyText(score.KeySignature));
  if (index == 0 && score.StartTempo)
    file.WriteLine("   \\tempo " + std::to_string(score.StartTempo->BeatBase) +
                   " = " + std::to_string(score.StartTempo->PerMinute));
  PartText text;
  measures(index, [&](const music::Measure& measure) {
    WriteMeasure(score, measure, text, file);
  });
  if (text.Ottava != 0) file.WriteLine("   \\ottava #0");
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

std::string LilyPondPitch(const music::Pitch& pitch) {
  // Octave marks count from the octave below middle C: c' is C4.
  return TonicName(pitch.Step, pitch.Alter) +
         (pitch.Octave >= 3 ? RepeatText(pitch.Octave - 3, "'")
                            : RepeatText(3 - pitch.Octave, ","));
}

void WriteReadableScore(const music::Score& score,
                        const music::PartMeasures& measures, std::ostream& out,
                        const std::string& outName) {
  ScoreFile file(out, outName);
  WriteHeader(score, file);
  for (size_t i = 0; i < score.Parts.size(); ++i)
    WritePart(score, i, measures, file);

  file.WriteLine("");
  file.WriteLine("\\score {");
  file.WriteLine(
      score.Group == music::PartGroup::Brace     ? "  \\new PianoStaff <<"
      : score.Group == music::PartGroup::Bracket ? "  \\new StaffGroup <<"
                                                 : "  <<");
  for (const music::Part& part : score.Parts)
    file.WriteLine(std::string("    \\new ") +
                   (part.Percussion ? "DrumStaff" : "Staff") +
                   " \\with { instrumentName = " + LilyPondString(part.Name) +
                   " shortInstrumentName = " + LilyPondString(part.ShortName) +
                   " } \\" + VoiceName(part.Track));
  file.WriteLine("  >>");
  file.WriteLine("  \\layout { }");
  file.WriteLine("  \\midi { }");
  file.WriteLine("}");
  file.Flush();
}

}  // namespace morvel
