#include "notation/readable_score.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "music/bar_rest.h"
#include "music/beat_groups.h"
#include "music/chord_spelling.h"
#include "music/drum_kit.h"
#include "music/drum_legend.h"
#include "music/note_values.h"
#include "music/staff_voices.h"
#include "notation/duration_spelling.h"
#include "notation/lilypond_drums.h"
#include "notation/midi_instrument_names.h"
#include "notation/midi_tempo.h"
#include "notation/playing_texts.h"
#include "notation/score_file.h"
#include "song/song_reading.h"

namespace morvel {
namespace {

// LilyPond's name of `clef`, quoted: "treble", "bass_8", "percussion".
std::string LilyPondClef(const music::Clef& clef) {
  using music::ClefSign;
  std::string name = clef.Sign == ClefSign::Percussion ? "percussion"
                     : clef.Sign == ClefSign::F        ? "bass"
                     : clef.Sign == ClefSign::G        ? "treble"
                     : clef.Line == 4                  ? "tenor"
                                                       : "alto";
  if (clef.OctaveChange != 0) {
    name += clef.OctaveChange > 0 ? '^' : '_';
    name += std::abs(clef.OctaveChange) == 2 ? "15" : "8";
  }
  return LilyPondString(name);
}

// LilyPond's own first-system indent, and the short one this score had
// before names set it, in millimetres.
constexpr int kLeastIndent = 15;
constexpr int kLeastShortIndent = 10;
// A name longer than this goes on two lines.
constexpr size_t kLongestNameLine = 22;

// LilyPond's staff size, in points, which its fonts follow.
constexpr int kFullStaffSize = 20;

// The staff size of `score`: the full size for a few staves and for a
// player's part; a score of many staves is set smaller, as engravers set a
// conductor's score, so that two or more systems of all staves stand on a
// page (a score of 13 staves took 44 pages at the full size, 17 at 14).
int StaffSize(const music::Score& score) {
  if (!score.Instrument.empty()) return kFullStaffSize;
  size_t staves = 0;
  for (const music::Part& part : score.Parts)
    staves += static_cast<size_t>(music::StaffCount(part));
  if (staves <= 3) return kFullStaffSize;
  if (staves <= 6) return 18;
  if (staves <= 10) return 16;
  return 14;
}

// The width a staff name of `characters` takes at staff size `size`, in
// millimetres: about two a character in LilyPond's font at the full size,
// and a gap before the staff.
int NameWidth(size_t characters, int size) {
  return static_cast<int>(
      (2 * characters * size + kFullStaffSize - 1) / kFullStaffSize + 3);
}

// A staff name as it is set: one line, or two split at the blank nearest
// its middle when it is long and has one.
std::vector<std::string> NameLines(const std::string& name) {
  if (Utf8Characters(name) <= kLongestNameLine) return {name};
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

// Whether the notes of `part` have velocities of their own: those of a
// part with dynamic marks follow their levels.
bool HasVelocities(const music::Part& part) {
  return !part.Dynamics.Marks.empty() || !part.Level.empty();
}

bool HasVelocities(const music::Score& score) {
  return std::any_of(
      score.Parts.begin(), score.Parts.end(),
      [](const music::Part& part) { return HasVelocities(part); });
}

// The MIDI's velocity of a note, 1 to 127: a dynamic the layout never
// sees, so that the page shows the marks a player reads while each note
// sounds at its own level. LilyPond's accent adds to the velocity; the
// level already holds it.
void WriteVelocityFunctions(ScoreFile& file) {
  file.WriteLine(
      "velocity = #(define-event-function (v) (index?) (make-music "
      "'AbsoluteDynamicEvent 'text (number->string v) 'tags '(midi)))");
  file.WriteLine("dashLarger = #(make-articulation 'accent)");
  file.WriteLine("");
}

// A staccato note sounds half its written value, as the song plays it:
// LilyPond's own staccato would play no longer than half a second, and
// louder.
void WriteStaccato(ScoreFile& file) {
  file.WriteLine(
      "dashDot = #(make-articulation 'staccato 'midi-length (lambda (len "
      "context) (ly:moment-mul len (ly:make-moment 1/2))))");
  file.WriteLine("");
}

void WriteHeader(const music::Score& score, ScoreFile& file) {
  file.WriteLine("\\version " + LilyPondString(kReadableLilyPondVersion));
  file.WriteLine("");
  file.WriteLine("\\header {");
  file.WriteLine("  title = " + LilyPondString(score.Title));
  if (!score.Composer.empty())
    file.WriteLine("  composer = " + LilyPondString(score.Composer));
  if (!score.Instrument.empty())
    file.WriteLine("  instrument = " + LilyPondString(score.Instrument));
  file.WriteLine("}");
  file.WriteLine("");
  const int size = StaffSize(score);
  if (size != kFullStaffSize) {
    file.WriteLine("#(set-global-staff-size " + std::to_string(size) + ")");
    file.WriteLine("");
  }
  // A part's page holds many systems of one staff, and LilyPond's page
  // breaker, which guesses their heights before it lays them out, would
  // put more on a page than fit; a larger gap for its guess leaves room.
  // A player's chord symbols over a part need more (the corpus's bass and
  // keyboard parts overfilled pages with less); a lead sheet's melody, as
  // tight as a part without them, keeps to fewer pages.
  if (!score.Instrument.empty()) {
    const bool roomForChords = !score.Chords.empty() && !score.LeadSheet;
    file.WriteLine(std::string("\\paper { "
                               "page-breaking-system-system-spacing.padding = "
                               "#") +
                   (roomForChords ? "4" : "2") + " }");
    file.WriteLine("");
  }
  if (HasVelocities(score)) WriteVelocityFunctions(file);
  WriteStaccato(file);
  file.WriteLine("\\layout {");
  // Staff names stand in the indent: it follows the longest, so that none
  // runs off the page's edge.
  size_t longest = 0, longestShort = 0;
  for (const music::Part& part : score.Parts) {
    if (!part.NameShown) continue;
    for (const std::string& line : NameLines(part.Name))
      longest = std::max(longest, Utf8Characters(line));
    longestShort = std::max(longestShort, Utf8Characters(part.ShortName));
  }
  file.WriteLine(
      "  indent = " +
      std::to_string(score.IndentFirstSystem
                         ? std::max(kLeastIndent, NameWidth(longest, size))
                         : 0) +
      "\\mm");
  file.WriteLine("  short-indent = " +
                 std::to_string(std::max(kLeastShortIndent,
                                         NameWidth(longestShort, size))) +
                 "\\mm");
  // Staves silent over a whole system are left out after the first one;
  // a player's part keeps its staves, which its rests fill.
  if (score.Instrument.empty()) {
    file.WriteLine("  \\context { \\Staff \\RemoveEmptyStaves }");
    file.WriteLine("  \\context { \\DrumStaff \\RemoveEmptyStaves }");
  }
  // A long run of simile marks is counted every fourth bar. Two-bar marks
  // run for a few bars only and show no count: a number over their sign
  // would read as a four-bar mark's 4.
  file.WriteLine(
      "  \\context { \\Score countPercentRepeats = ##t "
      "repeatCountVisibility = #(every-nth-repeat-count-visible 4) }");
  for (const char* voice : {"Voice", "DrumVoice"})
    file.WriteLine(std::string("  \\context { \\") + voice +
                   " \\override DoublePercentRepeatCounter.stencil = ##f }");
  // Multi-bar rests of every count as one sign, the H-bar with its count:
  // LilyPond draws up to ten bars as church rests, which read apart from
  // the longer ones beside them. A tempo mark keeps clear of the count
  // beside it, which it would otherwise run into ("= 122 16").
  file.WriteLine(
      "  \\context { \\Score \\override MultiMeasureRest.expand-limit = #1 "
      "\\override MetronomeMark.outside-staff-horizontal-padding = #1.5 }");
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

// A rest of `bars` whole bars: "R1" or "R1*4" in 4/4, "R1*3/4" or
// "R1*12/4" in any other meter. One rest over several bars is what LilyPond
// compresses into a multi-bar rest with its count.
std::string WholeBarRest(const music::TimeSignature& time, int32_t bars = 1) {
  if (time.Beats == time.BeatType)
    return bars == 1 ? "R1" : "R1*" + std::to_string(bars);
  return "R1*" + std::to_string(time.Beats * bars) + "/" +
         std::to_string(time.BeatType);
}

// A MIDI key as an absolute pitch in sharps: c' is 60.
std::string KeyPitch(int key) {
  static constexpr std::string_view kNames[] = {
      "c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "b"};
  const int octave = key / 12 - 4;
  return std::string(kNames[key % 12]) +
         (octave >= 0 ? RepeatText(octave, "'") : RepeatText(-octave, ","));
}

// The kit's own staff places, heads and MIDI keys, which LilyPond's
// default drum style would place elsewhere, and the names of the lines for
// sounds without a piece, which LilyPond's drum names lack.
void WriteKitDefinitions(ScoreFile& file) {
  for (const music::DrumPiece* drum : music::UnknownDrums()) {
    const std::string name(LilyPondDrumName(drum->Piece));
    file.WriteLine("drumPitchNames." + name + " = #'" + name);
    file.WriteLine("midiDrumPitches." + name + " = " + KeyPitch(drum->Key));
  }
  std::string entries;
  for (const music::DrumPiece* drum : music::KitPieces()) {
    const int position =
        drum->DisplayOctave * 7 +
        static_cast<int>(std::string_view("CDEFGAB").find(drum->DisplayStep)) -
        (4 * 7 + 6);  // the middle line, B4
    const std::string head(music::HeadOf(*drum) == music::DrumHead::Triangle
                               ? "triangle"
                           : drum->Cross ? "cross"
                                         : "()");
    const std::string mark = drum->Piece == music::KitPiece::OpenHiHat ? "open"
                             : drum->Piece == music::KitPiece::ClosedHiHat
                                 ? "stopped"
                                 : "#f";
    entries += "\n   (" + std::string(LilyPondDrumName(drum->Piece)) + " " +
               head + " " + mark + " " + std::to_string(position) + ")";
    // The plain hi-hat, written where no open one stands beside it.
    if (drum->Piece == music::KitPiece::ClosedHiHat)
      entries += "\n   (hh cross #f " + std::to_string(position) + ")";
  }
  file.WriteLine(
      "morvelDrums = #(map (lambda (entry) (cons (assq-ref "
      "drumPitchNames (car entry)) (cdr entry))) '(" +
      entries + "))");
  file.WriteLine("");
}

// What a kit staff sets: the kit's places and heads, and its MIDI keys.
std::string KitStaffSettings() {
  return " \\with { drumStyleTable = #(alist->hash-table morvelDrums) "
         "drumPitchTable = #(alist->hash-table midiDrumPitches) }";
}

// The name a drum piece is written with. LilyPond marks a closed hi-hat
// with "+", which only means something beside an open one marked "o": a
// part without open ones writes the plain hi-hat, which plays the same.
std::string DrumText(const music::DrumPiece& drum, bool openHats) {
  if (drum.Piece == music::KitPiece::ClosedHiHat && !openHats) return "hh";
  return std::string(LilyPondDrumName(drum.Piece));
}

std::string EventPitch(const music::Event& event, bool openHats) {
  if (event.Notes.empty()) return event.Hidden ? "s" : "r";
  std::string text;
  for (const music::Note& note : event.Notes) {
    if (!text.empty()) text += ' ';
    text += note.Drum != nullptr ? DrumText(*note.Drum, openHats)
                                 : LilyPondPitch(note.Sound);
  }
  return event.Notes.size() > 1 ? "<" + text + ">" : text;
}

// Where the part being written stands: the value written last in the bar
// (a value that repeats it is left out) and the octave bracket in force.
struct PartText {
  std::string LastValue;
  int32_t Ottava = 0;
  // The part's written length as a voice of spacers: Spacers for the
  // music up to the latest repeat sign, with the repeats it holds, and
  // Length, in whole notes, since.
  std::string Spacers;
  music::Fraction Length{0, 1};
  // The further voices of each staff that took part, by their index in a
  // measure's voices: each needs a voice of the part's length on its staff.
  std::set<size_t> Further;
  // The bar last written, held until the simile marks that repeat it are
  // counted, and their count.
  std::string HeldBar;
  int32_t Similes = 0;
  bool Percent = false;  // the part has simile marks
  // The part has four-bar marks, which its MIDI plays from notes tagged
  // for it in place of the mark.
  bool FourBarMarks = false;
  // Marks of the page only were written, which the MIDI's music leaves out.
  bool Tagged = false;
  // Whole-bar rests held to be written as one rest over them all.
  int32_t HeldRests = 0;
  // The bars the held text holds: 2 or 4 for a group that simile marks of
  // as many bars may repeat, whose first bar waits for GroupOpen more.
  int32_t HeldBars = 1;
  // The length of each held bar: a group changes no meter within it.
  music::Fraction BarLength{0, 1};
  int32_t GroupOpen = 0;
  bool InRepeat = false;       // between a forward repeat sign and its end
  music::TimeSignature Meter;  // the meter in force
  // How many times longer the MIDI plays each note (see midi_tempo.h).
  int32_t MidiScale = 1;
  // The score's beat, which brackets of triplets keep to in any meter.
  int32_t BeatType = 4;
  // The held bar ends the part short of a whole bar: no bar check closes
  // it, which LilyPond would find failed.
  bool HeldShort = false;
  // The MIDI velocity given last in the voice being written; 0: none yet.
  int32_t Velocity = 0;
  // A percussion part that strikes open hi-hats, beside which closed ones
  // are marked.
  bool OpenHats = false;
  bool WholeBarRests = false;  // as the score's timing has them
};

// What the song does to the notes, after an event's first value: a
// staccato for a cut, a bend for a slide, words for the rest. `dotted`:
// the note bears a short note's staccato already, which sounds.
std::string PlayingMarks(const music::Playing& plays, bool dotted) {
  std::string text;
  // Marks of the page only: LilyPond's MIDI would play a staccato short,
  // and the verification hears the note as the song's rows write it.
  if (plays.Staccato && !dotted) text += "-\\tag #'layout \\staccato";
  // Scheme reads on to the next blank: the number stands apart.
  if (plays.Bend != 0)
    text += plays.Bend > 0 ? "\\bendAfter #4 " : "\\bendAfter #-4 ";
  if (HasPlayingTexts(plays))
    for (std::string_view words : PlayingTexts(plays))
      text += "^\\markup \\italic " + LilyPondString(std::string(words));
  return text;
}

// Tremolo strokes on a value of an event that `plays` shows, of the page
// only (LilyPond's MIDI would strike each stroke): LilyPond's ":32" as
// the event it stands for, so that it can be tagged.
std::string TremoloText(const music::Playing& plays,
                        const music::NoteValue& value) {
  return plays.Tremolo > value.Base
             ? "-\\tag #'layout #(make-music 'TremoloEvent 'tremolo-type " +
                   std::to_string(plays.Tremolo) + ")"
             : std::string();
}

// The dynamic mark and accent written after an event's first value, and
// the velocity the MIDI plays its notes at. A note with a velocity has its
// mark printed only: in the MIDI the velocity alone sets its loudness.
std::string MarksText(const music::Event& event, PartText& part) {
  std::string text;
  // Hairpins are the page's: in the MIDI each note keeps its velocity.
  const std::string layout = event.Velocity > 0 ? "-\\tag #'layout \\" : "\\";
  // A mark ends the hairpin before it.
  if (event.WedgeEnds && !event.Mark) text += layout + "!";
  if (event.Mark) text += layout + std::string(music::DynamicName(*event.Mark));
  if (event.WedgeStarts && event.Niente)
    text += std::string(event.Velocity > 0 ? "-\\tag #'layout " : "") +
            "-\\tweak circled-tip ##t \\>_\\markup \\italic " +
            LilyPondString(kAlNiente);
  else if (event.WedgeStarts)
    text +=
        layout + (*event.WedgeStarts == music::Wedge::Crescendo ? "<" : ">");
  else if (event.Niente)
    text += "_\\markup \\italic " + LilyPondString(kAlNiente);
  if (event.Accent) text += "->";
  if (event.Plays != music::Playing{})
    text += PlayingMarks(event.Plays, event.Staccato);
  if (event.Velocity > 0 && !event.TiedIn && event.Velocity != part.Velocity) {
    text += "\\velocity " + std::to_string(event.Velocity);
    part.Velocity = event.Velocity;
  }
  return text;
}

// `brackets`: of each of the event's values, where triplets stand; null
// when the bar has none. The bracket the last value closes is left to the
// caller, after the tie that may follow.
std::string EventText(const music::Event& event, PartText& part,
                      const music::TupletBracket* brackets) {
  std::string text;
  if (event.Ottava) {
    text = "\\ottava #" + std::to_string(*event.Ottava) + " ";
    part.Ottava = *event.Ottava;
  }
  const auto opens = [&](size_t i) {
    return std::string(
        brackets != nullptr && brackets[i].Starts ? "\\tuplet 3/2 { " : "");
  };
  const std::string pitch = EventPitch(event, part.OpenHats);
  text += opens(0) + pitch;
  if (event.Plays.Staccato || event.Plays.Tremolo > 0) part.Tagged = true;
  // A glide's line runs from the note's last value to the next note.
  const std::string glissando =
      event.Plays.GlissandoStarts ? "\\glissando" : "";
  if (event.Values.size() == 1) {
    const std::string value = ValueText(event.Values.front());
    const std::string tremolo = TremoloText(event.Plays, event.Values.front());
    if (value != part.LastValue || !tremolo.empty()) text += value + tremolo;
    part.LastValue = value;
    return text + (event.Staccato ? "-." : "") + MarksText(event, part) +
           glissando;
  }
  // A rest's values stand side by side: a tie after a rest would bind the
  // next note.
  for (size_t i = 0; i < event.Values.size(); ++i) {
    if (i > 0) {
      const bool closes = brackets != nullptr && brackets[i - 1].Stops;
      if (event.Notes.empty()) {
        text += closes ? " } " : " ";
      } else {
        text += closes ? "~ }" : "~";
        if (brackets != nullptr) text += " ";
      }
      text += opens(i) + pitch;
    }
    text += ValueText(event.Values[i]) +
            TremoloText(event.Plays, event.Values[i]) +
            (i == 0 ? MarksText(event, part) : std::string());
  }
  part.LastValue = ValueText(event.Values.back());
  return text + glissando;
}

music::Fraction LengthOf(const music::VoiceEvents& events);
std::string WholesText(const music::Fraction& length);

std::string VoiceText(const music::VoiceEvents& events, PartText& part) {
  part.LastValue.clear();
  // A voice silent for a bar rests it with one sign in any meter, a 5/16
  // bar as well as a 4/4 one: rests side by side ("r4 r16") read as beats
  // counted out. The part's last bar, ended short of its meter, keeps
  // its rests.
  if (part.WholeBarRests && music::RestsThroughout(events)) {
    const music::Fraction length = LengthOf(events);
    if (length.Numerator * part.Meter.BeatType ==
        part.Meter.Beats * length.Denominator)
      return "R" + WholesText(length);
  }
  // Each bar of a voice gives its velocity again: LilyPond's MIDI may play
  // the bar after another than the one written before it (a repeat, a
  // simile mark), or in a voice it starts afresh.
  part.Velocity = 0;
  const std::vector<music::TupletBracket> brackets =
      music::TupletBrackets(events, part.BeatType);
  std::string text;
  size_t value = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const music::TupletBracket* bracket =
        value < brackets.size() ? &brackets[value] : nullptr;
    if (i > 0) text += ' ';
    text += EventText(events[i], part, bracket);
    // A chord's tie binds the notes the next event sounds again.
    if (events[i].TiedOut) text += "~";
    value += events[i].Values.size();
    if (bracket != nullptr && value > 0 && brackets[value - 1].Stops)
      text += " }";
  }
  return text;
}

music::Fraction LengthOf(const music::VoiceEvents& events) {
  music::Fraction length{0, 1};
  for (const music::Event& event : events)
    length = music::Sum(length, event.Length);
  return length;
}

// A length as a multiplied whole note, "1*3/4".
std::string WholesText(const music::Fraction& length) {
  return "1*" + std::to_string(length.Numerator) + "/" +
         std::to_string(length.Denominator);
}

// The spacers the part was written for, up to its latest bar.
std::string SpacersText(const PartText& part) {
  return part.Spacers +
         (part.Length.Numerator == 0 ? "" : "s" + WholesText(part.Length));
}

// Ends the run of spacers at a repeat sign; `sign` stands after it.
void SpacersUpTo(PartText& part, const std::string& sign) {
  const std::string before = SpacersText(part);
  part.Spacers = (before.empty() ? "" : before + " ") + sign + " ";
  part.Length = {0, 1};
}

// The name of the lower staff of a two-staff part, and of its voice.
std::string LowerStaffName(const music::Part& part) {
  return LilyPondString(VoiceName(part.Track) + "low");
}

// A two-staff part's bar: the upper staff's music in the part's own voice,
// the lower's sent to the lower staff's voice; a silent staff rests.
std::string TwoStaffBar(const music::Part& part, const std::string& upper,
                        const std::string& lower) {
  const std::string staff = LowerStaffName(part);
  return "<< { " + upper + " } \\context Staff = " + staff +
         " \\context Voice = " + staff + " { " + lower + " } >>";
}

// The name of the further voice `v` of a part's measures (its index there),
// on the staff it belongs to.
std::string FurtherVoiceName(const music::Part& part, size_t v) {
  const auto perStaff = static_cast<size_t>(part.StaffVoices);
  return LilyPondString(VoiceName(part.Track) + (v >= perStaff ? "low" : "") +
                        "v" + std::to_string(v % perStaff + 1));
}

// The voices of one staff of a part of note-column voices within a bar:
// the staff's first voice in the music's own voice, each further one sent
// to its voice of the staff; stems part only where two or more sound.
// `first`: the staff's first voice in the measure; `silent`: what a staff
// without a note writes.
std::string StaffVoicesText(const music::Part& staff,
                            const music::Measure& measure, size_t first,
                            const std::string& silent, PartText& part) {
  static constexpr std::string_view kStems[] = {
      "\\voiceOne ", "\\voiceTwo ", "\\voiceThree ", "\\voiceFour "};
  const auto perStaff = static_cast<size_t>(staff.StaffVoices);
  // The higher line takes its stems up.
  const std::vector<size_t> sounding =
      music::StemOrder(measure.Voices, first, perStaff);
  if (sounding.empty()) return silent;
  if (sounding.size() == 1 && sounding.front() == first)
    return VoiceText(measure.Voices[first], part);
  std::string text = "<< { ";
  const auto stem = [&](size_t v) {
    if (sounding.size() == 1) return std::string("\\oneVoice ");
    const size_t at = static_cast<size_t>(
        std::find(sounding.begin(), sounding.end(), v) - sounding.begin());
    return std::string(kStems[std::min<size_t>(at, 3)]);
  };
  if (measure.Voices[first].empty()) {
    text += "s" + WholesText(LengthOf(measure.Voices[sounding.front()]));
  } else {
    text += stem(first) + VoiceText(measure.Voices[first], part);
  }
  text += " }";
  for (size_t v = first + 1; v < first + perStaff; ++v) {
    if (measure.Voices[v].empty()) continue;
    part.Further.insert(v);
    text += " \\context Voice = " + FurtherVoiceName(staff, v) + " { " +
            stem(v) + VoiceText(measure.Voices[v], part) + " }";
  }
  // Rests of three voices at once are more than LilyPond's rest collisions
  // part (two stems up, one down): each stays at its voice's own height.
  if (sounding.size() > 2)
    return "\\override Staff.RestCollision.positioning-done = ##t " + text +
           " >> \\oneVoice \\revert Staff.RestCollision.positioning-done";
  return text + " >> \\oneVoice";
}

// A meter, with the groups its beams keep to where LilyPond's own would
// beam each sixteenth of 5/16 apart.
std::string TimeText(const music::TimeSignature& time) {
  std::string text = "\\time ";
  const std::vector<int32_t> groups = music::BeatGroups(time);
  for (size_t i = 0; i < groups.size(); ++i) {
    text += std::to_string(groups[i]);
    text += i + 1 < groups.size() ? "," : " ";
  }
  text += std::to_string(time.Beats);
  text += "/";
  text += std::to_string(time.BeatType);
  return text;
}

// The music of a measure's bar, without its bar line; none for a measure
// of a part that lasts no time.
std::string BarText(const music::Score& score, const music::Part& staff,
                    const music::Measure& measure, PartText& part) {
  const bool twoStaves = music::OnTwoStaves(staff);
  if (measure.WholeRest) {
    const std::string rest = WholeBarRest(score.Time);
    part.Length = music::Sum(
        part.Length, music::Fraction{score.Time.Beats, score.Time.BeatType});
    return twoStaves ? TwoStaffBar(staff, rest, rest) : rest;
  }
  // Only a part that lasts no time has a measure without events.
  const auto filled = std::find_if(
      measure.Voices.begin(), measure.Voices.end(),
      [](const music::VoiceEvents& events) { return !events.empty(); });
  if (filled == measure.Voices.end()) return {};
  const music::Fraction length = LengthOf(*filled);
  part.Length = music::Sum(part.Length, length);
  if (staff.StaffVoices > 1) {
    const std::string upper = StaffVoicesText(
        staff, measure, 0, (twoStaves ? "R" : "s") + WholesText(length), part);
    if (!twoStaves) return upper;
    const std::string lower =
        StaffVoicesText(staff, measure, static_cast<size_t>(staff.StaffVoices),
                        "R" + WholesText(length), part);
    return TwoStaffBar(staff, upper, lower);
  }
  if (measure.Voices.size() == 1)
    return VoiceText(measure.Voices.front(), part);
  // Two voices: on two staves a silent one rests the bar; on one staff,
  // stems up and down, it holds an invisible rest.
  const std::string silent = (twoStaves ? "R" : "s") + WholesText(length);
  const music::VoiceEvents& upper = measure.Voices[0];
  const music::VoiceEvents& lower = measure.Voices[1];
  const std::string upperText = upper.empty() ? silent : VoiceText(upper, part);
  const std::string lowerText = lower.empty() ? silent : VoiceText(lower, part);
  return twoStaves ? TwoStaffBar(staff, upperText, lowerText)
                   : "<< { " + upperText + " } \\\\ { " + lowerText + " } >>";
}

// What a break at a bar line within a run of simile marks costs LilyPond's
// line breaker in a full score: any such penalty moved breaks alike in the
// corpus scores, from 50 to 5000.
constexpr int kBreakInRunPenalty = 500;

// Four written bars `held`, each `bar` long, and `marks` four-bar marks
// after them. LilyPond draws a percent repeat of four bars as a slash. The
// mark engravers use, the two-bar sign on the group's middle bar line with
// a 4 over it, stands on spacers that no system break splits; LilyPond sets
// it at the bar line after its event. The MIDI plays the notes in its
// place.
std::string FourBarMarksText(const music::Part& staff, const std::string& held,
                             const music::Fraction& bar, int32_t marks) {
  const std::string spacer = "s" + WholesText(bar);
  const std::string sign =
      spacer + " \\noBreak " +
      "#(make-music 'DoublePercentEvent 'length (ly:make-moment 0) "
      "'repeat-count 4) " +
      spacer +
      " \\noBreak \\once \\override DoublePercentRepeatCounter.stencil "
      "= #ly:text-interface::print " +
      spacer + " \\noBreak " + spacer;
  std::string music = "{ " + held + " |";
  for (int32_t i = 0; i < marks; ++i)
    music +=
        "\n   \\tag #'layout { " +
        (music::OnTwoStaves(staff) ? TwoStaffBar(staff, sign, sign) : sign) +
        " | } \\tag #'midi { " + held + " | }";
  return music + " }";
}

// Writes the held bar, under a percent repeat when simile marks follow it,
// or the held whole-bar rests as one.
void WriteHeldBar(const music::Score& score, const music::Part& staff,
                  PartText& part, ScoreFile& file) {
  if (part.HeldRests > 0) {
    const std::string rest = WholeBarRest(score.Time, part.HeldRests);
    file.WriteLine(
        "   " +
        (music::OnTwoStaves(staff) ? TwoStaffBar(staff, rest, rest) : rest) +
        " |");
    part.HeldRests = 0;
    return;
  }
  if (part.HeldBar.empty()) return;
  // Each mark of a group stands for as many of the measures counted.
  const int32_t marks = part.Similes / part.HeldBars;
  if (marks == 0) {
    file.WriteLine("   " + part.HeldBar + (part.HeldShort ? "" : " |"));
  } else {
    const music::Fraction& bar = part.BarLength;
    std::string music;
    if (part.HeldBars == 4) {
      music = FourBarMarksText(staff, part.HeldBar, bar, marks);
      part.FourBarMarks = true;
    } else {
      music = "\\repeat percent " + std::to_string(marks + 1) + " { " +
              part.HeldBar + " | }";
    }
    // No system should start within the bars a run of simile marks repeats
    // or within the run: a player would have to look back a line for the
    // music. A spacer beside them forbids breaks there in a part. A full
    // score's systems are shared by all its staves, and forbidding breaks
    // in each staff's runs would leave too few places to break: there a
    // penalty steers breaks elsewhere where LilyPond finds room.
    const std::string barLine =
        score.Instrument.empty()
            ? " \\once \\override Score.NonMusicalPaperColumn."
              "line-break-penalty = #" +
                  std::to_string(kBreakInRunPenalty)
            : " \\noBreak";
    file.WriteLine("   << " + music + " { \\repeat unfold " +
                   std::to_string((marks + 1) * part.HeldBars - 1) + " { s" +
                   WholesText(bar) + barLine + " } s" + WholesText(bar) +
                   " } >>");
    part.Percent = true;
  }
  part.HeldBar.clear();
  part.HeldShort = false;
  part.Similes = 0;
  part.HeldBars = 1;
  part.GroupOpen = 0;
}

// Places a measure: a change of meter and a tempo on its first beat
// before it, and a tempo later in the bar on an invisible rest beside it.
// A bar is held until the next shows whether it is repeated.
// `marked`: the staff shows the score's tempo changes and rehearsal marks.
void PlaceMeasure(const music::Score& score, const music::Part& staff,
                  const music::Measure& measure, bool marked, PartText& part,
                  ScoreFile& file) {
  if (measure.Simile != 0 && measure.Simile == part.HeldBars &&
      part.GroupOpen == 0 && !part.HeldBar.empty()) {
    BarText(score, staff, measure, part);  // for the part's length
    ++part.Similes;
    return;
  }
  // The further bars of a group join the first; a bar that changes meter,
  // tempo or section cannot, and the bars before it stand alone.
  if (part.GroupOpen > 0 && measure.Simile == 0 && !measure.Time &&
      measure.Tempos.empty() && measure.Rehearsal.empty() &&
      !measure.WholeRest && !measure.ClefChange) {
    part.HeldBar += " |\n   " + BarText(score, staff, measure, part);
    ++part.HeldBars;
    --part.GroupOpen;
    return;
  }
  if (music::JoinsRestRun(measure) && part.HeldRests > 0) {
    BarText(score, staff, measure, part);  // for the part's length
    ++part.HeldRests;
    return;
  }
  WriteHeldBar(score, staff, part, file);
  if (measure.Time) {
    file.WriteLine("   " + TimeText(*measure.Time));
    part.Meter = *measure.Time;
  }
  if (marked && !measure.Rehearsal.empty())
    file.WriteLine("   \\mark \\markup \\box " +
                   LilyPondString(measure.Rehearsal));
  if (measure.ClefChange)
    file.WriteLine("   \\clef " + LilyPondClef(*measure.ClefChange));
  std::string later;
  music::Fraction at{0, 1};
  if (marked) {
    for (const music::TempoMark& mark : measure.Tempos) {
      if (mark.At.Numerator == 0) {
        file.WriteLine("   " + LilyPondTempo(mark.Speed, part.MidiScale));
        continue;
      }
      const music::Fraction gap =
          music::Sum(mark.At, {-at.Numerator, at.Denominator});
      later += " s" + WholesText(gap) + " " +
               LilyPondTempo(mark.Speed, part.MidiScale);
      at = mark.At;
    }
  }
  const music::Fraction before = part.Length;
  std::string bar = BarText(score, staff, measure, part);
  if (bar.empty()) return;
  const music::Fraction length =
      music::Sum(part.Length, {-before.Numerator, before.Denominator});
  part.HeldShort = measure.Last && length.Numerator * part.Meter.BeatType <
                                       part.Meter.Beats * length.Denominator;
  if (measure.WholeRest && later.empty()) {
    part.HeldRests = 1;
    return;
  }
  if (!later.empty()) bar = "<< { " + bar + " } {" + later + " } >>";
  part.HeldBar = std::move(bar);
  part.BarLength = length;
  part.GroupOpen =
      later.empty() ? std::max<int32_t>(0, measure.SimileGroup - 1) : 0;
}

// Writes a measure within repeat signs where it starts or ends a passage
// played again: what was held before is written first, and the measure
// (with the whole-bar rests or simile bars it joins) before the end.
// The first staff says how often a passage plays more than twice.
void WriteMeasure(const music::Score& score, size_t index,
                  const music::Measure& measure, PartText& part,
                  ScoreFile& file) {
  const music::Part& staff = score.Parts[index];
  if (measure.RepeatStart != 0) {
    WriteHeldBar(score, staff, part, file);
    const std::string sign =
        "\\repeat volta " + std::to_string(measure.RepeatStart) + " {";
    file.WriteLine("   " + sign);
    SpacersUpTo(part, sign);
    part.InRepeat = true;
  }
  PlaceMeasure(score, staff, measure, index == 0, part, file);
  if (measure.RepeatEnd != 0 || (measure.Last && part.InRepeat)) {
    WriteHeldBar(score, staff, part, file);
    if (index == 0 && measure.RepeatEnd > 2)
      file.WriteLine("   \\textEndMark \\markup \\italic " +
                     LilyPondString(std::to_string(measure.RepeatEnd) +
                                    "\xc3\x97"));  // "×"
    file.WriteLine("   }");
    SpacersUpTo(part, "}");
    part.InRepeat = false;
  }
}

// The legend over a kit's first bar: a small staff of its own, each piece
// struck once at its place with its head (and the hi-hats' marks), its
// title beneath, every other one a line lower so that the staff stays
// narrow; as tall as a staff and two lines of text however many pieces
// the kit has.
std::string LegendMarkup(const music::Part& part, bool openHats) {
  std::string notes, titles[2];
  size_t at = 0;
  for (const music::LegendLine& line : music::DrumLegend(part)) {
    notes += " " + DrumText(*line.Piece, openHats) + (at == 0 ? "4" : "");
    titles[at % 2] += " " + LilyPondString(line.Title);
    titles[1 - at % 2] += " \\skip 1";
    ++at;
  }
  std::string lyrics;
  for (const std::string& line : titles)
    lyrics +=
        " \\new Lyrics \\with { \\override LyricText.font-size = #-3 "
        "\\override LyricSpace.minimum-distance = #1.5 } "
        "\\lyricsto \"legend\" {" +
        line + " }";
  // Placed above the staff without widening the first bar it stands on.
  return "<>-\\tweak extra-spacing-width #'(+inf.0 . -inf.0) ^\\markup "
         "\\score { \\new DrumStaff \\with { drumStyleTable = "
         "#(alist->hash-table morvelDrums) \\remove Time_signature_engraver "
         "\\omit Stem \\omit BarLine \\magnifyStaff #2/3 } << "
         "\\new DrumVoice = \"legend\" \\drummode {" +
         notes + " }" + lyrics +
         " >> \\layout { indent = 0 ragged-right = ##t \\context { \\Score "
         "\\remove Bar_number_engraver \\override "
         "NonMusicalPaperColumn.line-break-permission = ##f } } }";
}

// Writes the part's music; returns what the staves need of it: its length
// in whole notes and the further voices it used.
PartText WritePart(const music::Score& score, size_t index,
                   const music::PartMeasures& measures, ScoreFile& file) {
  const music::Part& part = score.Parts[index];
  file.WriteLine("");
  file.WriteLine(VoiceName(part.Track) + " = " +
                 (part.Percussion ? "\\drummode {" : "{"));
  file.WriteLine("   \\compressEmptyMeasures");
  if (!part.Percussion)
    file.WriteLine("   \\clef " + LilyPondClef(part.StartClef));
  file.WriteLine("   " + TimeText(score.Time));
  if (!part.Percussion)
    file.WriteLine("   \\key " + KeyText(music::KeyOf(score, part)));
  PartText text;
  text.OpenHats = std::any_of(
      part.Drums.begin(), part.Drums.end(), [](const music::DrumPiece* drum) {
        return drum->Piece == music::KitPiece::OpenHiHat;
      });
  if (part.Percussion)
    file.WriteLine("   " + LegendMarkup(part, text.OpenHats));
  text.WholeBarRests = score.Timing.WholeBarRests;
  text.MidiScale = MidiTimeScale(score);
  if (index == 0 && score.StartTempo)
    file.WriteLine("   " + LilyPondTempo(*score.StartTempo, text.MidiScale));
  if (index == 0 && score.Swing > 0)
    file.WriteLine("   <>^\\markup \\italic " +
                   LilyPondString(SwingText(score.Swing)));
  text.Meter = score.Time;
  text.BeatType = score.Time.BeatType;
  measures(index, [&](const music::Measure& measure) {
    WriteMeasure(score, index, measure, text, file);
  });
  WriteHeldBar(score, part, text, file);
  if (text.Ottava != 0) file.WriteLine("   \\ottava #0");
  file.WriteLine("   \\bar \"|.\"");
  file.WriteLine("}");
  return text;
}

// The further voices of a staff of note-column voices, `first` to
// `end` in a measure's voices, each silent the part's length long for the
// part's music to fill bar by bar; "" when the staff used none.
std::string FurtherVoicesText(const music::Part& part, const PartText& written,
                              size_t first, size_t end) {
  std::string text;
  for (const size_t v : written.Further)
    if (v >= first && v < end)
      text += " \\new Voice = " + FurtherVoiceName(part, v) + " { " +
              SpacersText(written) + " }";
  return text;
}

// The pitch a written c' sounds on a staff written `transposition`
// semitones above its sound, as LilyPond's \transposition takes it: "bes"
// for a B-flat trumpet, "c" for a bass guitar.
std::string TranspositionPitch(int32_t transposition) {
  static constexpr std::string_view kFlatNames[] = {
      "c", "des", "d", "ees", "e", "f", "ges", "g", "aes", "a", "bes", "b"};
  const int32_t sound = 60 - transposition;
  const int32_t octave = sound / 12 - 1;  // 4: the octave of middle C
  return std::string(kFlatNames[static_cast<size_t>(sound % 12)]) +
         (octave >= 3 ? RepeatText(octave - 3, "'")
                      : RepeatText(3 - octave, ","));
}

// The \with block of a part's staff: its names where shown, and for a
// pitched part the instrument its MIDI plays, and how it is transposed so
// that the MIDI sounds as the song does.
std::string StaffProperties(const music::Part& part) {
  std::string with;
  if (part.NameShown)
    with += " instrumentName = " + StaffName(part.Name) +
            " shortInstrumentName = " + LilyPondString(part.ShortName);
  if (!part.Percussion && !part.Plays.Id.empty())
    with += " midiInstrument = " +
            LilyPondString(LilyPondMidiInstrument(part.Plays.Program));
  if (!part.Percussion && part.Plays.Transposition != 0)
    with += " \\transposition " + TranspositionPitch(part.Plays.Transposition);
  return with.empty() ? "" : " \\with {" + with + " }";
}

// The staff or staves of a part in the \score block. A two-staff part's
// lower staff holds a voice as long as the part, which the part's music
// fills bar by bar, and so does each further voice a staff used. `midi`:
// the staves of the score that plays, which takes the notes tagged for it.
void WriteStaves(const music::Score& score, const music::Part& part,
                 const PartText& written, bool midi, ScoreFile& file) {
  const std::string names = StaffProperties(part);
  const auto perStaff = static_cast<size_t>(part.StaffVoices);
  const std::string upperFurther =
      FurtherVoicesText(part, written, 1, perStaff);
  const std::string music =
      (written.FourBarMarks || written.Tagged || HasVelocities(part)
           ? midi ? "\\removeWithTag #'layout " : "\\removeWithTag #'midi "
           : "") +
      ("\\" + VoiceName(part.Track));
  const std::string upper =
      upperFurther.empty() ? " " + music
                           : " << \\new Voice " + music + upperFurther + " >>";
  if (!music::OnTwoStaves(part)) {
    file.WriteLine(std::string("    \\new ") +
                   (part.Percussion ? "DrumStaff" : "Staff") + names +
                   (part.Percussion ? KitStaffSettings() : "") + upper);
    return;
  }
  const std::string lower = LowerStaffName(part);
  const std::string lowerVoice = "\\new Voice = " + lower + " { \\clef " +
                                 LilyPondClef(part.LowerClef) + " \\key " +
                                 KeyText(music::KeyOf(score, part)) + " " +
                                 SpacersText(written) + " }";
  const std::string lowerFurther =
      FurtherVoicesText(part, written, perStaff + 1, 2 * perStaff);
  file.WriteLine("    \\new PianoStaff" + names + " <<");
  file.WriteLine("      \\new Staff" + upper);
  file.WriteLine("      \\new Staff = " + lower + " " +
                 (lowerFurther.empty()
                      ? lowerVoice
                      : "<< " + lowerVoice + lowerFurther + " >>"));
  file.WriteLine("    >>");
}

// A length as one LilyPond duration: a plain or dotted value where it is
// one, else a whole note scaled ("1*5/8").
std::string ChordDuration(const music::Fraction& length) {
  for (int32_t base = 1; base <= 128; base *= 2) {
    if (length.Numerator == 1 && length.Denominator == base)
      return std::to_string(base);
    if (length.Numerator == 3 && length.Denominator == 2 * base)
      return std::to_string(base) + ".";
  }
  return WholesText(length);
}

// The chord symbols as a chord-mode variable, a bar's changes to a line:
// each lasts to the next change, the last to the score's end, and a spacer
// waits for the first.
void WriteChordSymbols(const music::Score& score,
                       const music::Fraction& scoreLength, ScoreFile& file) {
  file.WriteLine("");
  file.WriteLine("chordSymbols = \\chordmode {");
  std::string line;
  int32_t measure = 0;
  const auto flush = [&]() {
    if (!line.empty()) file.WriteLine("   " + line);
    line.clear();
  };
  const std::vector<music::ScoreChord>& chords = score.Chords;
  if (chords.front().At.Numerator > 0)
    file.WriteLine("   s" + WholesText(chords.front().At));
  for (size_t i = 0; i < chords.size(); ++i) {
    const music::Fraction& end =
        i + 1 < chords.size() ? chords[i + 1].At : scoreLength;
    const music::Fraction length =
        music::Sum(end, {-chords[i].At.Numerator, chords[i].At.Denominator});
    if (length.Numerator <= 0) continue;
    if (chords[i].Measure != measure) flush();
    measure = chords[i].Measure;
    line += (line.empty() ? "" : " ") +
            music::ChordModeText(chords[i].Chord, score.KeySignature,
                                 ChordDuration(length));
  }
  flush();
  file.WriteLine("}");
}

// The chord symbols over the top staff, printed as players read them
// ("add9", not LilyPond's bare "9").
void WriteChordNames(ScoreFile& file) {
  file.WriteLine(
      "    \\new ChordNames \\with { additionalPitchPrefix = \"add\" } "
      "\\chordSymbols");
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
  if (std::any_of(score.Parts.begin(), score.Parts.end(),
                  [](const music::Part& part) { return part.Percussion; }))
    WriteKitDefinitions(file);
  std::vector<PartText> written;
  for (size_t i = 0; i < score.Parts.size(); ++i)
    written.push_back(WritePart(score, i, measures, file));
  // Chord symbols sound nothing: they stand in the layout's score alone.
  const bool chords = !score.Chords.empty() && !written.empty();
  if (chords) WriteChordSymbols(score, written.front().Length, file);

  const auto writeStaves = [&](bool midi) {
    const bool named = chords && !midi;
    if (named) {
      file.WriteLine("  <<");
      WriteChordNames(file);
    }
    file.WriteLine(
        score.Group == music::PartGroup::Brace     ? "  \\new PianoStaff <<"
        : score.Group == music::PartGroup::Bracket ? "  \\new StaffGroup <<"
                                                   : "  <<");
    for (size_t i = 0; i < score.Parts.size(); ++i)
      WriteStaves(score, score.Parts[i], written[i], midi, file);
    file.WriteLine("  >>");
    if (named) file.WriteLine("  >>");
  };
  file.WriteLine("");
  file.WriteLine("\\score {");
  writeStaves(false);
  file.WriteLine("  \\layout { }");
  // Simile marks and repeats (a part with repeat signs has spacers up
  // to them) are played as often as they stand: the MIDI comes from the
  // music with its repeats written out. Velocities are the MIDI's own too.
  const bool velocities = HasVelocities(score);
  const bool unfold =
      velocities ||
      std::any_of(written.begin(), written.end(), [](const PartText& part) {
        return part.Percent || part.Tagged || !part.Spacers.empty();
      });
  // Tempi that are not whole quarters play from a MIDI score of their own,
  // stretched (see midi_tempo.h): its bars run longer than its meter says,
  // so it checks none.
  const int32_t scale = MidiTimeScale(score);
  if (unfold || scale != 1 || chords) {
    file.WriteLine("}");
    file.WriteLine("");
    file.WriteLine("\\score {");
    if (unfold) file.WriteLine("  \\unfoldRepeats");
    if (scale != 1)
      file.WriteLine("  \\scaleDurations " + std::to_string(scale) + "/1");
    writeStaves(true);
  }
  // In the MIDI every dynamic is a velocity: the printed marks are the
  // layout's alone.
  std::string midi;
  if (scale != 1) midi += " ignoreBarChecks = ##t";
  if (velocities)
    midi +=
        " dynamicAbsoluteVolumeFunction = #(lambda (v) (/ (string->number v) "
        "127))";
  file.WriteLine(midi.empty()
                     ? "  \\midi { }"
                     : "  \\midi { \\context { \\Score" + midi + " } }");
  file.WriteLine("}");
  file.Flush();
}

}  // namespace morvel
