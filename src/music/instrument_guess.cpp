/*
 * Turns the words of names into an instrument and a confidence in it. A name is first tested as a
 * drum, then its joined words are searched for the keys of one table, and a second table may make
 * the winning id more particular. A sound falls back from its own name to its samples, and a track
 * weighs its name against a vote of its sounds by the notes they play. The order of the rank and
 * confidence enums carries the precedence, so reordering either changes the guesses.
 */
#include "music/instrument_guess.h"

#include <algorithm>
#include <map>

#include "music/instruments.h"
#include "music/kit_piece_names.h"
#include "music/name_words.h"

namespace morvel::music {
namespace {

// How much a word says: an instrument's own word, a synthesizer's, or a
// hint (a waveform, a style of playing, an abbreviation).
enum Rank { kInstrument, kSynth, kHint };

// Rows that leave out the rank get kInstrument, the strongest; a lower rank value wins.
struct InstrumentKey {
  std::string_view Key;
  bool Inside;  ///< also within a word ("Superstrings", "arpbass02")
  std::string_view Id;
  Rank Says = kInstrument;
};

// Words one or more, lower case. Only long words stand inside others; of
// two keys at one place the longer wins, so that "bassoon" is no bass.
constexpr InstrumentKey kKeys[] = {
    {"piano", true, "piano"},
    {"pno", false, "piano"},
    {"keys", false, "piano"},
    {"epiano", true, "electric-piano"},
    {"electric piano", false, "electric-piano"},
    {"e piano", false, "electric-piano"},
    {"rhodes", true, "electric-piano"},
    {"wurli", true, "electric-piano"},
    {"ep", false, "electric-piano"},
    {"harpsichord", true, "harpsichord"},
    {"cembalo", true, "harpsichord"},
    {"celesta", true, "celesta"},
    {"organ", true, "organ"},
    {"accordion", true, "accordion"},
    {"glock", true, "glockenspiel"},
    {"vibes", true, "vibraphone"},
    {"vibraphone", true, "vibraphone"},
    {"marimba", true, "marimba"},
    {"xylo", true, "xylophone"},
    {"tubular", true, "tubular-bells"},
    {"bell", true, "tubular-bells"},
    {"chime", true, "tubular-bells"},
    {"guitar", true, "electric-guitar"},
    {"gtr", true, "electric-guitar"},
    {"dstgtr", true, "distortion-guitar"},
    {"distgtr", true, "distortion-guitar"},
    {"harp", false, "harp"},
    {"bass", true, "bass-guitar"},
    {"bas", false, "bass-guitar"},
    {"sub", false, "synth-bass"},
    {"violin", true, "violin"},
    {"fiddle", true, "violin"},
    {"viola", false, "viola"},
    {"cello", true, "cello"},
    {"contrabass", true, "double-bass"},
    {"double bass", false, "double-bass"},
    {"upright bass", false, "double-bass"},
    {"string", true, "strings"},
    {"syn str", false, "synth-strings"},
    {"trumpet", true, "trumpet"},
    {"tpt", false, "trumpet"},
    {"trombone", true, "trombone"},
    {"tbn", false, "trombone"},
    {"tuba", false, "tuba"},
    {"horn", false, "horn"},
    {"brass", true, "brass"},
    {"piccolo", true, "piccolo"},
    {"flute", true, "flute"},
    {"oboe", true, "oboe"},
    {"clarinet", true, "clarinet"},
    {"bassoon", true, "bassoon"},
    {"sax", true, "alto-sax"},
    {"choir", true, "choir"},
    {"voice", true, "voice"},
    {"vocal", true, "voice"},
    {"vox", false, "voice"},
    {"vocoder", true, "synth-voice"},
    {"synth lead", false, "synth-lead"},
    {"synth pad", false, "synth-pad"},
    {"sfx", false, "synth-effects"},
    {"fx", false, "synth-effects"},
    {"sweep", true, "synth-effects"},
    {"noise", true, "synth-effects"},
    {"whoosh", true, "synth-effects"},
    {"riser", false, "synth-effects"},
    // Words that say a synthesizer, or the part one plays, and give way to
    // an instrument's word: "Lead Vocals", "String Pad".
    {"synth", true, "synth", kSynth},
    {"syn", false, "synth", kSynth},
    {"lead", false, "synth-lead", kSynth},
    {"pad", false, "synth-pad", kSynth},
    {"pads", false, "synth-pad", kSynth},
    // Hints.
    {"str", false, "strings", kHint},
    {"brs", true, "brass", kHint},
    {"ld", false, "synth-lead", kHint},
    {"melody", true, "synth-lead", kHint},
    {"melo", false, "synth-lead", kHint},
    {"saw", false, "synth-lead", kHint},
    {"sawtooth", true, "synth-lead", kHint},
    {"sine", false, "synth-lead", kHint},
    {"square", false, "square-lead", kHint},
    {"sqr", false, "square-lead", kHint},
    {"pulse", false, "square-lead", kHint},
    {"pwm", false, "square-lead", kHint},
    {"chip", false, "square-lead", kHint},
    {"drone", true, "synth-pad", kHint},
    {"bs", false, "synth-bass", kHint},
    {"acid", true, "synth-bass", kHint},
    {"303", false, "synth-bass", kHint},
    {"arp", false, "synth", kHint},
    {"arpeggio", true, "synth", kHint},
    {"stab", false, "synth", kHint},
    {"pluck", true, "synth", kHint},
    {"chords", false, "synth", kHint},
    {"chord", false, "synth", kHint},
};

// Words that make an instrument word more particular: "synth bass", "Piano
// ep", "church organ".
struct Refinement {
  std::string_view From;
  std::string_view Word;
  std::string_view To;
};

// The first row that fits wins, and its result is not refined again. "Square Lead" gives
// synth-lead by the word "lead", which outranks the hint "square", and then becomes square-lead
// here.
constexpr Refinement kRefinements[] = {
    {"piano", "ep", "electric-piano"},
    {"piano", "electric", "electric-piano"},
    {"piano", "rhodes", "electric-piano"},
    {"organ", "church", "church-organ"},
    {"organ", "pipe", "church-organ"},
    {"bass-guitar", "synth", "synth-bass"},
    {"bass-guitar", "syn", "synth-bass"},
    {"bass-guitar", "sub", "synth-bass"},
    {"bass-guitar", "acid", "synth-bass"},
    {"bass-guitar", "303", "synth-bass"},
    {"bass-guitar", "wobble", "synth-bass"},
    {"bass-guitar", "reese", "synth-bass"},
    {"electric-guitar", "acoustic", "acoustic-guitar"},
    {"electric-guitar", "nylon", "classical-guitar"},
    {"electric-guitar", "classical", "classical-guitar"},
    {"electric-guitar", "dist", "distortion-guitar"},
    {"electric-guitar", "distortion", "distortion-guitar"},
    {"electric-guitar", "distorted", "distortion-guitar"},
    {"electric-guitar", "overdrive", "distortion-guitar"},
    {"strings", "synth", "synth-strings"},
    {"strings", "syn", "synth-strings"},
    {"brass", "synth", "synth-brass"},
    {"brass", "syn", "synth-brass"},
    {"voice", "synth", "synth-voice"},
    {"choir", "synth", "synth-voice"},
    {"alto-sax", "soprano", "soprano-sax"},
    {"alto-sax", "tenor", "tenor-sax"},
    {"alto-sax", "baritone", "baritone-sax"},
    {"alto-sax", "bari", "baritone-sax"},
    {"synth-lead", "square", "square-lead"},
    {"synth-lead", "sqr", "square-lead"},
    {"synth-lead", "chip", "square-lead"},
};

// The key `joined` gives first among those that say most.
const InstrumentKey* BestKey(std::string_view joined) {
  const InstrumentKey* best = nullptr;
  size_t bestAt = 0;
  for (const InstrumentKey& key : kKeys) {
    const std::string sought = SoughtKey(key.Key, key.Inside);
    size_t at = joined.find(sought);
    if (at == std::string_view::npos) continue;
    // A whole-word key is sought with the blank before it, so step onto its first letter;
    // positions then compare fairly with those of keys found inside words.
    if (!key.Inside) ++at;
    // Rank first, then place, then length. In "bs pad" the hint "bs" stands earlier, but "pad" has
    // the stronger rank and wins; in "bassoon" both "bass" and "bassoon" start at one place and
    // the longer is taken.
    const bool better =
        best == nullptr || key.Says < best->Says ||
        (key.Says == best->Says &&
         (at < bestAt || (at == bestAt && key.Key.size() > best->Key.size())));
    if (better) {
      best = &key;
      bestAt = at;
    }
  }
  return best;
}

std::string_view Refined(std::string_view id, std::string_view joined) {
  // "synth bass" arrives as bass-guitar, because "bass" outranks "synth", and leaves as
  // synth-bass.
  for (const Refinement& refinement : kRefinements)
    if (refinement.From == id && HasNameKey(joined, refinement.Word, false))
      return refinement.To;
  return id;
}

InstrumentGuess Kit(bool weak) {
  return {&InstrumentWithId("drum-kit"),
          weak ? GuessConfidence::Weak : GuessConfidence::Strong};
}

bool IsKitGuess(const InstrumentGuess& guess) {
  // A guess of nothing is no kit; the null test must come first, as the pointer is dereferenced
  // after it.
  return guess.Guessed != nullptr && IsKit(*guess.Guessed);
}

// `name`'s words without those that name a program, not a sound: the
// tracker's own name holds "noise".
std::string SoundWords(std::string_view name) {
  const std::string joined = JoinedWords(name);
  // Copied past each program's name rather than replaced in place, which
  // gcc 12 takes for overlapping copies (-Wrestrict).
  std::string words;
  words.reserve(joined.size());
  // With a blank on both sides it matches a whole word only.
  constexpr std::string_view kProgram = " renoise ";
  // For " tracker used renoise " the name is found at 13 and `from` becomes 21, its closing blank,
  // giving " tracker used ". Keeping that blank also lets a second name right after the first be
  // found.
  size_t from = 0;
  for (size_t at = joined.find(kProgram); at != std::string::npos;
       at = joined.find(kProgram, from)) {
    words.append(joined, from, at - from);
    // The blank after the name starts the next word.
    from = at + kProgram.size() - 1;
  }
  words.append(joined, from);
  return words;
}

}  // namespace

InstrumentGuess GuessFromName(std::string_view name) {
  const std::string joined = SoundWords(name);
  const KitPieceGuess drum = KitPieceOfName(name);
  // Settled before the keys are searched, so that "Bassdrum" does not become a bass nor "Cowbell"
  // a bell.
  if (drum.Drum && !drum.Weak) return Kit(false);
  const InstrumentKey* key = BestKey(joined);
  // An abbreviation of a drum gives way to a plain instrument word only.
  if (drum.Drum && (key == nullptr || key->Says == kHint)) return Kit(true);
  if (key == nullptr) return {};
  // Refining changes the instrument but not the confidence, which follows the rank of the key
  // alone.
  return {&InstrumentWithId(Refined(key->Id, joined)),
          key->Says == kHint ? GuessConfidence::Weak : GuessConfidence::Strong};
}

InstrumentGuess GuessSound(const SoundNames& sound) {
  InstrumentGuess guess = GuessFromName(sound.Name);
  for (const std::string& sample : sound.Samples) {
    // Tested before each sample, so a plain name is not overruled and its samples are not read.
    if (guess.Confidence == GuessConfidence::Strong) break;
    const InstrumentGuess ofSample = GuessFromName(sample);
    // Strictly greater, so of equally sure names the first stays: a sample must say more than a
    // hint to replace the sound's own hint.
    if (ofSample.Confidence > guess.Confidence) guess = ofSample;
  }
  return guess;
}

InstrumentGuess GuessInstrument(const TrackNames& track) {
  const InstrumentGuess named = GuessFromName(track.Name);
  if (named.Confidence == GuessConfidence::Strong) return named;
  // Notes by the instrument their sound's names say, in the order met.
  std::vector<std::pair<const Instrument*, int64_t>> votes;
  // Set once one of the instrument's sounds says it plainly; later hints do not clear it.
  std::map<const Instrument*, bool> strong;
  int64_t allNotes = 0;
  for (const SoundNames& sound : track.Sounds) {
    // Counted before the guess is known, so notes of sounds that say nothing weigh against a
    // majority.
    allNotes += sound.Notes;
    const InstrumentGuess guess = GuessSound(sound);
    if (guess.Guessed == nullptr) continue;
    // Instruments are compared by address, so InstrumentWithId must give the same object for the
    // same id. The vector keeps the order met, which settles ties below.
    auto vote = std::find_if(votes.begin(), votes.end(), [&](const auto& v) {
      return v.first == guess.Guessed;
    });
    if (vote == votes.end())
      vote = votes.insert(votes.end(), {guess.Guessed, 0});
    vote->second += sound.Notes;
    strong[guess.Guessed] |= guess.Confidence == GuessConfidence::Strong;
  }
  // Of equal votes max_element gives the first, thus the instrument met earliest; with no votes it
  // gives the end.
  const auto most = std::max_element(
      votes.begin(), votes.end(),
      [](const auto& a, const auto& b) { return a.second < b.second; });
  // Needs more than half of the notes: 12 of 56 fails, since 24 is not above 56, while 96 of 121
  // passes with 192. A track whose counts are all 0 fails too.
  if (most != votes.end() && strong[most->first] && 2 * most->second > allNotes)
    return {most->first, GuessConfidence::Strong};
  // Even a hint in the track's name goes before sounds without a plain majority.
  if (named.Guessed != nullptr) return named;
  // Weak whether the sounds only hinted or played too few of the notes.
  if (most != votes.end()) return {most->first, GuessConfidence::Weak};
  return {};
}

bool PlaysAsDrum(const SoundNames& sound, const InstrumentGuess& track) {
  // Whatever guess the sound gives, weak or strong, overrides the track's. When both say nothing
  // the answer is false.
  const InstrumentGuess own = GuessSound(sound);
  return own.Guessed != nullptr ? IsKitGuess(own) : IsKitGuess(track);
}

}  // namespace morvel::music
