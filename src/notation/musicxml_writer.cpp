#include "notation/musicxml_writer.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "core/choices.h"
#include "notation/drum_names.h"
#include "notation/duration_spelling.h"
#include "notation/note_cell.h"
#include "notation/ottava.h"
#include "notation/pitch_spelling.h"
#include "notation/score_document.h"
#include "notation/xml_writer.h"

namespace morvel {
namespace {

constexpr int kLowestOctave = 0;
constexpr int kHighestOctave = 9;

// The default LilyPond score's MIDI plays 160 quarter notes a minute.
constexpr std::string_view kDefaultTempo = "160";

struct Drum {
  std::string_view Name;
  int Key;    // General MIDI percussion key
  char Step;  // where the note stands on a five-line percussion staff
  int Octave;
  bool Cross;  // cymbals and the like: a cross for a notehead
};

constexpr Drum kDrums[] = {
    {"bd", 36, 'F', 4, false},    {"sn", 38, 'C', 5, false},
    {"hhc", 42, 'G', 5, true},    {"hho", 46, 'G', 5, true},
    {"cymc", 49, 'A', 5, true},   {"cymr", 51, 'F', 5, true},
    {"cymch", 52, 'A', 5, true},  {"cyms", 55, 'B', 5, true},
    {"hc", 39, 'D', 5, true},     {"ss", 37, 'C', 5, true},
    {"toml", 45, 'A', 4, false},  {"tomh", 50, 'E', 5, false},
    {"tommh", 48, 'D', 5, false}, {"mar", 70, 'B', 4, true},
    {"tamb", 54, 'B', 4, true},   {"cb", 56, 'E', 5, true},
    {"cgh", 63, 'E', 5, false},   {"cgl", 64, 'C', 5, false},
    {"boh", 60, 'D', 5, false},   {"bol", 61, 'B', 4, false},
    {"wbh", 76, 'G', 5, true},    {"wbl", 77, 'F', 5, true},
    {"cab", 69, 'A', 4, true},    {"guis", 73, 'G', 4, true},
    {"cl", 75, 'E', 4, true},     {"tri", 81, 'A', 5, true},
    {"timh", 65, 'E', 5, false},  {"timl", 66, 'C', 5, false},
    {"agh", 67, 'F', 5, true},    {"agl", 68, 'D', 5, true},
    {"cuim", 78, 'G', 4, true},   {"cuio", 79, 'A', 4, true},
    {"vibs", 58, 'E', 4, true},   {"whs", 71, 'B', 5, true},
};

const Drum& DrumNamed(std::string_view name) {
  for (const Drum& drum : kDrums)
    if (drum.Name == name) return drum;
  throw std::invalid_argument("\"" + std::string(name) +
                              "\" is no drum name the MusicXML writer knows");
}

constexpr std::string_view kNoteTypes[] = {"whole", "half", "quarter", "eighth",
                                           "16th",  "32nd", "64th",    "128th"};

struct Part {
  int Track = 0;
  std::string Id;  // "P3" for track 3
  std::string Name;
  std::string Abbreviation;
  bool ShowName = false;
  std::string Clef;  // as LilyPond names it: "treble", "bass_8"
  bool Drums = false;
  std::map<std::string, std::string> DrumOfInstrument;
  // Default form: the octave of the voice's "\relative c" start; readable
  // form: octaves added to every true octave.
  bool Relative = false;
  int Octaves = 0;
  // Readable form: the MIDI keys the plan found (none when lowest > highest).
  int LowestKey = 0, HighestKey = -1;
  int OctaveDelta = 0;  // written octave minus the song's, once fitted
  // Readable form: notes far off the staff go under octave-shift brackets,
  // the same the LilyPond score brackets.
  bool Ottavas = false;
  StaffSteps Staff;
};

struct Layout {
  int32_t LinesPerBar = 0;
  int32_t Divisions = 1;      // per quarter note
  int32_t LineDivisions = 1;  // per pattern line
  bool FinalBarLine = false;
  std::string Title;
  std::string Composer;
  std::optional<int32_t> BeatsPerMinute;  // readable: one beat a denominator
  bool DefaultTempo = false;
};

// One pitch of a piece as written: step, alteration and octave, or a drum.
struct Sound {
  char Step = 'C';
  int Alter = 0;
  int Octave = 4;
  std::string Drum;  // not empty: an unpitched note
};

// The part of one event that falls into one bar; no sounds: a rest.
struct Piece {
  std::vector<Sound> Sounds;
  int32_t Lines = 0;
  bool TiedIn = false;   // continues the piece before it over the bar line
  bool TiedOut = false;  // goes on in the next bar
  std::optional<int32_t> Ottava;  // another bracket starts here (octaves)
};

struct Measure {
  std::vector<Piece> Pieces;
  bool WholeRest = false;
};

struct Voice {
  const Part& Of;
  bool First = false;  // the score's first part: tempo and bar count
  std::vector<Piece> Bar;
  int32_t Position = 0;
  bool HasSound = false;
  std::optional<Measure> Pending;  // a closed bar, written once the next one
                                   // shows whether it is the last
  int Written = 0;
  int32_t Ottava = 0;         // the bracket of the events added so far
  int32_t WrittenOttava = 0;  // the bracket of the notes written so far
};

struct Writer {
  ConversionState& State;
  XmlWriter& Xml;
  const Layout& Shape;
};

struct ClefShape {
  std::string Sign;
  int Line = 2;
  int OctaveChange = 0;
};

ClefShape ClefOf(const std::string& clef) {
  const size_t mark = clef.find_first_of("^_");
  const std::string base = clef.substr(0, mark);
  ClefShape shape;
  if (mark != std::string::npos) {
    const std::string amount = clef.substr(mark + 1);
    const int octaves = amount == "8" ? 1 : amount == "15" ? 2 : 0;
    if (octaves == 0)
      throw std::invalid_argument("clef \"" + clef +
                                  "\" has no octave mark of 8 or 15");
    shape.OctaveChange = clef[mark] == '^' ? octaves : -octaves;
  }
  static constexpr struct {
    std::string_view Name, Sign;
    int Line;
  } kClefs[] = {{"treble", "G", 2},
                {"bass", "F", 4},
                {"alto", "C", 3},
                {"tenor", "C", 4}};
  for (const auto& known : kClefs) {
    if (known.Name != base) continue;
    shape.Sign = std::string(known.Sign);
    shape.Line = known.Line;
    return shape;
  }
  throw std::invalid_argument("clef \"" + clef +
                              "\" is none the MusicXML writer knows");
}

void WriteAttributes(Writer& w, const Part& part) {
  const ConversionSettings& settings = w.State.Settings;
  w.Xml.Open("attributes");
  w.Xml.Text("divisions", std::to_string(w.Shape.Divisions));
  if (!part.Drums) {
    w.Xml.Open("key");
    w.Xml.Text("fifths",
               std::to_string(KeyFifths(settings.KeyName, settings.MajorMode)));
    w.Xml.Text("mode", settings.MajorMode ? "major" : "minor");
    w.Xml.Close();
  }
  w.Xml.Open("time");
  w.Xml.Text("beats", std::to_string(settings.TimeSignatureNumerator));
  w.Xml.Text("beat-type", std::to_string(settings.TimeSignatureDenominator));
  w.Xml.Close();
  w.Xml.Open("clef");
  if (part.Drums) {
    w.Xml.Text("sign", "percussion");
  } else {
    const ClefShape clef = ClefOf(part.Clef);
    w.Xml.Text("sign", clef.Sign);
    w.Xml.Text("line", std::to_string(clef.Line));
    if (clef.OctaveChange != 0)
      w.Xml.Text("clef-octave-change", std::to_string(clef.OctaveChange));
  }
  w.Xml.Close();
  w.Xml.Close();
}

std::string TempoText(int32_t beatsPerMinute, int32_t denominator) {
  // Quarter notes a minute: a quarter of a beat for each 1/16, and so on.
  const int64_t hundredths = int64_t{beatsPerMinute} * 400 / denominator;
  std::string text = std::to_string(hundredths / 100);
  if (hundredths % 100 != 0) {
    const int64_t rest = hundredths % 100;
    text += (rest < 10 ? ".0" : ".") + std::to_string(rest);
  }
  return text;
}

void WriteTempo(Writer& w) {
  if (w.Shape.DefaultTempo) {
    w.Xml.Empty("sound", {{"tempo", std::string(kDefaultTempo)}});
    return;
  }
  if (!w.Shape.BeatsPerMinute) return;
  const int32_t denominator = w.State.Settings.TimeSignatureDenominator;
  int index = 0;
  for (int value = 1; value < denominator; value *= 2) ++index;
  w.Xml.Open("direction", {{"placement", "above"}});
  w.Xml.Open("direction-type");
  w.Xml.Open("metronome");
  w.Xml.Text("beat-unit", kNoteTypes[static_cast<size_t>(index)]);
  w.Xml.Text("per-minute", std::to_string(*w.Shape.BeatsPerMinute));
  w.Xml.Close();
  w.Xml.Close();
  w.Xml.Empty("sound",
              {{"tempo", TempoText(*w.Shape.BeatsPerMinute, denominator)}});
  w.Xml.Close();
}

// Pattern lines of a note value token ("8.", "16").
int32_t TokenLines(const std::string& token, int32_t lineNoteValue,
                   int& typeIndex, int& dots) {
  const int value = std::stoi(token);
  typeIndex = 0;
  for (int v = 1; v < value; v *= 2) ++typeIndex;
  dots = static_cast<int>(std::count(token.begin(), token.end(), '.'));
  int32_t lines = 0;
  for (int i = 0, part = lineNoteValue / value; i <= dots; ++i, part /= 2)
    lines += part;
  return lines;
}

void WriteNote(Writer& w, const Part& part, const Sound* sound, bool chord,
               int32_t duration, int typeIndex, int dots, bool tieStop,
               bool tieStart) {
  XmlWriter& xml = w.Xml;
  xml.Open("note");
  if (chord) xml.Empty("chord");
  const Drum* drum =
      sound && !sound->Drum.empty() ? &DrumNamed(sound->Drum) : nullptr;
  if (sound == nullptr) {
    xml.Empty("rest");
  } else if (drum) {
    xml.Open("unpitched");
    xml.Text("display-step", std::string(1, drum->Step));
    xml.Text("display-octave", std::to_string(drum->Octave));
    xml.Close();
  } else {
    xml.Open("pitch");
    xml.Text("step", std::string(1, sound->Step));
    if (sound->Alter != 0) xml.Text("alter", std::to_string(sound->Alter));
    xml.Text("octave", std::to_string(sound->Octave));
    xml.Close();
  }
  xml.Text("duration", std::to_string(duration));
  if (tieStop) xml.Empty("tie", {{"type", "stop"}});
  if (tieStart) xml.Empty("tie", {{"type", "start"}});
  if (drum) xml.Empty("instrument", {{"id", part.Id + "-" + sound->Drum}});
  xml.Text("voice", "1");
  xml.Text("type", kNoteTypes[static_cast<size_t>(typeIndex)]);
  for (int i = 0; i < dots; ++i) xml.Empty("dot");
  if (drum && drum->Cross) xml.Text("notehead", "x");
  if (tieStop || tieStart) {
    xml.Open("notations");
    if (tieStop) xml.Empty("tied", {{"type", "stop"}});
    if (tieStart) xml.Empty("tied", {{"type", "start"}});
    xml.Close();
  }
  xml.Close();
}

// MusicXML keeps the sounding pitches under a bracket and names the shift
// from them to the written ones: an 8va is a shift down.
void WriteOctaveShift(Writer& w, int32_t octaves, bool stop) {
  XmlWriter& xml = w.Xml;
  xml.Open("direction", {{"placement", octaves > 0 ? "above" : "below"}});
  xml.Open("direction-type");
  xml.Empty("octave-shift", {{"type", stop          ? "stop"
                                      : octaves > 0 ? "down"
                                                    : "up"},
                             {"size", std::abs(octaves) == 2 ? "15" : "8"}});
  xml.Close();
  xml.Close();
}

void ChangeOttava(Writer& w, Voice& voice, int32_t octaves) {
  if (voice.WrittenOttava != 0) WriteOctaveShift(w, voice.WrittenOttava, true);
  if (octaves != 0) WriteOctaveShift(w, octaves, false);
  voice.WrittenOttava = octaves;
}

void WritePiece(Writer& w, Voice& voice, const Piece& piece, int32_t position) {
  const Part& part = voice.Of;
  const ConversionSettings& settings = w.State.Settings;
  const bool rest = piece.Sounds.empty();
  const std::vector<std::string> tokens =
      w.State.BeatRhythm ? BeatTokens(settings, position, piece.Lines, rest)
                         : DurationTokens(piece.Lines, settings.LineNoteValue,
                                          settings.DottedNotes);
  if (piece.Ottava) ChangeOttava(w, voice, *piece.Ottava);
  for (size_t i = 0; i < tokens.size(); ++i) {
    int typeIndex = 0, dots = 0;
    const int32_t lines =
        TokenLines(tokens[i], settings.LineNoteValue, typeIndex, dots);
    const int32_t duration = lines * w.Shape.LineDivisions;
    // A rest ties to nothing: its parts just stand side by side.
    const bool tieStop = !rest && (i > 0 || piece.TiedIn);
    const bool tieStart = !rest && (i + 1 < tokens.size() || piece.TiedOut);
    if (rest) {
      WriteNote(w, part, nullptr, false, duration, typeIndex, dots, false,
                false);
      continue;
    }
    for (size_t s = 0; s < piece.Sounds.size(); ++s)
      WriteNote(w, part, &piece.Sounds[s], s > 0, duration, typeIndex, dots,
                tieStop, tieStart);
  }
}

void WriteMeasure(Writer& w, Voice& voice, const Measure& measure, bool last) {
  ++voice.Written;
  w.Xml.Open("measure", {{"number", std::to_string(voice.Written)}});
  if (voice.Written == 1) {
    WriteAttributes(w, voice.Of);
    if (voice.First) WriteTempo(w);
  }
  if (measure.WholeRest) {
    w.Xml.Open("note");
    w.Xml.Empty("rest", {{"measure", "yes"}});
    w.Xml.Text("duration",
               std::to_string(w.Shape.LinesPerBar * w.Shape.LineDivisions));
    w.Xml.Text("voice", "1");
    w.Xml.Close();
  } else {
    int32_t position = 0;
    for (const Piece& piece : measure.Pieces) {
      WritePiece(w, voice, piece, position);
      position += piece.Lines;
    }
  }
  if (last && voice.WrittenOttava != 0) ChangeOttava(w, voice, 0);
  if (last && w.Shape.FinalBarLine) {
    w.Xml.Open("barline", {{"location", "right"}});
    w.Xml.Text("bar-style", "light-heavy");
    w.Xml.Close();
  }
  w.Xml.Close();
}

void CloseBar(Writer& w, Voice& voice) {
  Measure measure{std::move(voice.Bar),
                  w.State.WholeBarRests && !voice.HasSound};
  if (voice.Pending) WriteMeasure(w, voice, *voice.Pending, false);
  voice.Pending = std::move(measure);
  voice.Bar.clear();
  voice.Position = 0;
  voice.HasSound = false;
  if (voice.First) ++w.State.Statistics.Bars;
}

// The sounds of an event's note cells; none for a rest.
std::vector<Sound> SpellSounds(Writer& w, Voice& voice, std::string_view text,
                               std::string_view instruments) {
  std::vector<Sound> sounds;
  const bool sharps = w.State.Settings.SharpAccidentals;
  for (const std::string_view cell : SoundingCells(text)) {
    const std::optional<NoteCell> note = ParseNoteCell(cell);
    const int step = StepNumber(cell, voice.Of.Drums || sharps);
    Sound sound;
    if (voice.Of.Drums) {
      const auto index = static_cast<size_t>(cell.data() - text.data()) / 3;
      const std::string instrument =
          index * 2 + 2 <= instruments.size()
              ? std::string(instruments.substr(index * 2, 2))
              : std::string("..");
      const auto drum = voice.Of.DrumOfInstrument.find(instrument);
      sound.Drum =
          drum != voice.Of.DrumOfInstrument.end() ? drum->second : "bd";
      sounds.push_back(std::move(sound));
      continue;
    }
    sound.Step = "CDEFGAB"[step % 7];
    // Flats name a sharp by the letter above; E# and B# are F and C.
    sound.Alter = !note->Sharp                               ? 0
                  : sharps                                   ? 1
                  : (note->Letter == 2 || note->Letter == 6) ? 0
                                                             : -1;
    sound.Octave = step / 7 + voice.Of.OctaveDelta;
    if (sound.Octave < kLowestOctave || sound.Octave > kHighestOctave)
      throw std::logic_error("track " + std::to_string(voice.Of.Track) +
                             ": the note \"" + std::string(cell) +
                             "\" would stand in octave " +
                             std::to_string(sound.Octave));
    sounds.push_back(std::move(sound));
  }
  return sounds;
}

// The bracket an event's pitches need, as the LilyPond writer finds it from
// the written steps; nothing when it stays the one in force.
std::optional<int32_t> OttavaChange(Voice& voice,
                                    const std::vector<Sound>& sounds) {
  if (!voice.Of.Ottavas || sounds.empty()) return std::nullopt;
  int32_t lowest = 1000, highest = -1000;
  for (const Sound& sound : sounds) {
    const int32_t step =
        7 * sound.Octave +
        static_cast<int32_t>(std::string_view("CDEFGAB").find(sound.Step));
    lowest = std::min(lowest, step);
    highest = std::max(highest, step);
  }
  const int32_t wanted =
      OttavaFor(lowest, highest, voice.Of.Staff, voice.Ottava);
  if (wanted == voice.Ottava) return std::nullopt;
  voice.Ottava = wanted;
  return wanted;
}

// Built by appending: gcc 12 warns falsely about "P" + std::to_string at -O3.
std::string PartId(int track) {
  std::string id = "P";
  id += std::to_string(track);
  return id;
}

// Counts one spelled piece as the LilyPond writers count it.
void CountPiece(ConversionStatistics& statistics,
                const std::vector<Sound>& sounds) {
  if (sounds.empty()) {
    ++statistics.Rests;
    return;
  }
  ++statistics.SoundingEvents;
  if (sounds.size() > 1) ++statistics.ChordEvents;
}

void AddEvent(Writer& w, Voice& voice, std::string_view text,
              std::string_view instruments, int64_t lines) {
  const int32_t perBar = w.Shape.LinesPerBar;
  if (lines < 0)
    throw std::logic_error("an event cannot last " + std::to_string(lines) +
                           " lines");
  std::vector<Sound> sounds = SpellSounds(w, voice, text, instruments);
  std::optional<int32_t> ottava =
      lines > 0 ? OttavaChange(voice, sounds) : std::nullopt;
  ConversionStatistics& statistics = w.State.Statistics;
  int64_t remaining = lines;
  bool tiedIn = false;
  while (voice.Position + remaining > perBar) {
    const int32_t piece = perBar - voice.Position;
    CountPiece(statistics, sounds);
    const bool rest = sounds.empty();
    const bool tied = w.State.Settings.TieNotes && !rest;
    if (!rest) voice.HasSound = true;
    voice.Bar.push_back({sounds, piece, tiedIn, tied, ottava});
    ottava.reset();
    CloseBar(w, voice);
    remaining -= piece;
    if (!w.State.Settings.TieNotes)
      sounds.clear();
    else if (tied)
      ++(sounds.size() > 1 ? statistics.ChordTies : statistics.NoteTies);
    tiedIn = tied;
  }
  CountPiece(statistics, sounds);
  voice.Position += static_cast<int32_t>(remaining);
  if (remaining > 0) {
    if (!sounds.empty()) voice.HasSound = true;
    voice.Bar.push_back({std::move(sounds), static_cast<int32_t>(remaining),
                         tiedIn, false, ottava});
  }
  if (voice.Position == perBar) CloseBar(w, voice);
}

// The octaves a pitched voice's notes are written in, moved as a whole into
// MusicXML's octaves when they would leave them (a note saying so is added
// to `notes`): the relative start's placement of the first note, or the
// plan's offset from the true octaves.
int FittedOctaveDelta(const ScoreModel& model, const Part& part, bool sharps,
                      std::vector<std::string>& notes) {
  if (!part.Relative && part.LowestKey <= part.HighestKey) {
    // The plan's keys settle it without another walk when they fit with an
    // octave to spare: a written octave is the key's, or one more for B#
    // spelled as C.
    const int low = part.LowestKey / 12 - 1 + part.Octaves;
    const int high = part.HighestKey / 12 + part.Octaves;
    if (low >= kLowestOctave && high <= kHighestOctave) return part.Octaves;
  }
  std::optional<int> delta;
  int low = kHighestOctave, high = kLowestOctave;
  WalkVoice(model, {part.Track, {}}, [&](std::string_view text, int64_t) {
    for (const std::string_view cell : SoundingCells(text)) {
      const int step = StepNumber(cell, sharps);
      // LilyPond's relative start places the first note within a fourth
      // of its c: c to f stay in its octave, g, a and b fall below it.
      if (!delta)
        delta = part.Relative
                    ? part.Octaves - (step % 7 <= 3 ? 0 : 1) - step / 7
                    : part.Octaves;
      low = std::min(low, step / 7);
      high = std::max(high, step / 7);
    }
  });
  if (!delta) return 0;
  low += *delta;
  high += *delta;
  if (low >= kLowestOctave && high <= kHighestOctave) return *delta;
  if (high - low > kHighestOctave - kLowestOctave)
    throw std::runtime_error(
        VoiceName(part.Track) + " (track " + std::to_string(part.Track) +
        ") spans " + std::to_string(high - low + 1) +
        " octaves, more than MusicXML's octaves 0 to 9 hold");
  const int moved =
      low < kLowestOctave ? kLowestOctave - low : kHighestOctave - high;
  notes.push_back(VoiceName(part.Track) + " (track " +
                  std::to_string(part.Track) + ") is written " +
                  std::to_string(std::abs(moved)) +
                  (std::abs(moved) == 1 ? " octave " : " octaves ") +
                  (moved > 0 ? "higher" : "lower") +
                  ": MusicXML holds octaves 0 to 9 only");
  return *delta + moved;
}

void WritePart(Writer& w, const ScoreModel& model, const Part& part,
               bool first) {
  ++w.State.CurrentVoice;
  w.Xml.Open("part", {{"id", part.Id}});
  Voice voice{part, first, {}, 0, false, std::nullopt, 0, 0, 0};
  if (part.Drums)
    WalkTrackWithInstrumentsOf(
        model, part.Track,
        [&](std::string_view text, std::string_view instruments,
            int64_t lines) { AddEvent(w, voice, text, instruments, lines); });
  else
    WalkVoice(model, {part.Track, {}},
              [&](std::string_view text, int64_t lines) {
                AddEvent(w, voice, text, {}, lines);
              });
  // The last bar may stay short, as it does in the LilyPond score.
  if (!voice.Bar.empty()) {
    if (voice.Pending) WriteMeasure(w, voice, *voice.Pending, false);
    voice.Pending = Measure{std::move(voice.Bar), false};
    if (first) ++w.State.Statistics.Bars;
  }
  // A part holds at least one measure, even when the voice lasts no time.
  WriteMeasure(w, voice, voice.Pending.value_or(Measure{}), true);
  w.Xml.Close();
}

void WritePartList(Writer& w, const std::vector<Part>& parts) {
  const ConversionSettings& settings = w.State.Settings;
  const char* group = settings.BraceGroup     ? "brace"
                      : settings.BracketGroup ? "bracket"
                                              : nullptr;
  w.Xml.Open("part-list");
  if (group) {
    w.Xml.Open("part-group", {{"type", "start"}, {"number", "1"}});
    w.Xml.Text("group-symbol", group);
    w.Xml.Close();
  }
  for (const Part& part : parts) {
    w.Xml.Open("score-part", {{"id", part.Id}});
    XmlAttributes shown;
    if (!part.ShowName) shown.push_back({"print-object", "no"});
    w.Xml.Text("part-name", part.Name, shown);
    if (!part.Abbreviation.empty())
      w.Xml.Text("part-abbreviation", part.Abbreviation, shown);
    if (!part.Drums) {
      // The piano LilyPond's MIDI plays; MuseScore asks for an instrument.
      const std::string id = part.Id + "-I1";
      w.Xml.Open("score-instrument", {{"id", id}});
      w.Xml.Text("instrument-name", "Piano");
      w.Xml.Close();
      w.Xml.Open("midi-instrument", {{"id", id}});
      w.Xml.Text("midi-program", "1");
      w.Xml.Close();
    } else {
      std::set<std::string> drums = {"bd"};
      for (const auto& [instrument, drum] : part.DrumOfInstrument)
        drums.insert(drum);
      for (const std::string& drum : drums) {
        w.Xml.Open("score-instrument", {{"id", part.Id + "-" + drum}});
        w.Xml.Text("instrument-name", drum);
        w.Xml.Close();
      }
      for (const std::string& drum : drums) {
        w.Xml.Open("midi-instrument", {{"id", part.Id + "-" + drum}});
        w.Xml.Text("midi-channel", "10");
        w.Xml.Text("midi-unpitched", std::to_string(DrumNamed(drum).Key + 1));
        w.Xml.Close();
      }
    }
    w.Xml.Close();
  }
  if (group) w.Xml.Empty("part-group", {{"type", "stop"}, {"number", "1"}});
  w.Xml.Close();
}

Layout ShapeOf(const ConversionSettings& settings) {
  Layout layout;
  layout.LinesPerBar = ComputeLinesPerBar(settings);
  if (layout.LinesPerBar < 1)
    throw std::logic_error("a bar of " + std::to_string(layout.LinesPerBar) +
                           " pattern lines cannot hold an event");
  // A whole number of divisions for every line: a line of 1/2 is two
  // quarters, a line of 1/128 a 32nd of one.
  layout.Divisions = std::max(1, settings.LineNoteValue / 4);
  layout.LineDivisions = 4 * layout.Divisions / settings.LineNoteValue;
  return layout;
}

std::vector<std::string> WriteDocument(ConversionState& state,
                                       const ScoreModel& model,
                                       std::vector<Part>& parts,
                                       const Layout& layout, std::ostream& out,
                                       const std::string& outName) {
  std::vector<std::string> notes;
  for (Part& part : parts)
    if (!part.Drums)
      part.OctaveDelta = FittedOctaveDelta(
          model, part, state.Settings.SharpAccidentals, notes);
  XmlWriter xml(out, outName);
  Writer w{state, xml, layout};
  state.CurrentVoice = 0;
  xml.Declaration(kMusicXmlDoctype);
  xml.Open("score-partwise", {{"version", "4.0"}});
  if (!layout.Title.empty()) {
    xml.Open("work");
    xml.Text("work-title", layout.Title);
    xml.Close();
  }
  xml.Open("identification");
  if (!layout.Composer.empty())
    xml.Text("creator", layout.Composer, {{"type", "composer"}});
  xml.Open("encoding");
  xml.Text("software", "MORvel-Converter");
  xml.Close();
  xml.Close();
  WritePartList(w, parts);
  for (size_t i = 0; i < parts.size(); ++i)
    WritePart(w, model, parts[i], i == 0);
  xml.Close();
  xml.Finish();
  return notes;
}

}  // namespace

int KeyFifths(std::string_view keyName, bool majorMode) {
  static constexpr std::string_view kLetters = "FCGDAEB";
  if (keyName.empty() || kLetters.find(keyName[0]) == std::string_view::npos)
    throw std::invalid_argument("\"" + std::string(keyName) +
                                "\" is no key name");
  int fifths = static_cast<int>(kLetters.find(keyName[0])) - 1;
  const std::string_view suffix = keyName.substr(1);
  if (suffix == "is")
    fifths += 7;
  else if (suffix == "es" || suffix == "s")
    fifths -= 7;
  else if (!suffix.empty())
    throw std::invalid_argument("\"" + std::string(keyName) +
                                "\" is no key name");
  return majorMode ? fifths : fifths - 3;
}

std::vector<std::string> WriteDefaultMusicXml(ConversionState& state,
                                              const ScoreModel& model,
                                              std::ostream& out,
                                              const std::string& outName) {
  Layout layout = ShapeOf(state.Settings);
  layout.DefaultTempo = true;
  std::vector<Part> parts;
  for (const VoiceModel& voice : model.Voices) {
    const TrackSetting& staff = state.Tracks[voice.Track];
    Part part;
    part.Track = voice.Track;
    part.Id = PartId(voice.Track);
    part.Name = VoiceName(voice.Track);
    part.Clef = std::string(ClefName(staff.Clef));
    part.Relative = true;
    // "\relative c" is the octave below middle C; each mark one higher.
    part.Octaves = 3 + staff.OctaveShift;
    parts.push_back(std::move(part));
  }
  state.WholeBarRests = false;
  return WriteDocument(state, model, parts, layout, out, outName);
}

std::vector<std::string> WriteReadableMusicXml(ConversionState& state,
                                               const ScoreModel& model,
                                               const ReadableScore& plan,
                                               std::ostream& out,
                                               const std::string& outName) {
  Layout layout = ShapeOf(state.Settings);
  layout.FinalBarLine = true;
  layout.Title = plan.Title;
  layout.Composer = plan.Composer;
  layout.BeatsPerMinute = plan.BeatsPerMinute;
  std::vector<Part> parts;
  for (const ReadableVoice& voice : plan.Voices) {
    Part part;
    part.Track = voice.Track;
    part.Id = PartId(voice.Track);
    part.Name = voice.Name;
    part.Abbreviation = voice.ShortName;
    part.ShowName = true;
    part.Clef = voice.Clef;
    part.Drums = voice.Drums;
    part.DrumOfInstrument = voice.DrumOfInstrument;
    part.Octaves = voice.OctaveOffset;
    part.LowestKey = voice.LowestKey;
    part.HighestKey = voice.HighestKey;
    part.Ottavas = !voice.Drums;
    part.Staff = StaffStepsOf(voice.Clef);
    parts.push_back(std::move(part));
  }
  state.WholeBarRests = true;
  state.BeatRhythm = plan.BeatRhythm;
  return WriteDocument(state, model, parts, layout, out, outName);
}

}  // namespace morvel
