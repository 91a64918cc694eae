#include "notation/musicxml_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "core/text.h"
#include "music/bar_rest.h"
#include "music/chord_spelling.h"
#include "music/drum_kit.h"
#include "music/drum_legend.h"
#include "music/key_signature.h"
#include "music/note_values.h"
#include "music/staff_voices.h"
#include "notation/lilypond_drums.h"
#include "notation/midi_tempo.h"
#include "notation/musicxml_layout.h"
#include "notation/playing_texts.h"
#include "notation/xml_writer.h"

namespace morvel {
namespace {

constexpr std::string_view kNoteTypes[] = {"whole", "half", "quarter", "eighth",
                                           "16th",  "32nd", "64th",    "128th"};

// The index in kNoteTypes of the note value 1/`base`.
size_t TypeIndex(int32_t base) {
  size_t index = 0;
  for (int32_t value = 1; value < base; value *= 2) ++index;
  return index;
}

struct Writer {
  const music::Score& Of;
  XmlWriter& Xml;
  int64_t Divisions = 1;  // per quarter note
};

// Built by appending: gcc 12 warns falsely about "P" + std::to_string at -O3.
std::string PartId(int track) {
  std::string id = "P";
  id += std::to_string(track);
  return id;
}

// Divisions of `length`, a whole number by the choice of Divisions.
int64_t DivisionsOf(const Writer& w, const music::Fraction& length) {
  return length.Numerator * 4 * w.Divisions / length.Denominator;
}

// Divisions of `value`: as of its length, without reducing the length
// first, which cost a score's every note more than the rest of its
// arithmetic.
int64_t DivisionsOf(const Writer& w, const music::NoteValue& value) {
  const int64_t whole =
      (int64_t{value.Base} << value.Dots) * (value.Triplet ? 3 : 1);
  const int64_t part =
      ((int64_t{2} << value.Dots) - 1) * (value.Triplet ? 2 : 1);
  return part * 4 * w.Divisions / whole;
}

// `staff`: the staff of a part's several the clef is for; 0: the only one.
void WriteClef(Writer& w, const music::Clef& clef, int32_t staff = 0) {
  if (staff > 0)
    w.Xml.Open("clef", {{"number", std::to_string(staff)}});
  else
    w.Xml.Open("clef");
  if (clef.Sign == music::ClefSign::Percussion) {
    w.Xml.Text("sign", "percussion");
  } else {
    w.Xml.Text("sign", clef.Sign == music::ClefSign::G   ? "G"
                       : clef.Sign == music::ClefSign::F ? "F"
                                                         : "C");
    w.Xml.Text("line", std::to_string(clef.Line));
    if (clef.OctaveChange != 0)
      w.Xml.Text("clef-octave-change", std::to_string(clef.OctaveChange));
  }
  w.Xml.Close();
}

// MuseScore draws a multi-bar rest only where every part rests, and
// starts or ends one where any part's run does: each part names its own
// runs, and together they mark out the bars that all parts rest.
void WriteMultipleRest(Writer& w, int32_t measures) {
  w.Xml.Open("measure-style");
  w.Xml.Text("multiple-rest", std::to_string(measures));
  w.Xml.Close();
}

// A run of simile marks starts ("start", repeating `bars` measures) or
// has ended ("stop").
void WriteMeasureRepeat(Writer& w, std::string_view type, int32_t bars) {
  w.Xml.Open("measure-style");
  if (type == "start")
    w.Xml.Text("measure-repeat", std::to_string(bars), {{"type", type}});
  else
    w.Xml.Empty("measure-repeat", {{"type", type}});
  w.Xml.Close();
}

void WriteTime(Writer& w, const music::TimeSignature& time) {
  w.Xml.Open("time");
  w.Xml.Text("beats", std::to_string(time.Beats));
  w.Xml.Text("beat-type", std::to_string(time.BeatType));
  w.Xml.Close();
}

// What a player adds to the written notes of a part written `transposition`
// semitones above its sound to sound them: a B-flat trumpet's (+2) is a
// major second down, a bass guitar's (+12) an octave down.
void WriteTranspose(Writer& w, int32_t transposition) {
  // Letter steps of each interval, a semitone to a major seventh.
  static constexpr int32_t kSteps[] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
  const int32_t octaves = music::TranspositionOctaves(transposition);
  const int32_t semitones = music::TranspositionSemitones(transposition);
  w.Xml.Open("transpose");
  w.Xml.Text("diatonic",
             std::to_string(-kSteps[static_cast<size_t>(semitones)]));
  w.Xml.Text("chromatic", std::to_string(-semitones));
  if (octaves != 0) w.Xml.Text("octave-change", std::to_string(-octaves));
  w.Xml.Close();
}

// The first measure's attributes: `time`, the meter it starts in.
void WriteAttributes(Writer& w, const music::Part& part,
                     const music::TimeSignature& time, int32_t restRun) {
  w.Xml.Open("attributes");
  w.Xml.Text("divisions", std::to_string(w.Divisions));
  if (!part.Percussion) {
    w.Xml.Open("key");
    const music::Key& key = music::KeyOf(w.Of, part);
    w.Xml.Text("fifths", std::to_string(music::KeyFifths(key)));
    w.Xml.Text("mode", key.Major ? "major" : "minor");
    w.Xml.Close();
  }
  WriteTime(w, time);
  if (music::OnTwoStaves(part)) {
    w.Xml.Text("staves", "2");
    WriteClef(w, part.StartClef, 1);
    WriteClef(w, part.LowerClef, 2);
  } else {
    WriteClef(w, part.StartClef);
  }
  if (part.Plays.Transposition != 0)
    WriteTranspose(w, part.Plays.Transposition);
  if (restRun > 1) WriteMultipleRest(w, restRun);
  w.Xml.Close();
}

// Quarter notes a minute as a decimal, exact to a millionth (250/3 as
// 83.333333), without trailing zeros: MuseScore plays the fraction.
std::string TempoText(const music::Tempo& tempo) {
  const int64_t millionths = std::llround(QuarterTempo(tempo) * 1e6);
  std::string text = std::to_string(millionths / 1000000);
  std::string rest = std::to_string(1000000 + millionths % 1000000).substr(1);
  while (!rest.empty() && rest.back() == '0') rest.pop_back();
  return rest.empty() ? text : text + "." + rest;
}

void WriteTempo(Writer& w, const music::Tempo& tempo) {
  const std::string quarters = TempoText(tempo);
  if (!tempo.Shown) {
    w.Xml.Empty("sound", {{"tempo", quarters}});
    return;
  }
  w.Xml.Open("direction", {{"placement", "above"}});
  w.Xml.Open("direction-type");
  if (tempo.Fermata) {
    // A direction has no fermata of its own: the sign as a character of
    // the music fonts, where a note's fermata would need a note there.
    w.Xml.Text("words", "\U0001D110", {{"font-size", "16"}});
    w.Xml.Close();
    w.Xml.Empty("sound", {{"tempo", quarters}});
    w.Xml.Close();
    return;
  }
  w.Xml.Open("metronome");
  w.Xml.Text("beat-unit", kNoteTypes[TypeIndex(tempo.BeatBase)]);
  w.Xml.Text("per-minute", std::to_string(std::max<int64_t>(
                               1, std::llround(tempo.PerMinute))));
  w.Xml.Close();
  w.Xml.Close();
  w.Xml.Empty("sound", {{"tempo", quarters}});
  w.Xml.Close();
}

// A kit's legend over its first bar: which line and head is which piece.
void WriteLegend(Writer& w, const music::Part& part) {
  std::string text;
  for (const music::LegendLine& line : music::DrumLegend(part)) {
    if (!text.empty()) text += "; ";
    text += line.Title + ": " +
            (line.Head == music::DrumHead::Cross      ? "x, "
             : line.Head == music::DrumHead::Triangle ? "triangle, "
                                                      : "") +
            line.Place;
  }
  w.Xml.Open("direction", {{"placement", "above"}});
  w.Xml.Open("direction-type");
  w.Xml.Text("words", text, {{"font-size", "7"}});
  w.Xml.Close();
  w.Xml.Close();
}

// A rehearsal mark in a box, as engravers set them.
void WriteRehearsal(Writer& w, const std::string& text) {
  w.Xml.Open("direction", {{"placement", "above"}});
  w.Xml.Open("direction-type");
  w.Xml.Text("rehearsal", text, {{"enclosure", "square"}});
  w.Xml.Close();
  w.Xml.Close();
}

// Which voice of its measure a note belongs to, and its stem when the
// voice's direction is set: "up", "down", or empty.
struct VoiceMark {
  int32_t Number = 1;
  std::string_view Stem;
  int32_t Staff = 0;  ///< of a part's two staves; 0: the only one
};

// How a note sounds and what stands on it beyond its tie.
struct NoteMarks {
  int32_t Velocity = 0;  ///< 0: not given
  bool Accent = false;
  music::TupletBracket Bracket;  ///< of a triplet value
  /// What the song does to the note, as this value of it shows.
  music::Playing Plays;
};

// Strokes of a tremolo of thirty-seconds: 3.
int32_t TremoloStrokes(int32_t value) {
  int32_t strokes = 0;
  while (value > 4) {
    value /= 2;
    ++strokes;
  }
  return strokes;
}

// The marks of value `i` of `count` of an event that `plays` shows, for
// one of its notes (`first`: the chord's first): lines start at the last
// value and end at the first, a tremolo runs through every value finer
// than its strokes, articulations stand on the first.
music::Playing ValueMarks(const music::Playing& plays,
                          const music::NoteValue& value, size_t i,
                          size_t count) {
  music::Playing marks;
  marks.GlissandoEnds = plays.GlissandoEnds && i == 0;
  marks.GlissandoStarts = plays.GlissandoStarts && i + 1 == count;
  marks.Tremolo = plays.Tremolo > value.Base ? plays.Tremolo : 0;
  marks.Staccato = plays.Staccato && i == 0;
  marks.Bend = i + 1 == count ? plays.Bend : 0;
  return marks;
}

bool HasNotations(const music::Playing& plays) {
  return plays.Tremolo > 0 || plays.Staccato || plays.Bend != 0;
}

// A note's glide, tremolo and articulations, inside its notations.
void WritePlaying(XmlWriter& xml, const music::Playing& plays, bool accent) {
  // A tremolo and a staccato by their SMuFL glyphs: a reader shows them
  // as written, and plays the note as the song's rows write it (MuseScore
  // strikes a <tremolo>'s strokes and halves a <staccato>).
  if (plays.Tremolo > 0) {
    xml.Open("ornaments");
    xml.Empty(
        "other-ornament",
        {{"smufl", "tremolo" + std::to_string(TremoloStrokes(plays.Tremolo))}});
    xml.Close();
  }
  if (accent || plays.Staccato || plays.Bend != 0) {
    xml.Open("articulations");
    if (accent) xml.Empty("accent");
    if (plays.Staccato)
      xml.Empty("other-articulation", {{"smufl", "articStaccatoAbove"}});
    if (plays.Bend > 0) xml.Empty("doit");
    if (plays.Bend < 0) xml.Empty("falloff");
    xml.Close();
  }
}

// MusicXML gives a note's loudness in percent of a forte's velocity, 90.
std::string DynamicsPercent(int32_t velocity) {
  const int64_t hundredths = (int64_t{velocity} * 1000000 / 90 + 50) / 100;
  const int64_t rest = hundredths % 100;
  return std::to_string(hundredths / 100) + (rest < 10 ? ".0" : ".") +
         std::to_string(rest);
}

void WriteNote(Writer& w, const music::Part& part, const music::Note* note,
               bool chord, const music::NoteValue& value, bool tieStop,
               bool tieStart, const VoiceMark& voice,
               const NoteMarks& marks = {}) {
  XmlWriter& xml = w.Xml;
  if (marks.Velocity > 0)
    xml.Open("note", {{"dynamics", DynamicsPercent(marks.Velocity)}});
  else
    xml.Open("note");
  if (chord) xml.Empty("chord");
  const music::DrumPiece* drum = note != nullptr ? note->Drum : nullptr;
  if (note == nullptr) {
    xml.Empty("rest");
  } else if (drum != nullptr) {
    xml.Open("unpitched");
    xml.Text("display-step", std::string(1, drum->DisplayStep));
    xml.Text("display-octave", std::to_string(drum->DisplayOctave));
    xml.Close();
  } else {
    const music::Pitch& pitch = note->Sound;
    if (pitch.Octave < music::kMusicXmlLowestOctave ||
        pitch.Octave > music::kMusicXmlHighestOctave)
      throw std::logic_error("track " + std::to_string(part.Track) +
                             ": a note would stand in octave " +
                             std::to_string(pitch.Octave));
    xml.Open("pitch");
    xml.Text("step", std::string(1, "CDEFGAB"[pitch.Step]));
    if (pitch.Alter != 0) xml.Number("alter", pitch.Alter);
    xml.Number("octave", pitch.Octave);
    xml.Close();
  }
  xml.Number("duration", DivisionsOf(w, value));
  if (tieStop) xml.Empty("tie", {{"type", "stop"}});
  if (tieStart) xml.Empty("tie", {{"type", "start"}});
  if (drum != nullptr)
    xml.Empty("instrument",
              {{"id", PartId(part.Track) + "-" +
                          std::string(LilyPondDrumName(drum->Piece))}});
  xml.Number("voice", voice.Number);
  xml.Text("type", kNoteTypes[TypeIndex(value.Base)]);
  for (int32_t i = 0; i < value.Dots; ++i) xml.Empty("dot");
  if (value.Triplet) {
    xml.Open("time-modification");
    xml.Text("actual-notes", "3");
    xml.Text("normal-notes", "2");
    xml.Close();
  }
  if (note != nullptr && !voice.Stem.empty())
    xml.Text("stem", std::string(voice.Stem));
  if (drum != nullptr && music::HeadOf(*drum) != music::DrumHead::Normal)
    xml.Text("notehead",
             music::HeadOf(*drum) == music::DrumHead::Cross ? "x" : "triangle");
  if (voice.Staff > 0) xml.Text("staff", std::to_string(voice.Staff));
  // A chord's bracket is its first note's.
  const bool starts = marks.Bracket.Starts && !chord;
  const bool stops = marks.Bracket.Stops && !chord;
  if (tieStop || tieStart || marks.Accent || starts || stops ||
      HasNotations(marks.Plays)) {
    xml.Open("notations");
    if (tieStop) xml.Empty("tied", {{"type", "stop"}});
    if (tieStart) xml.Empty("tied", {{"type", "start"}});
    if (starts) xml.Empty("tuplet", {{"type", "start"}, {"bracket", "yes"}});
    if (stops) xml.Empty("tuplet", {{"type", "stop"}});
    WritePlaying(xml, marks.Plays, marks.Accent);
    xml.Close();
  }
  xml.Close();
}

// MusicXML keeps the sounding pitches under a bracket and names the shift
// from them to the written ones: an 8va is a shift down.
// `staff`: of a part's two staves, 0 for the only one.
void WriteOctaveShift(Writer& w, int32_t octaves, bool stop, int32_t staff) {
  XmlWriter& xml = w.Xml;
  xml.Open("direction", {{"placement", octaves > 0 ? "above" : "below"}});
  xml.Open("direction-type");
  const char* type = stop ? "stop" : octaves > 0 ? "down" : "up";
  const char* size = std::abs(octaves) == 2 ? "15" : "8";
  // The two staves' brackets may overlap: each is numbered by its staff,
  // so that a reader ends the one it began.
  if (staff > 0)
    xml.Empty(
        "octave-shift",
        {{"type", type}, {"number", staff == 1 ? "1" : "2"}, {"size", size}});
  else
    xml.Empty("octave-shift", {{"type", type}, {"size", size}});
  xml.Close();
  if (staff > 0) xml.Text("staff", std::to_string(staff));
  xml.Close();
}

// A dynamic mark below the staff, at the note that follows it.
void WriteDynamic(Writer& w, music::Dynamic mark, int32_t staff) {
  XmlWriter& xml = w.Xml;
  xml.Open("direction", {{"placement", "below"}});
  xml.Open("direction-type");
  xml.Open("dynamics");
  xml.Empty(std::string(music::DynamicName(mark)));
  xml.Close();
  xml.Close();
  if (staff > 0) xml.Text("staff", std::to_string(staff));
  xml.Close();
}

// A hairpin's start or stop below the staff, at the note that follows it;
// `niente`: a diminuendo to silence, said in words too.
void WriteWedge(Writer& w, std::string_view type, int32_t staff,
                bool niente = false) {
  XmlWriter& xml = w.Xml;
  xml.Open("direction", {{"placement", "below"}});
  xml.Open("direction-type");
  if (niente)
    xml.Empty("wedge", {{"type", type}, {"niente", "yes"}});
  else
    xml.Empty("wedge", {{"type", type}});
  xml.Close();
  if (niente) {
    xml.Open("direction-type");
    xml.Text("words", std::string(kAlNiente), {{"font-style", "italic"}});
    xml.Close();
  }
  if (staff > 0) xml.Text("staff", std::to_string(staff));
  xml.Close();
}

// Words above the staff, at the note that follows them.
void WriteWords(Writer& w, std::string_view text, int32_t staff) {
  XmlWriter& xml = w.Xml;
  xml.Open("direction", {{"placement", "above"}});
  xml.Open("direction-type");
  xml.Text("words", std::string(text), {{"font-style", "italic"}});
  xml.Close();
  if (staff > 0) xml.Text("staff", std::to_string(staff));
  xml.Close();
}

void ChangeOttava(Writer& w, int32_t& inForce, int32_t octaves, int32_t staff) {
  if (inForce != 0) WriteOctaveShift(w, inForce, true, staff);
  if (octaves != 0) WriteOctaveShift(w, octaves, false, staff);
  inForce = octaves;
}

// The octave bracket in force on each staff of a part.
using Ottavas = std::array<int32_t, 2>;

int32_t& OttavaOf(Ottavas& ottavas, int32_t staff) {
  return ottavas[staff > 1 ? 1 : 0];
}

// A staccato note as it sounds: its first half, then a rest. MuseScore
// plays a staccato at its written length.
void WriteStaccatoSound(Writer& w, const music::Part& part,
                        const music::Event& event, const VoiceMark& voice) {
  music::NoteValue half = event.Values.front();
  half.Base *= 2;
  for (size_t n = 0; n < event.Notes.size(); ++n)
    WriteNote(w, part, &event.Notes[n], n > 0, half, false, false, voice,
              {event.Velocity, event.Accent && n == 0, {}, event.Plays});
  WriteNote(w, part, nullptr, false, half, false, false, voice);
}

// `brackets`: of each of the event's values, where triplets stand; null
// when the bar has none.
void WriteEvent(Writer& w, const music::Part& part, const music::Event& event,
                Ottavas& ottavas, const VoiceMark& voice,
                const music::TupletBracket* brackets) {
  const auto bracket = [brackets](size_t i) {
    return brackets != nullptr ? brackets[i] : music::TupletBracket{};
  };
  if (event.Ottava)
    ChangeOttava(w, OttavaOf(ottavas, voice.Staff), *event.Ottava, voice.Staff);
  if (event.WedgeEnds) WriteWedge(w, "stop", voice.Staff);
  if (event.Mark) WriteDynamic(w, *event.Mark, voice.Staff);
  if (event.WedgeStarts)
    WriteWedge(w,
               *event.WedgeStarts == music::Wedge::Crescendo ? "crescendo"
                                                             : "diminuendo",
               voice.Staff, event.Niente);
  else if (event.Niente)
    WriteWords(w, kAlNiente, voice.Staff);
  // A glide in words: MuseScore plays a <slide> or <glissando> as notes
  // of their own, which the song does not play.
  if (event.Plays.GlissandoEnds) WriteWords(w, "gliss.", voice.Staff);
  if (HasPlayingTexts(event.Plays))
    for (std::string_view text : PlayingTexts(event.Plays))
      WriteWords(w, text, voice.Staff);
  const bool rest = event.Notes.empty();
  if (rest && event.Hidden) {
    // Unseen: the voice steps on.
    w.Xml.Open("forward");
    w.Xml.Text("duration", std::to_string(DivisionsOf(w, event.Length)));
    w.Xml.Text("voice", std::to_string(voice.Number));
    if (voice.Staff > 0) w.Xml.Text("staff", std::to_string(voice.Staff));
    w.Xml.Close();
    return;
  }
  if (event.Staccato) {
    WriteStaccatoSound(w, part, event, voice);
    return;
  }
  for (size_t i = 0; i < event.Values.size(); ++i) {
    if (rest) {
      // A rest ties to nothing: its values just stand side by side.
      WriteNote(w, part, nullptr, false, event.Values[i], false, false, voice,
                {0, false, bracket(i), {}});
      continue;
    }
    const bool tieStop = i > 0 || event.TiedIn;
    const bool within = i + 1 < event.Values.size();
    for (size_t n = 0; n < event.Notes.size(); ++n)
      WriteNote(
          w, part, &event.Notes[n], n > 0, event.Values[i], tieStop,
          within || (event.TiedOut && !event.Notes[n].Ends), voice,
          {event.Velocity, event.Accent && i == 0 && n == 0, bracket(i),
           ValueMarks(event.Plays, event.Values[i], i, event.Values.size())});
  }
}

int64_t DivisionsOf(const Writer& w, const music::VoiceEvents& events) {
  int64_t length = 0;
  for (const music::Event& event : events)
    for (const music::NoteValue& value : event.Values)
      length += DivisionsOf(w, value);
  return length;
}

// A rest through the whole measure, `divisions` long.
void WriteMeasureRest(Writer& w, int64_t divisions, const VoiceMark& voice) {
  w.Xml.Open("note");
  w.Xml.Empty("rest", {{"measure", "yes"}});
  w.Xml.Text("duration", std::to_string(divisions));
  w.Xml.Text("voice", std::to_string(voice.Number));
  if (voice.Staff > 0) w.Xml.Text("staff", std::to_string(voice.Staff));
  w.Xml.Close();
}

// A "backup" or "forward" of `divisions`.
void WriteStep(Writer& w, std::string_view step, int64_t divisions) {
  w.Xml.Open(step);
  w.Xml.Number("duration", divisions);
  w.Xml.Close();
}

void WriteBackup(Writer& w, int64_t divisions) {
  WriteStep(w, "backup", divisions);
}

// How the voices of a part's measures are marked: two staves of a voice
// each, or two voices on one staff, stems up and down, or one voice.
VoiceMark MarkOf(const music::Part& part, size_t voice, size_t voices) {
  if (music::OnTwoStaves(part))
    return {
        static_cast<int32_t>(voice + 1), {}, static_cast<int32_t>(voice + 1)};
  if (voices < 2) return {1, {}, 0};
  return {static_cast<int32_t>(voice + 1), voice == 0 ? "up" : "down", 0};
}

// As MarkOf, for a part of note-column voices: voices of a staff that
// sound together in `measure` take stems up and down by turns.
VoiceMark ColumnMarkOf(const music::Part& part, const music::Measure& measure,
                       size_t voice) {
  const auto perStaff = static_cast<size_t>(part.StaffVoices);
  const size_t first = voice - voice % perStaff;
  // The higher line takes its stems up.
  const std::vector<size_t> order =
      music::StemOrder(measure.Voices, first, perStaff);
  const auto rank = static_cast<size_t>(
      std::find(order.begin(), order.end(), voice) - order.begin());
  const std::string_view stem = order.size() < 2 ? std::string_view()
                                : rank % 2 == 0  ? "up"
                                                 : "down";
  return {static_cast<int32_t>(voice + 1), stem,
          music::OnTwoStaves(part) ? static_cast<int32_t>(first / perStaff + 1)
                                   : 0};
}

// Writes the voices of a measure one after the other, stepping back to the
// measure's start between them. A silent voice is left out of a staff it
// shares; a silent staff rests the measure.
void WriteVoices(Writer& w, const music::Part& part,
                 const music::Measure& measure, Ottavas& ottavas) {
  const size_t count = measure.Voices.size();
  const auto perStaff = static_cast<size_t>(part.StaffVoices);
  int64_t length = 0;
  for (const music::VoiceEvents& events : measure.Voices)
    length = std::max(length, DivisionsOf(w, events));
  bool written = false;
  for (size_t v = 0; v < count; ++v) {
    const bool columns = perStaff > 1;
    const VoiceMark voice =
        columns ? ColumnMarkOf(part, measure, v) : MarkOf(part, v, count);
    const bool silent = measure.Voices[v].empty();
    if (silent && voice.Staff == 0) continue;
    // A staff rests once, in its first voice, and only when none sounds.
    if (silent && columns &&
        (v % perStaff != 0 ||
         std::any_of(
             measure.Voices.begin() + static_cast<ptrdiff_t>(v),
             measure.Voices.begin() + static_cast<ptrdiff_t>(v + perStaff),
             [](const music::VoiceEvents& e) { return !e.empty(); })))
      continue;
    if (written) WriteBackup(w, length);
    written = true;
    // A voice that only rests shows one rest of the bar, in any meter.
    if (silent || (w.Of.Timing.WholeBarRests &&
                   music::RestsThroughout(measure.Voices[v]))) {
      WriteMeasureRest(w, length, voice);
      continue;
    }
    const std::vector<music::TupletBracket> brackets =
        music::TupletBrackets(measure.Voices[v], w.Of.Time.BeatType);
    size_t value = 0;
    for (const music::Event& event : measure.Voices[v]) {
      WriteEvent(w, part, event, ottavas, voice,
                 value < brackets.size() ? &brackets[value] : nullptr);
      value += event.Values.size();
    }
  }
}

// Where the part being written stands: the octave bracket in force and a
// run of whole-bar rests held back, since its first measure names its
// length.
struct PartState {
  Ottavas Ottava = {0, 0};
  int32_t Similes = 0;    // the bars the marks of a run going on repeat
  int32_t RestsFrom = 0;  // the run's first measure
  int32_t Rests = 0;      // its measures; none held: 0
};

// A note name's letter and, where it has one, its alteration, in the
// elements `prefix`-step and `prefix`-alter.
void WriteNoteName(Writer& w, const std::string& prefix,
                   const music::NoteName& name) {
  w.Xml.Text(prefix + "-step", std::string(1, "CDEFGAB"[name.Step]));
  if (name.Alter != 0)
    w.Xml.Text(prefix + "-alter", std::to_string(name.Alter));
}

// A chord symbol: root, kind, the bass of a slash chord, the degrees its
// kind adds. No chord still names a root, which the schema asks for.
void WriteHarmony(Writer& w, const music::ChordSymbol& chord) {
  const music::SpelledChord spelled =
      music::SpellChord(chord, w.Of.KeySignature);
  w.Xml.Open("harmony");
  w.Xml.Open("root");
  WriteNoteName(w, "root", spelled.Root);
  w.Xml.Close();
  if (chord.Kind == music::ChordKind::None) {
    w.Xml.Text("kind", "none", {{"text", "N.C."}});
    w.Xml.Close();
    return;
  }
  const music::ChordTemplate& row = music::TemplateOf(chord.Kind);
  w.Xml.Text("kind", row.MusicXml);
  if (spelled.Slash) {
    w.Xml.Open("bass");
    WriteNoteName(w, "bass", spelled.Bass);
    w.Xml.Close();
  }
  for (const music::ChordDegree& degree : row.Degrees) {
    w.Xml.Open("degree");
    w.Xml.Text("degree-value", std::to_string(degree.Value));
    w.Xml.Text("degree-alter", std::to_string(degree.Alter));
    w.Xml.Text("degree-type", "add");
    w.Xml.Close();
  }
  w.Xml.Close();
}

// The chord symbols of measure `number`, each where a forward step reaches,
// as the tempo changes stand.
void WriteMeasureHarmonies(Writer& w, int32_t number) {
  const std::vector<music::ScoreChord>& chords = w.Of.Chords;
  auto it = std::lower_bound(chords.begin(), chords.end(), number,
                             [](const music::ScoreChord& chord, int32_t n) {
                               return chord.Measure < n;
                             });
  for (; it != chords.end() && it->Measure == number; ++it) {
    const int64_t at = DivisionsOf(w, it->Offset);
    if (at > 0) WriteStep(w, "forward", at);
    WriteHarmony(w, it->Chord);
    if (at > 0) WriteStep(w, "backup", at);
  }
}

bool HasHarmonies(const music::Score& score, int32_t number) {
  return std::any_of(score.Chords.begin(), score.Chords.end(),
                     [number](const music::ScoreChord& chord) {
                       return chord.Measure == number;
                     });
}

// Says over the end of a passage between repeat signs how often it plays.
void WritePlays(Writer& w, int32_t times) {
  w.Xml.Open("direction", {{"placement", "above"}});
  w.Xml.Open("direction-type");
  w.Xml.Text("words", std::to_string(times) + "\xc3\x97",
             {{"font-style", "italic"}});
  w.Xml.Close();
  w.Xml.Close();
}

// `restRun`: the measures of the multi-bar rest that starts here, or 0;
// `repeat`: a run of simile marks starts or stops here, or "".
void WriteMeasure(Writer& w, size_t index, const music::Measure& measure,
                  Ottavas& ottavas, int32_t restRun,
                  std::string_view repeat = {}) {
  const music::Part& part = w.Of.Parts[index];
  w.Xml.Open("measure", {{"number", std::to_string(measure.Number)}});
  if (measure.RepeatStart != 0) {
    w.Xml.Open("barline", {{"location", "left"}});
    w.Xml.Text("bar-style", "heavy-light");
    w.Xml.Empty("repeat", {{"direction", "forward"}});
    w.Xml.Close();
  }
  if (measure.Number == 1) {
    WriteAttributes(w, part, measure.Time.value_or(w.Of.Time), restRun);
    if (index == 0 && w.Of.StartTempo) WriteTempo(w, *w.Of.StartTempo);
    if (index == 0 && w.Of.Swing > 0) WriteWords(w, SwingText(w.Of.Swing), 0);
    if (part.Percussion) WriteLegend(w, part);
  } else if (restRun > 1 || measure.Time || !repeat.empty() ||
             measure.ClefChange) {
    w.Xml.Open("attributes");
    if (measure.Time) WriteTime(w, *measure.Time);
    if (measure.ClefChange) WriteClef(w, *measure.ClefChange);
    if (restRun > 1) WriteMultipleRest(w, restRun);
    if (!repeat.empty()) WriteMeasureRepeat(w, repeat, measure.Simile);
    w.Xml.Close();
  }
  // Above the first part only, as engravers place them.
  if (index == 0 && !measure.Rehearsal.empty())
    WriteRehearsal(w, measure.Rehearsal);
  // A tempo later in the bar stands where a forward step reaches: MuseScore
  // plays a direction's offset at the direction's own place.
  if (index == 0) {
    for (const music::TempoMark& mark : measure.Tempos) {
      const int64_t at = DivisionsOf(w, mark.At);
      if (at > 0) WriteStep(w, "forward", at);
      WriteTempo(w, mark.Speed);
      if (at > 0) WriteStep(w, "backup", at);
    }
    WriteMeasureHarmonies(w, measure.Number);
  }
  if (measure.WholeRest) {
    const music::Rhythm& timing = w.Of.Timing;
    const int64_t bar = DivisionsOf(
        w, music::LinesLength(timing.LinesPerBar, timing.LineValue));
    WriteMeasureRest(w, bar, MarkOf(part, 0, 1));
    if (music::OnTwoStaves(part)) {
      WriteBackup(w, bar);
      // The lower staff's first voice rests it.
      VoiceMark lower = MarkOf(part, 1, 2);
      lower.Number = part.StaffVoices + 1;
      WriteMeasureRest(w, bar, lower);
    }
  } else {
    WriteVoices(w, part, measure, ottavas);
  }
  if (measure.Last)
    for (int32_t staff = 1; staff <= 2; ++staff)
      if (OttavaOf(ottavas, staff) != 0)
        ChangeOttava(w, OttavaOf(ottavas, staff), 0,
                     music::OnTwoStaves(part) ? staff : 0);
  if (measure.RepeatEnd > 2 && index == 0) WritePlays(w, measure.RepeatEnd);
  if (measure.RepeatEnd != 0 || (measure.Last && w.Of.FinalBarLine)) {
    w.Xml.Open("barline", {{"location", "right"}});
    w.Xml.Text("bar-style", "light-heavy");
    if (measure.RepeatEnd != 0)
      w.Xml.Empty("repeat", {{"direction", "backward"},
                             {"times", std::to_string(measure.RepeatEnd)}});
    w.Xml.Close();
  }
  w.Xml.Close();
}

// Writes the held run of whole-bar rests; `last`: it ends the part.
void WriteRests(Writer& w, size_t index, PartState& state, bool last) {
  for (int32_t i = 0; i < state.Rests; ++i)
    WriteMeasure(w, index,
                 music::Measure{state.RestsFrom + i,
                                {},
                                true,
                                last && i + 1 == state.Rests,
                                std::nullopt,
                                {},
                                {},
                                0,
                                false,
                                0,
                                0,
                                std::nullopt},
                 state.Ottava, i == 0 ? state.Rests : 0);
  state.Rests = 0;
}

void TakeMeasure(Writer& w, size_t index, const music::Measure& measure,
                 PartState& state) {
  // A repeat's end sign, the end of simile marks or chord symbols stand on
  // the measure itself, never in a run.
  const bool inRun = music::JoinsRestRun(measure) && measure.RepeatEnd == 0 &&
                     !state.Similes &&
                     !(index == 0 && HasHarmonies(w.Of, measure.Number));
  const bool runGoesOn = inRun && state.Rests > 0 &&
                         measure.Number == state.RestsFrom + state.Rests;
  if (!runGoesOn) WriteRests(w, index, state, false);
  if (!inRun) {
    // A simile mark keeps its notes, for players that do not show one.
    const std::string_view repeat = measure.Simile == state.Similes ? ""
                                    : measure.Simile                ? "start"
                                                                    : "stop";
    state.Similes = measure.Simile;
    WriteMeasure(w, index, measure, state.Ottava, 0, repeat);
    return;
  }
  if (state.Rests == 0) state.RestsFrom = measure.Number;
  ++state.Rests;
  if (measure.Last) WriteRests(w, index, state, true);
}

// MuseScore's unit, the staff space in millimetres: a staff's height of
// 40 tenths.
std::string StaffMillimetres(int32_t micrometres) {
  const int32_t height = 4 * micrometres;
  std::string thousandths = std::to_string(height % 1000);
  return std::to_string(height / 1000) + "." +
         std::string(3 - thousandths.size(), '0') + thousandths;
}

void WriteDefaults(XmlWriter& xml, const MusicXmlLayout& layout) {
  xml.Open("defaults");
  xml.Open("scaling");
  xml.Text("millimeters", StaffMillimetres(layout.StaffSpace));
  xml.Text("tenths", "40");
  xml.Close();
  xml.Open("page-layout");
  xml.Text("page-height", std::to_string(layout.PageHeight));
  xml.Text("page-width", std::to_string(layout.PageWidth));
  xml.Open("page-margins", {{"type", "both"}});
  const std::string margin = std::to_string(layout.Margin);
  for (const char* side :
       {"left-margin", "right-margin", "top-margin", "bottom-margin"})
    xml.Text(side, margin);
  xml.Close();
  xml.Close();
  xml.Open("system-layout");
  xml.Text("system-distance", std::to_string(layout.SystemDistance));
  xml.Close();
  xml.Open("staff-layout");
  xml.Text("staff-distance", std::to_string(layout.StaffDistance));
  xml.Close();
  xml.Close();
}

// One line of text on the first page, its top at `y`.
void WriteCredit(XmlWriter& xml, const char* type, const std::string& text,
                 int32_t x, int32_t y, const char* justify, int32_t points) {
  xml.Open("credit", {{"page", "1"}});
  xml.Text("credit-type", type);
  xml.Text("credit-words", text,
           {{"default-x", std::to_string(x)},
            {"default-y", std::to_string(y)},
            {"font-size", std::to_string(points)},
            {"justify", justify},
            {"valign", "top"}});
  xml.Close();
}

// Title and composer as the first page shows them, in MuseScore's sizes
// or smaller: it sets a title given only as the work's in one size, and a
// long one ran off the page.
void WriteCredits(XmlWriter& xml, const music::Score& score,
                  const MusicXmlLayout& layout) {
  constexpr int32_t kTitlePoints = 22;
  constexpr int32_t kComposerPoints = 12;
  int32_t top = layout.PageHeight - layout.Margin;
  if (!score.Title.empty()) {
    const int32_t points =
        FittingPoints(Utf8Characters(score.Title), kTitlePoints);
    WriteCredit(xml, "title", score.Title, layout.PageWidth / 2, top, "center",
                points);
    top -= TenthsOfPoints(layout, points * 3 / 2);
  }
  if (!score.Composer.empty())
    WriteCredit(xml, "composer", score.Composer,
                layout.PageWidth - layout.Margin, top, "right",
                FittingPoints(Utf8Characters(score.Composer), kComposerPoints));
}

void WritePartList(Writer& w) {
  const char* group = w.Of.Group == music::PartGroup::Brace     ? "brace"
                      : w.Of.Group == music::PartGroup::Bracket ? "bracket"
                                                                : nullptr;
  w.Xml.Open("part-list");
  if (group) {
    w.Xml.Open("part-group", {{"type", "start"}, {"number", "1"}});
    w.Xml.Text("group-symbol", group);
    w.Xml.Close();
  }
  for (const music::Part& part : w.Of.Parts) {
    const std::string id = PartId(part.Track);
    w.Xml.Open("score-part", {{"id", id}});
    // A name not shown is still given, for the programs' part lists.
    const auto name = [&w](std::string_view tag, std::string_view text,
                           bool shown) {
      if (shown)
        w.Xml.Text(tag, text);
      else
        w.Xml.Text(tag, text, {{"print-object", "no"}});
    };
    name("part-name", part.Name, part.NameShown);
    if (!part.ShortName.empty())
      name("part-abbreviation", part.ShortName, part.NameShown);
    if (!part.Percussion) {
      // A part that names no instrument plays the piano, as LilyPond's
      // MIDI does.
      const std::string instrument = id + "-I1";
      const music::PartInstrument& plays = part.Plays;
      w.Xml.Open("score-instrument", {{"id", instrument}});
      w.Xml.Text("instrument-name", plays.Id.empty() ? "Piano" : plays.Name);
      if (!plays.Sound.empty()) w.Xml.Text("instrument-sound", plays.Sound);
      w.Xml.Close();
      w.Xml.Open("midi-instrument", {{"id", instrument}});
      w.Xml.Text("midi-program",
                 std::to_string(plays.Id.empty() ? 1 : plays.Program));
      w.Xml.Close();
    } else {
      for (const music::DrumPiece* drum : part.Drums) {
        w.Xml.Open(
            "score-instrument",
            {{"id", id + "-" + std::string(LilyPondDrumName(drum->Piece))}});
        w.Xml.Text("instrument-name", music::PieceTitle(part, *drum));
        w.Xml.Close();
      }
      for (const music::DrumPiece* drum : part.Drums) {
        w.Xml.Open(
            "midi-instrument",
            {{"id", id + "-" + std::string(LilyPondDrumName(drum->Piece))}});
        w.Xml.Text("midi-channel", "10");
        w.Xml.Text("midi-unpitched", std::to_string(drum->Key + 1));
        w.Xml.Close();
      }
    }
    w.Xml.Close();
  }
  if (group) w.Xml.Empty("part-group", {{"type", "stop"}, {"number", "1"}});
  w.Xml.Close();
}

void WriteScore(const music::Score& score, const music::PartMeasures& measures,
                std::ostream& out, const std::string& outName,
                XmlIndent indent) {
  XmlWriter xml(out, outName, indent);
  // A whole number of divisions for every line: a line of 1/2 is two
  // quarters, a line of 1/128 a 32nd of one.
  const int32_t lineValue = score.Timing.LineValue;
  Writer w{score, xml, lineValue / std::gcd(lineValue, 4)};
  xml.Declaration(kMusicXmlDoctype);
  xml.Open("score-partwise", {{"version", "4.0"}});
  if (!score.Title.empty()) {
    xml.Open("work");
    xml.Text("work-title", score.Title);
    xml.Close();
  }
  xml.Open("identification");
  if (!score.Composer.empty())
    xml.Text("creator", score.Composer, {{"type", "composer"}});
  xml.Open("encoding");
  xml.Text("software", "MORvel-Converter");
  xml.Close();
  xml.Close();
  size_t staves = 0;
  for (const music::Part& part : score.Parts)
    staves += static_cast<size_t>(music::StaffCount(part));
  const MusicXmlLayout layout = LayoutForStaves(staves);
  WriteDefaults(xml, layout);
  WriteCredits(xml, score, layout);
  WritePartList(w);
  for (size_t i = 0; i < score.Parts.size(); ++i) {
    xml.Open("part", {{"id", PartId(score.Parts[i].Track)}});
    PartState state;
    measures(i, [&](const music::Measure& measure) {
      TakeMeasure(w, i, measure, state);
    });
    WriteRests(w, i, state, false);
    xml.Close();
  }
  xml.Close();
  xml.Finish();
}

}  // namespace

void WriteMusicXml(const music::Score& score,
                   const music::PartMeasures& measures, std::ostream& out,
                   const std::string& outName) {
  WriteScore(score, measures, out, outName, XmlIndent::TwoSpaces);
}

void WriteCompactMusicXml(const music::Score& score,
                          const music::PartMeasures& measures,
                          std::ostream& out, const std::string& outName) {
  WriteScore(score, measures, out, outName, XmlIndent::None);
}

}  // namespace morvel
