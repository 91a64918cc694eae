// Every part of every corpus song reads at sight: its heads near the staff,
// a keyboard's hands on staves of their own, brackets only where needed.
// Measured on the model both readable writers render.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "music/instruments.h"
#include "music/score_builder.h"
#include "music/staff_reading.h"
#include "run/pipeline.h"
#include "song/song_archive.h"
#include "support/lilypond.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

constexpr double kLeastNearShare = 0.97;
constexpr double kLeastStaffShare = 0.05;
constexpr int32_t kWidestHand = 19;  // a twelfth

bool IsKeyboard(const music::Part& part) {
  const music::Instrument* plays = music::FindInstrument(part.Plays.Id);
  return plays != nullptr &&
         (plays->Family == music::InstrumentFamily::Keyboard ||
          plays->Family == music::InstrumentFamily::SynthPad);
}

// What a part fails of reading at sight, one line each; empty: none.
std::string Faults(const music::Part& part, const music::PartReading& reading) {
  std::ostringstream faults;
  int64_t heads = 0;
  for (const music::StaffReading& staff : reading.Staves) heads += staff.Heads;
  const bool keyboard = IsKeyboard(part) || reading.Staves.size() == 2;
  for (size_t at = 0; at < reading.Staves.size(); ++at) {
    const music::StaffReading& staff = reading.Staves[at];
    const std::string name =
        part.Name + (reading.Staves.size() == 2
                         ? (at == 0 ? " (upper staff)" : " (lower staff)")
                         : "");
    if (staff.Heads > 0 &&
        static_cast<double>(staff.NearHeads) <
            kLeastNearShare * static_cast<double>(staff.Heads)) {
      faults << name << ": " << staff.NearHeads << " of " << staff.Heads
             << " heads within two ledger lines; off the staff (bar, steps "
                "from the middle line):";
      for (const auto& [bar, position] : staff.FarHeads)
        faults << ' ' << bar << ',' << position;
      faults << '\n';
    }
    if (reading.Staves.size() == 2 &&
        static_cast<double>(staff.Heads) <
            kLeastStaffShare * static_cast<double>(heads))
      faults << name << ": " << staff.Heads << " of the part's " << heads
             << " heads\n";
    if (keyboard && staff.WidestChord > kWidestHand)
      faults << name << ": a chord of " << staff.WidestChord
             << " semitones in one hand\n";
    if (keyboard && staff.OctaveClef) faults << name << ": an octave clef\n";
    if (staff.NeedlessBrackets > 0)
      faults << name << ": " << staff.NeedlessBrackets
             << " octave brackets over more than "
             << music::kLongestNeedlessBracket
             << " bars of notes that fit the staff\n";
  }
  return faults.str();
}

// The faults of every part of the readable score of `song`.
std::string SongFaults(const fs::path& song) {
  ReadableRequest readable;
  readable.Enabled = true;
  readable.BeatRhythm = true;
  readable.FileTitle = song.stem().string();
  const RunChoices choices = OpenRun({}, {}, readable).Choices;
  std::ostringstream discarded;
  const ConversionResult result = ConvertDocument(
      ReadSongDocument(song.string()), choices, {2026, "12/16/26"},
      {"memory", [&]() -> std::ostream& { return discarded; }});
  if (!result.HasScore) return {};
  std::vector<std::string> notes;
  music::ScoreRequest request;
  request.Plan = &result.Readable;
  request.BeatRhythm = true;
  const music::Score score = music::BuildScoreHead(
      result.Model, result.Settings, choices.Tracks, request, notes);
  ConversionStatistics statistics;
  const music::PartMeasures measures =
      music::MeasuresOf(result.Model, score, statistics);
  std::string faults;
  for (size_t part = 0; part < score.Parts.size(); ++part) {
    if (score.Parts[part].Percussion) continue;
    music::PartReading reading = music::StartReading(score.Parts[part]);
    measures(part, [&](music::Measure measure) {
      music::ReadMeasure(reading, measure);
    });
    music::FinishReading(reading);
    faults += Faults(score.Parts[part], reading);
  }
  return faults;
}

// Parts of the corpus that cannot read so today, and why: their fault
// lines begin with the part's name and staff and name the measure.
struct KnownFault {
  const char* Song;   // the song file's name
  const char* Fault;  // the start of the fault's line
  const char* Why;
};

// Brackets change at a bar line (or once within a bar where no beat
// allows), so a bar whose heads span more than a staff and two ledger lines
// each side keeps some heads off it: a leap of more than two octaves
// within a bar, in one hand.
constexpr const char* kWideBar =
    "bars whose heads in one hand span more than one staff shows with two "
    "ledger lines each side";
// A grand staff would part it, but its other hand would play fewer than
// 5% of the notes: a staff for a few chords.
constexpr const char* kFewWideChords =
    "a few chords wider than a twelfth in a part that keeps one staff";

// A bass guitar reads in its own clef throughout, its octave doublings on
// the third and fourth ledger lines above as bass players read them,
// rather than under an octave bracket begun and ended every other bar.
constexpr const char* kBassLedgers =
    "a bass guitar's high octaves on ledger lines in its own clef";

constexpr KnownFault kKnownFaults[] = {
    {"dac514__xrns-php__test1.xrns", "acid: ", kWideBar},
    {"homecoded__demo__monkey.xrns", "Chip - Square 1: ", kWideBar},
    {"logicomacorp__WaveSabre__Noby-Lift_Off.xrns", "Bubbly: ", kWideBar},
    {"logicomacorp__WaveSabre__Noby-Lift_Off.xrns", "Bell: ", kWideBar},
    {"logicomacorp__WaveSabre__Punqtured_s_Tune.xrns",
     "Piano 10 (upper staff): ", kWideBar},
    {"logicomacorp__WaveSabre__Renoise_2.8_File.xrns",
     "Piano 10 (upper staff): ", kWideBar},
    {"mrtnvgr__renoise-tools-mirror__RandomRangeTrack-Test.xrns",
     "Piano: ", "random keys over the whole keyboard, a row at a time"},
    {"raizor__SizeLimitedIntroFramework__Farfar-Nevada.xrns",
     "pad: ", "one bar holds an A-flat 8 over its low chords"},
    {"raizor__SizeLimitedIntroFramework__Farfar-Nevada.xrns",
     "bassline5: ", kBassLedgers},
    {"raizor__SizeLimitedIntroFramework__Farfar-Nevada.xrns",
     "bass / wibble: ", kBassLedgers},
    {"raizor__SizeLimitedIntroFramework__Farfar-Nevada.xrns",
     "synth stab1 (upper staff): ", kWideBar},
    {"raizor__SizeLimitedIntroFramework__Loaderror-KjottpurkensRevenge.xrns",
     "bas: ", kWideBar},
    {"raizor__SizeLimitedIntroFramework__Punqtured-Twisting.xrns",
     "2-Chords (upper staff): ", kWideBar},
    {"raizor__SizeLimitedIntroFramework__Punqtured-Twisting.xrns",
     "1-Bass: ", kBassLedgers},
    {"singularity__singularity__EnemyUnknown.xrns",
     "alien talk: ", kFewWideChords},
    {"singularity__singularity__OrbitalElevator.xrns",
     "Electric Piano: ", kFewWideChords},
};

TEST(CorpusStaves, EveryPartReadsAtSight) {
  const std::vector<fs::path> songs = test::CorpusSongs();
  if (songs.empty()) {
    if (test::CorpusRequired())
      FAIL() << "no song corpus at " MORVEL_CORPUS_DIR;
    GTEST_SKIP() << "no song corpus at " MORVEL_CORPUS_DIR;
  }
  std::vector<bool> seen(std::size(kKnownFaults), false);
  for (const fs::path& song : songs) {
    std::istringstream faults(SongFaults(song));
    std::string unknown;
    for (std::string line; std::getline(faults, line);) {
      bool known = false;
      for (size_t at = 0; at < std::size(kKnownFaults); ++at) {
        const KnownFault& fault = kKnownFaults[at];
        if (song.filename() != fault.Song || line.rfind(fault.Fault, 0) != 0)
          continue;
        known = seen[at] = true;
        std::cout << song.filename().string() << ": " << line << "\n  ("
                  << fault.Why << ")\n";
      }
      if (!known) unknown += line + "\n";
    }
    EXPECT_EQ("", unknown) << song.filename();
  }
  // A part that reads well now leaves the list.
  for (size_t at = 0; at < std::size(kKnownFaults); ++at) {
    EXPECT_TRUE(seen[at]) << kKnownFaults[at].Song << ": "
                          << kKnownFaults[at].Fault
                          << "reads at sight now: take it off the list";
  }
}

}  // namespace
}  // namespace morvel
