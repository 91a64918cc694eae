/*
 * Pins the guesses down with tables of names, by instrument id and confidence. Single names run
 * through one shared loop, whole tracks are guessed from their name and the note counts of their
 * sounds, and the last test asks whether a sound plays as a drum within a given track. The checks
 * are EXPECTs, so one wrong row does not hide the rows after it. Many rows depend on the rank and
 * place of words, so a new key in the guesser can shift results here.
 */
#include "music/instrument_guess.h"

#include <gtest/gtest.h>

#include "music/instruments.h"

namespace morvel::music {
namespace {

using C = GuessConfidence;

// An empty string stands for no guess, as in the id columns of the tables, so a null instrument
// compares like the others.
std::string IdOf(const InstrumentGuess& guess) {
  return guess.Guessed != nullptr ? std::string(guess.Guessed->Id) : "";
}

struct NameCase {
  const char* name;
  const char* id;  // empty: no guess
  C confidence;
};

// Takes a pointer range because the tables differ in length. Id and confidence are checked apart,
// so a right instrument with the wrong confidence shows as just that.
void ExpectGuesses(const NameCase* begin, const NameCase* end) {
  for (const NameCase* c = begin; c != end; ++c) {
    const InstrumentGuess guess = GuessFromName(c->name);
    EXPECT_EQ(c->id, IdOf(guess)) << c->name;
    EXPECT_EQ(c->confidence, guess.Confidence) << c->name;
  }
}

// Track, instrument and sample names of the corpus songs.
TEST(GuessFromName, ReadsTheCorpusNames) {
  // Several rows hang on rank and place. "tenda bass bs edit" holds the instrument word "bass" and
  // the hint "bs", and the word wins; "bs chem 01" has the hint alone, hence Weak. "Piano-Chorus
  // ep 1" matches "piano" first and is refined by "ep", while in "BAS EP-Source Bass FG" the
  // earlier "bas" wins and no refinement of a bass asks for "ep". "Superstings" lacks the letters
  // "string" and gives nothing.
  const NameCase cases[] = {
      {"Kick", "drum-kit", C::Strong},
      {"distortion", "", C::None},
      {"Hats & Cymbal", "drum-kit", C::Strong},
      {"LoFi Break", "drum-kit", C::Strong},
      {"bassline", "bass-guitar", C::Strong},
      {"tenda bass bs edit", "bass-guitar", C::Strong},
      {"bs pad", "synth-pad", C::Strong},
      {"bs chem 01", "synth-bass", C::Weak},
      {"pad", "synth-pad", C::Strong},
      {"psymelody", "synth-lead", C::Weak},
      {"tenda acidy 01", "synth-bass", C::Weak},
      {"arpeggio", "synth", C::Weak},
      {"tenda chem lead", "synth-lead", C::Strong},
      {"white_noise_whoosh_down", "synth-effects", C::Strong},
      {"organstk", "organ", C::Strong},
      {"majrbrs2", "brass", C::Weak},
      {"Main Synth", "synth", C::Strong},
      {"Sine", "synth-lead", C::Weak},
      {"drums (k s t)", "drum-kit", C::Strong},
      {"SawSynth", "synth", C::Strong},
      {"arpbass02", "bass-guitar", C::Strong},
      {"Superstrings", "strings", C::Strong},
      {"Superstings", "", C::None},
      {"C3VIBES", "vibraphone", C::Strong},
      {"ODY-BS06", "synth-bass", C::Weak},
      {"DOUBSC3(1)", "", C::None},
      {"CLASBELL", "tubular-bells", C::Strong},
      {"C3SAW-LD", "synth-lead", C::Weak},
      {"C3SQR-LD", "square-lead", C::Weak},
      {"C3DSTGTR", "distortion-guitar", C::Strong},
      {"synthMajor", "synth", C::Strong},
      {"Chip - Square", "square-lead", C::Weak},
      {"chip_triangle_C1", "square-lead", C::Weak},
      {"elm_s_perfect_pwm", "square-lead", C::Weak},
      {"nano_metallic_2", "", C::None},
      {"ech_kick_nicevinyl", "drum-kit", C::Strong},
      {"Bright pad", "synth-pad", C::Strong},
      {"VST: Adultery (Choir)", "choir", C::Strong},
      {"VST: Falcon (Bass Thud)", "bass-guitar", C::Strong},
      {"VST: Adultery (Piano High 2)", "piano", C::Strong},
      {"Windchime", "tubular-bells", C::Strong},
      {"VST: Adultery (Church)", "", C::None},
      {"Countdown", "", C::None},
      {"VST: Falcon (Default)", "", C::None},
      {"VST: surge (Default)", "", C::None},
      {"VST_Clinkster (Basic)", "", C::None},
      {"Track 01", "", C::None},
      {"bd+oh", "drum-kit", C::Strong},
      {"ch-mini", "drum-kit", C::Weak},
      {"ana+piano", "piano", C::Strong},
      {"synth stab3", "synth", C::Strong},
      {"bass / wibble 4", "bass-guitar", C::Strong},
      {"synth bass", "synth-bass", C::Strong},
      {"smadret bass", "bass-guitar", C::Strong},
      {"bd 909", "drum-kit", C::Strong},
      {"bas", "bass-guitar", C::Strong},
      {"Basstromme", "drum-kit", C::Strong},
      {"Langnoise", "synth-effects", C::Strong},
      {"String", "strings", C::Strong},
      {"Tracker used: Renoise", "", C::None},
      {"||||   ZENON    ||||", "", C::None},
      {"meloBass", "bass-guitar", C::Strong},
      {"lead1", "synth-lead", C::Strong},
      {"2-Chords", "synth", C::Weak},
      {"6-Bassdrum", "drum-kit", C::Strong},
      {"alien talk", "", C::None},
      {"VST: Sytrus VSTi (ShSyn-Bas. subtr. 2)", "synth-bass", C::Strong},
      {"VST: Sytrus VSTi (Piano-Chorus ep 1)", "electric-piano", C::Strong},
      {"VST: Morphine (BAS EP-Source Bass FG)", "bass-guitar", C::Strong},
      {"VST: Morphine (PAD Toxic Area MC)", "synth-pad", C::Strong},
      {"VST: Sytrus VSTi (SynStr-Warmth)", "synth-strings", C::Strong},
      {"sfx", "synth-effects", C::Strong},
      {"bells", "tubular-bells", C::Strong},
      {"05 SynSine5-C1", "synth", C::Strong},
  };
  // Among the rows above, "C3SAW-LD" and "C3SQR-LD" hold two hints each and the earlier decides:
  // "saw" gives synth-lead, "sqr" square-lead. "Main Synth" is Strong because a synthesizer's word
  // counts as plain too.
  ExpectGuesses(std::begin(cases), std::end(cases));
}

// Words as a musician would name a part: whole words in any case, long ones
// within others, and the words beside them refining them.
TEST(GuessFromName, ReadsInstrumentWordsOnWordBoundaries) {
  // "sub" matches as a whole word only, so "subway" gives nothing. In "Sub Bass" both words have
  // the same rank and "sub" stands first; the other way round "bass" would win and be refined by
  // "sub" to the same id. "String Pad" shows rank at work: the instrument's word beats the part's.
  // "k1" matches no key and is Weak by the drum names alone.
  const NameCase cases[] = {
      {"subway", "", C::None},
      {"Sub", "synth-bass", C::Strong},
      {"Sub Bass", "synth-bass", C::Strong},
      {"bassdrum", "drum-kit", C::Strong},
      {"Bassoon", "bassoon", C::Strong},
      {"Cowbell", "drum-kit", C::Strong},
      {"Harpsichord", "harpsichord", C::Strong},
      {"Harp", "harp", C::Strong},
      {"Church Organ", "church-organ", C::Strong},
      {"Rhodes", "electric-piano", C::Strong},
      {"Keys", "piano", C::Strong},
      {"Acoustic Guitar", "acoustic-guitar", C::Strong},
      {"gtr", "electric-guitar", C::Strong},
      {"Tenor Sax", "tenor-sax", C::Strong},
      {"SAX", "alto-sax", C::Strong},
      {"Trumpet", "trumpet", C::Strong},
      {"French Horn", "horn", C::Strong},
      {"Flute", "flute", C::Strong},
      {"Vox", "voice", C::Strong},
      {"Lead Vocals", "voice", C::Strong},  // an instrument before a part
      {"String Pad", "strings", C::Strong},
      {"Synth Lead", "synth-lead", C::Strong},
      {"Bass Trumpet", "bass-guitar", C::Strong},  // the first of equals
      {"Synth Strings", "synth-strings", C::Strong},
      {"pluck 2", "synth", C::Weak},
      {"Lead ch", "synth-lead", C::Strong},  // "ch" only hints at a hat
      {"k1", "drum-kit", C::Weak},
      {"Tomato", "", C::None},
      {"", "", C::None},
  };
  ExpectGuesses(std::begin(cases), std::end(cases));
}

// The song only labels a failure; it is needed because names such as "Track 01" occur in more than
// one song.
struct TrackCase {
  const char* song;
  TrackNames track;
  const char* id;
  C confidence;
};

// Tracks of the corpus songs, with the notes each plays with its sounds.
TEST(GuessInstrument, WeighsTheTrackNameAndItsSounds) {
  // "psymelody" hints at synth-lead; its one sound hints at synth-bass with all 515 notes, but a
  // hinted majority is not plain, so the name's hint stays. For "Back" the name says nothing and
  // the bass has 96 of 121 notes, more than half, hence Strong. The pad of "Track 04" has only 12
  // of 56 notes, so it is still the guess, but Weak. "Ethnic" needs 235 of its 469 notes as drums,
  // which the 49 of the kick sample cannot reach alone.
  const TrackCase cases[] = {
      {"dac514 test1",
       {"distortion", {{"TranceBD055", {"TranceBD055"}, 449}}},
       "drum-kit",
       C::Strong},
      {"dac514 test1",
       {"Ethnic",
        {{"DM-ProcessedEthnPerc01", {}, 252},
         {"DM-ProcessedEthnPerc02", {}, 167},
         {"TranceBD055", {}, 49},
         {"bs pad", {"Rendered Selection"}, 1}}},
       "drum-kit",
       C::Strong},
      {"dac514 test1",
       {"pad",
        {{"bs pad", {"Rendered Selection"}, 94}, {"TranceBD055", {}, 2}}},
       "synth-pad",
       C::Strong},
      {"dac514 test1",
       {"psymelody", {{"tenda acidy 01", {"tenda acidy 01"}, 515}}},
       "synth-lead",
       C::Weak},
      {"Towards A New Decade",
       {"Track 01",
        {{"Towards a new Decade", {"SawSynth"}, 805},
         {"http://xrns2xmod.codeplex.com", {"industrial4"}, 29}}},
       "synth",
       C::Strong},
      {"Towards A New Decade",
       {"Track 02",
        {{"kick + clsHi", {"kick + clsHi"}, 488},
         {"instruments name)", {"CLSHIHAT"}, 259},
         {"a module started", {"C3SAW-LD"}, 12}}},
       "drum-kit",
       C::Strong},
      {"ThroughSpace",
       {"Back",
        {{"bass", {}, 96},
         {"back", {}, 20},
         {"sfx", {}, 4},
         {"VST: IL Harmless (WaveWorld FG)", {}, 1}}},
       "bass-guitar",
       C::Strong},
      {"OrbitalElevator",
       {"Track 04",
        {{"VST: surge (Default)", {}, 44},
         {"VST: Morphine (PAD Toxic Area MC)", {}, 12}}},
       "synth-pad",
       C::Weak},
      {"OrbitalElevator",
       {"Track 06", {{"VST: IL Drumaxx (Dance 23  MC)", {}, 424}}},
       "drum-kit",
       C::Strong},
      {"OrbitalElevator",
       {"Track 05", {{"VST: surge (Default)", {}, 88}}},
       "",
       C::None},
      {"Lack_of_Time",
       {"Track 03",
        {{"||||   ZENON    ||||", {"Sample 09"}, 593},
         {"Tracker used: Renoise", {"Sample 03"}, 175}}},
       "",
       C::None},
      {"Punqtured-Twisting",
       {"1-Bass", {{"Clinkster (Basic)", {}, 332}}},
       "bass-guitar",
       C::Strong},
      {"Loaderror",
       {"Track 01",
        {{"Closed hihat", {}, 77},
         {"Smattestoy", {}, 38},
         {"Smattelyd", {}, 13}}},
       "drum-kit",
       C::Strong},
      {"ld32 drums of the dead",
       {"Track 02", {{"h0", {"h0"}, 162}, {"o0", {"o0"}, 48}}},
       "drum-kit",
       C::Weak},
  };
  for (const TrackCase& c : cases) {
    // A majority is not enough by itself: the last row's sounds are named by abbreviations only,
    // so the kit stays Weak however many notes they play.
    const InstrumentGuess guess = GuessInstrument(c.track);
    EXPECT_EQ(c.id, IdOf(guess)) << c.song << ": " << c.track.Name;
    EXPECT_EQ(c.confidence, guess.Confidence) << c.song << ": " << c.track.Name;
  }
}

TEST(PlaysAsDrum, FollowsTheSoundsNamesElseTheTrack) {
  // PlaysAsDrum reads only the instrument of the track's guess, so guesses made from a bare name
  // are enough here.
  const InstrumentGuess kit = GuessFromName("Drums");
  const InstrumentGuess pad = GuessFromName("pad");
  struct Case {
    SoundNames sound;
    InstrumentGuess track;
    bool drum;
  };
  // "Smattestoy" says nothing of itself and so appears twice, a drum in the kit track and none in
  // the pad track. "bs pad" stays pitched within the kit, since its own name speaks. "instruments
  // name)" holds no instrument word, so its sample decides, even in a track without a guess.
  const Case cases[] = {
      {{"TranceBD055", {}, 2}, pad, true},  // a kick in a pitched track
      {{"cl024", {}, 3}, pad, true},
      {{"bs pad", {"Rendered Selection"}, 1}, kit, false},
      {{"Smattestoy", {}, 38}, kit, true},
      {{"Smattestoy", {}, 38}, pad, false},
      {{"VST: Adultery (Default)", {}, 8}, kit, true},
      {{"instruments name)", {"CLSHIHAT"}, 259}, {}, true},
      {{"roughslices-120bpm-056 0046", {}, 270}, kit, true},
      {{"roughslices-120bpm-056 0046", {}, 270}, {}, false},
  };
  // Only the sound's name is printed on failure; where a name occurs twice, the expected value
  // tells the rows apart.
  for (const Case& c : cases)
    EXPECT_EQ(c.drum, PlaysAsDrum(c.sound, c.track)) << c.sound.Name;
}

}  // namespace
}  // namespace morvel::music
