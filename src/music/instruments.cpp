/*
 * Keeps a compile-time table of instruments and answers questions about its rows. Three constexpr
 * builders fill in staves and clefs for the common layouts, while the viola and the two drum rows
 * spell out their own. Lookups scan the table and hand back pointers or references into it, so
 * callers share the rows and must not free them. PartInstrumentOf takes the written transposition
 * as an argument instead of reading the row's, so a caller can pass what WrittenTransposition
 * gives for a concert or a transposed score.
 */
#include "music/instruments.h"

#include <stdexcept>
#include <string>

#include "core/text.h"

namespace morvel::music {
namespace {

constexpr Clef kTreble{ClefSign::G, 2, 0};
constexpr Clef kBass{ClefSign::F, 4, 0};
constexpr Clef kAlto{ClefSign::C, 3, 0};
// The drum rows use this as both upper and lower clef. A Percussion sign has to go with the Drums
// family, because IsKit looks at the family alone and never at the clef.
constexpr Clef kKit{ClefSign::Percussion, 3, 0};

using F = InstrumentFamily;

// A treble staff, a bass staff, or a grand staff of both.
constexpr Instrument Treble(std::string_view id, std::string_view name,
                            std::string_view shortName, F family, int lowest,
                            int highest, int transposition, int program,
                            std::string_view sound) {
  // The values fill Instrument's fields by position, so they must follow its declaration order.
  // Several neighbours are plain ints, and swapping two of them, such as transposition and
  // program, would still compile. LowerClef gets a value too, though with one staff there is no
  // lower staff for it to head.
  return {id,      name, shortName, family,        lowest,  highest,
          kTreble, 1,    kBass,     transposition, program, sound};
}
constexpr Instrument Bass(std::string_view id, std::string_view name,
                          std::string_view shortName, F family, int lowest,
                          int highest, int transposition, int program,
                          std::string_view sound) {
  // Both clefs are the bass clef here, so the staff count of 1 is what tells this layout from a
  // grand staff, not a missing lower clef.
  return {id,    name, shortName, family,        lowest,  highest,
          kBass, 1,    kBass,     transposition, program, sound};
}
constexpr Instrument Grand(std::string_view id, std::string_view name,
                           std::string_view shortName, F family, int lowest,
                           int highest, int transposition, int program,
                           std::string_view sound) {
  // The 2 makes this a grand staff, with kTreble heading the upper staff and kBass the lower. It
  // is the one builder whose LowerClef takes effect.
  return {id,      name, shortName, family,        lowest,  highest,
          kTreble, 2,    kBass,     transposition, program, sound};
}

// Ranges are the keys each sounds as orchestration tables give them;
// synthesizers get a wide span of their own.
constexpr Instrument kInstruments[] = {
    Grand("piano", "Piano", "Pno.", F::Keyboard, 21, 108, 0, 1,
          "keyboard.piano"),
    Grand("electric-piano", "Electric Piano", "E. Pno.", F::Keyboard, 28, 103,
          0, 5, "keyboard.piano.electric"),
    Grand("harpsichord", "Harpsichord", "Hpschd.", F::Keyboard, 29, 89, 0, 7,
          "keyboard.harpsichord"),
    // The celesta sounds an octave above its written notes.
    Grand("celesta", "Celesta", "Cel.", F::Keyboard, 60, 108, -12, 9,
          "keyboard.celesta"),
    Grand("organ", "Organ", "Org.", F::Keyboard, 36, 96, 0, 17,
          "keyboard.organ.drawbar"),
    Grand("church-organ", "Church Organ", "Ch. Org.", F::Keyboard, 24, 96, 0,
          20, "keyboard.organ.pipe"),
    Treble("accordion", "Accordion", "Acc.", F::Keyboard, 53, 89, 0, 22,
           "keyboard.accordion"),
    // Glockenspiel two octaves and xylophone one above the written notes.
    Treble("glockenspiel", "Glockenspiel", "Glk.", F::Mallets, 79, 108, -24, 10,
           "pitched-percussion.glockenspiel"),
    Treble("vibraphone", "Vibraphone", "Vib.", F::Mallets, 53, 89, 0, 12,
           "pitched-percussion.vibraphone"),
    Grand("marimba", "Marimba", "Mrb.", F::Mallets, 45, 96, 0, 13,
          "pitched-percussion.marimba"),
    Treble("xylophone", "Xylophone", "Xyl.", F::Mallets, 65, 108, -12, 14,
           "pitched-percussion.xylophone"),
    Treble("tubular-bells", "Tubular Bells", "T. Bells", F::Mallets, 60, 77, 0,
           15, "pitched-percussion.tubular-bells"),
    // Guitars and bass guitars read an octave above their sound.
    Treble("classical-guitar", "Classical Guitar", "Cl. Gtr.", F::Guitar, 40,
           83, 12, 25, "pluck.guitar.nylon-string"),
    Treble("acoustic-guitar", "Acoustic Guitar", "A. Gtr.", F::Guitar, 40, 83,
           12, 26, "pluck.guitar.steel-string"),
    Treble("electric-guitar", "Electric Guitar", "E. Gtr.", F::Guitar, 40, 86,
           12, 28, "pluck.guitar.electric"),
    Treble("distortion-guitar", "Distortion Guitar", "Dist. Gtr.", F::Guitar,
           40, 86, 12, 31, "pluck.guitar.electric"),
    Grand("harp", "Harp", "Hp.", F::Strings, 23, 103, 0, 47, "pluck.harp"),
    Bass("bass-guitar", "Bass Guitar", "B. Gtr.", F::Bass, 28, 67, 12, 34,
         "pluck.bass.electric"),
    Bass("synth-bass", "Synth Bass", "Syn. B.", F::Bass, 24, 72, 0, 39,
         "pluck.bass.synth"),
    Treble("violin", "Violin", "Vln.", F::Strings, 55, 103, 0, 41,
           "strings.violin"),
    {"viola", "Viola", "Vla.", F::Strings, 48, 88, kAlto, 1, kBass, 0, 42,
     "strings.viola"},
    Bass("cello", "Cello", "Vc.", F::Strings, 36, 76, 0, 43, "strings.cello"),
    Bass("double-bass", "Double Bass", "Db.", F::Strings, 28, 67, 12, 44,
         "strings.contrabass"),
    Grand("strings", "Strings", "Str.", F::Strings, 28, 103, 0, 49,
          "strings.group"),
    Treble("trumpet", "Trumpet in B\u266d", "Tpt.", F::Brass, 52, 82, 2, 57,
           "brass.trumpet.bflat"),
    Bass("trombone", "Trombone", "Tbn.", F::Brass, 40, 72, 0, 58,
         "brass.trombone"),
    Bass("tuba", "Tuba", "Tba.", F::Brass, 28, 58, 0, 59, "brass.tuba"),
    Treble("horn", "Horn in F", "Hn.", F::Brass, 34, 77, 7, 61,
           "brass.french-horn"),
    Grand("brass", "Brass", "Br.", F::Brass, 40, 82, 0, 62, "brass.group"),
    Grand("synth-brass", "Synth Brass", "Syn. Br.", F::Brass, 36, 84, 0, 63,
          "brass.group.synth"),
    Treble("piccolo", "Piccolo", "Picc.", F::Woodwind, 74, 108, -12, 73,
           "wind.flutes.flute.piccolo"),
    Treble("flute", "Flute", "Fl.", F::Woodwind, 60, 96, 0, 74,
           "wind.flutes.flute"),
    Treble("oboe", "Oboe", "Ob.", F::Woodwind, 58, 91, 0, 69, "wind.reed.oboe"),
    Treble("clarinet", "Clarinet in B\u266d", "Cl.", F::Woodwind, 50, 91, 2, 72,
           "wind.reed.clarinet.bflat"),
    Bass("bassoon", "Bassoon", "Bsn.", F::Woodwind, 34, 75, 0, 71,
         "wind.reed.bassoon"),
    Treble("soprano-sax", "Soprano Saxophone", "S. Sax.", F::Woodwind, 56, 88,
           2, 65, "wind.reed.saxophone.soprano"),
    Treble("alto-sax", "Alto Saxophone", "A. Sax.", F::Woodwind, 49, 81, 9, 66,
           "wind.reed.saxophone.alto"),
    Treble("tenor-sax", "Tenor Saxophone", "T. Sax.", F::Woodwind, 44, 76, 14,
           67, "wind.reed.saxophone.tenor"),
    Treble("baritone-sax", "Baritone Saxophone", "Bar. Sax.", F::Woodwind, 36,
           69, 21, 68, "wind.reed.saxophone.baritone"),
    Grand("choir", "Choir", "Ch.", F::Voice, 40, 81, 0, 53, "voice.aa"),
    Treble("voice", "Voice", "V.", F::Voice, 48, 84, 0, 54, "voice.vocals"),
    Treble("synth-voice", "Synth Voice", "Syn. V.", F::Voice, 48, 84, 0, 55,
           "voice.synth"),
    Treble("synth-lead", "Synth Lead", "Syn. Ld.", F::SynthLead, 36, 96, 0, 82,
           "synth.tone.sawtooth"),
    Treble("square-lead", "Square Lead", "Sq. Ld.", F::SynthLead, 36, 96, 0, 81,
           "synth.tone.square"),
    Grand("synth", "Synth", "Syn.", F::SynthPad, 24, 108, 0, 91,
          "synth.pad.polysynth"),
    Grand("synth-pad", "Synth Pad", "Pad", F::SynthPad, 36, 96, 0, 90,
          "synth.pad.warm"),
    Grand("synth-strings", "Synth Strings", "Syn. Str.", F::SynthPad, 36, 96, 0,
          51, "strings.group.synth"),
    Treble("synth-effects", "Synth Effects", "FX", F::SynthEffects, 24, 108, 0,
           104, "synth.effects.sci-fi"),
    // General MIDI's percussion keys, Acoustic Bass Drum to Open Triangle.
    {"drum-kit", "Drum Kit", "Dr.", F::Drums, 35, 81, kKit, 1, kKit, 0, 1,
     "drum.group.set"},
    {"percussion", "Percussion", "Perc.", F::Drums, 35, 81, kKit, 1, kKit, 0, 1,
     "drum.group"},
};

}  // namespace

// The span views the static array without copying it, so it stays valid for the whole run and
// keeps the table's order.
std::span<const Instrument> Instruments() { return kInstruments; }

// The pointer leads into the static table, so it outlives the call and two lookups of the same
// instrument give the same address.
const Instrument* FindInstrument(std::string_view id) {
  for (const Instrument& instrument : kInstruments)
    if (EqualsIgnoreCase(instrument.Id, id) ||
        EqualsIgnoreCase(instrument.Name, id))
      return &instrument;
  return nullptr;
}

// For callers that cannot go on without an instrument: it returns a reference, so there is no null
// to check, but an unknown id throws.
const Instrument& InstrumentWithId(std::string_view id) {
  if (const Instrument* instrument = FindInstrument(id)) return *instrument;
  // The view is copied into a std::string to be joined to the message, which quotes the id just as
  // the caller spelled it.
  throw std::invalid_argument("\"" + std::string(id) +
                              "\" is no instrument this program knows");
}

// Depends on the piano staying the first row; putting another row ahead of it would change the
// default.
const Instrument& DefaultInstrument() { return kInstruments[0]; }

bool IsKit(const Instrument& instrument) {
  return instrument.Family == InstrumentFamily::Drums;
}

// The result is what the score adds to the sounding pitch, not the row's own figure, so a concert
// score may get 0 for an instrument that transposes.
int WrittenTransposition(const Instrument& instrument, bool transposed) {
  // A bass guitar's 12 leaves no remainder and is kept in either kind of score. Negative octaves
  // pass as well, since -24 % 12 is 0 in C++, which keeps the glockenspiel's -24.
  if (transposed || instrument.Transposition % 12 == 0)
    return instrument.Transposition;
  // A concert score drops the whole shift, not just the part beyond an octave: a tenor saxophone's
  // 14 leaves 2, so the result is 0 and not 12.
  return 0;
}

PartInstrument PartInstrumentOf(const Instrument& instrument,
                                int transposition) {
  // The views are turned into strings explicitly, as std::string has no implicit conversion from
  // std::string_view. The short name, range and clefs are not passed on.
  return {std::string(instrument.Id), std::string(instrument.Name),
          instrument.Program, std::string(instrument.Sound), transposition};
}

std::string_view FamilyName(InstrumentFamily family) {
  // There is no default case, so compilers that check enum switches can warn when a new family has
  // no name here.
  switch (family) {
    case F::Keyboard:
      return "Keyboard";
    case F::Mallets:
      return "Bells and Mallets";
    case F::Guitar:
      return "Guitar";
    case F::Bass:
      return "Bass";
    case F::Strings:
      return "Strings";
    case F::Brass:
      return "Brass";
    case F::Woodwind:
      return "Woodwind";
    case F::Voice:
      return "Voice";
    case F::SynthLead:
      return "Synth Lead";
    case F::SynthPad:
      return "Synth Pad";
    case F::SynthEffects:
      return "Synth Effects";
    case F::Drums:
      return "Drums";
  }
  // Reached only by a value that matches no case. The tests reject an empty name for the family of
  // any row in the table.
  return "";
}

}  // namespace morvel::music
