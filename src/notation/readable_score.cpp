#include "notation/readable_score.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "core/text.h"
#include "music/clef.h"
#include "music/drum_kit.h"
#include "notation/duration_spelling.h"
#include "notation/score_file.h"
#include "song/score_model.h"

namespace morvel {
namespace {

// LilyPond's own first-system indent, and the short one this score had
// before names set it, in millimetres.
constexpr int kLeastIndent = 15;
constexpr int kLeastShortIndent = 10;
// A name longer than this goes on two lines.
constexpr size_t kLongestNameLine = 22;

// Characters of UTF-8 `text`.
size_t TextLength(std::string_view text) {
  return static_cast<size_t>(std::count_if(
      text.begin(), text.end(),
      [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The width a staff name of `characters` takes, in millimetres: about two
// a character in LilyPond's default font, and a gap before the staff.
int NameWidth(size_t characters) {
  return static_cast<int>(2 * characters + 3);
}

// A staff name as it is set: one line, or two split at the blank nearest
// its middle when it is long and has one.
std::vector<std::string> NameLines(const std::string& name) {
  if (TextLength(name) <= kLongestNameLine) return {name};
  size_t best = std::string::npos;
  for (size_t at = name.find(' '); at != std::string::npos;
       at = name.find(' ', at + 1))
    if (best == std::string::npos ||
        std::abs(static_cast<long>(2 * at) - static_cast<long>(name.size())) <
            std::abs(static_cast<long>(2 * best) -
                     static_cast<long>(name.size())))
      best = at;
  if (best == std::string::npos) return {name};
  return {name.substr(0, best), name.substr(best + 1)};
}

// The staff name as LilyPond takes it: a string, or a column of two.
std::string StaffName(const std::string& name) {
  const std::vector<std::string> lines = NameLines(name);
  if (lines.size() == 1) return LilyPondString(name);
  return "\\markup \\right-column { " + LilyPondString(lines[0]) + " " +
         LilyPondString(lines[1]) + " }";
}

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
  // Staff names stand in the indent: it follows the longest, so that none
  // runs off the page's edge.
  size_t longest = 0, longestShort = 0;
  for (const music::Part& part : score.Parts) {
    for (const std::string& line : NameLines(part.Name))
      longest = std::max(longest, TextLength(line));
    longestShort = std::max(longestShort, TextLength(part.ShortName));
  }
  file.WriteLine("  indent = " +
                 std::to_string(score.IndentFirstSystem
                                    ? std::max(kLeastIndent, NameWidth(longest))
                                    : 0) +
                 "\\mm");
  file.WriteLine(
      "  short-indent = " +
      std::to_string(std::max(kLeastShortIndent, NameWidth(longestShort))) +
      "\\mm");
  // Staves silent over a whole system are left out after the first one.
  file.WriteLine("  \\context { \\Staff \\RemoveEmptyStaves }");
  file.WriteLine("  \\context { \\DrumStaff \\RemoveEmptyStaves }");
  file.WriteLine("}");
}

std::string TonicName(int32_t step, int32_t alter) {
  std::string name(1, "cdefgab"[step]);
  // A minor key's raised leading note may be a double sharp (fisis in G#
  // minor).
  if (alter > 1) return name + "isis";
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

std::string VoiceText(const music::VoiceEvents& events, PartText& part) {
  part.LastValue.clear();
  std::string text;
  for (size_t i = 0; i < events.size(); ++i)
    text += (i > 0 ? " " : "") + EventText(events[i], part);
  if (!events.empty() && events.back().TiedOut) text += "~";
  return text;
}

// An invisible rest as long as `events`, for a voice silent in a bar the
// other voice fills.
std::string SpacerFor(const music::VoiceEvents& events) {
  music::Fraction length{0, 1};
  for (const music::Event& event : events) {
    length = {length.Numerator * event.Length.Denominator +
                  event.Length.Numerator * length.Denominator,
              length.Denominator * event.Length.Denominator};
    const int64_t common = std::gcd(length.Numerator, length.Denominator);
    length = {length.Numerator / common, length.Denominator / common};
  }
  return "s1*" + std::to_string(length.Numerator) + "/" +
         std::to_string(length.Denominator);
}

void WriteMeasure(const music::Score& score, const music::Measure& measure,
                  PartText& part, ScoreFile& file) {
  if (measure.WholeRest) {
    file.WriteLine("   " + WholeBarRest(score.Time) + " |");
    return;
  }
  // Only a part that lasts no time has a measure without events.
  if (std::all_of(
          measure.Voices.begin(), measure.Voices.end(),
          [](const music::VoiceEvents& events) { return events.empty(); }))
    return;
  if (measure.Voices.size() == 1) {
    file.WriteLine("   " + VoiceText(measure.Voices.front(), part) + " |");
    return;
  }
  // Two voices, stems up and down; a silent one holds an invisible rest.
  const music::VoiceEvents& upper = measure.Voices[0];
  const music::VoiceEvents& lower = measure.Voices[1];
  file.WriteLine(
      "   << { " + (upper.empty() ? SpacerFor(lower) : VoiceText(upper, part)) +
      " } \\\\ { " +
      (lower.empty() ? SpacerFor(upper) : VoiceText(lower, part)) + " } >> |");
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
                   " \\with { instrumentName = " + StaffName(part.Name) +
                   " shortInstrumentName = " + LilyPondString(part.ShortName) +
                   " } \\" + VoiceName(part.Track));
  file.WriteLine("  >>");
  file.WriteLine("  \\layout { }");
  file.WriteLine("  \\midi { }");
  file.WriteLine("}");
  file.Flush();
}

}  // namespace morvel
