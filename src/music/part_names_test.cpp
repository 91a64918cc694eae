/*
 * Checks by table which strings IsNoName rejects and which names DistinctPartNames hands out. A
 * part's name depends on the parts around it, so the naming cases give a whole list of parts and
 * expect the whole list of results. A failing row prints its string or description, and the rows
 * after it still run.
 */
#include "music/part_names.h"

#include <gtest/gtest.h>

#include "music/instruments.h"

namespace morvel::music {
namespace {

TEST(IsNoName, KnowsNamesThatNameNoPart) {
  struct Case {
    const char* name;
    bool noName;
  };
  // Near misses mark the limits: "Track 01" is no name, but "Track 01 lead" and "Tracks" are, and
  // "009" is none while "1-Bass" is one.
  const Case cases[] = {
      {"", true},
      {"   ", true},
      {"Track 01", true},
      {"Track 10", true},
      {"Group 02", true},
      {"Sample 09", true},
      {"Rendered Selection 01", true},
      {"VST: surge (Default)", true},
      {"VST: Falcon (Bass)", true},
      {"VST_Clinkster (Basic)", true},
      {"Clinkster (Basic)", true},
      {"Tracker used: Renoise", true},
      {"converted with", true},
      {"Another mod by", true},
      {"http://xrns2xmod.", true},
      {"codeplex.com", true},
      {"zenon66@gmail.com", true},
      {"||||   ZENON    ||||", true},
      {"/\\/\\/\\/\\/\\/\\/\\/\\", true},
      {"...", true},
      {"009", true},
      {"Bright pad", false},
      {"Track 01 lead", false},
      {"1-Bass", false},
      {"DOUBSC3(1)", false},
      {"bass / wibble 4", false},
      {"Hats & Cymbal", false},
      {"long verb + delay", false},
      {"Spoekelseslyd", false},
      {"Tracks", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.noName, IsNoName(c.name)) << c.name;
}

// Points at the object InstrumentWithId refers to and owns nothing; cases that want the default
// instrument pass nullptr instead.
const Instrument* Plays(const char* id) { return &InstrumentWithId(id); }

struct NamesCase {
  const char* what;
  std::vector<PartNameSource> parts;
  std::vector<PartName> names;
};

TEST(DistinctPartNames, NamesEveryPartApart) {
  // In the skipping case "Synth" and "synth" count as the same name and need numbers, but 1 is
  // taken by the part called "Synth 1", so they get 2 and 3. "hihat delay" would shorten to
  // "hihat", which the first part already has, so it stays whole.
  const NamesCase cases[] = {
      {"plugin defaults take the instrument's name, numbered",
       {{{"VST: surge (Default)"}, Plays("synth")},
        {{"VST: Sytrus VSTi (Piano-Chorus ep 1)"}, Plays("electric-piano")},
        {{"VST: surge (Default)"}, Plays("synth")},
        {{"VST: surge (Default)"}, Plays("synth")}},
       {{"Synth 1", "Syn. 1"},
        {"Electric Piano", "E. Pno."},
        {"Synth 2", "Syn. 2"},
        {"Synth 3", "Syn. 3"}}},
      {"credits and signs are no names; the next name is tried",
       {{{"Track 01", "Tracker used: Renoise"}, nullptr},
        {{"Track 02", "||||   ZENON    ||||"}, Plays("synth-lead")},
        {{"Track 03", "String"}, Plays("strings")}},
       {{"Piano", "Pno."}, {"Synth Lead", "Syn. Ld."}, {"String", "String"}}},
      {"numbers skip a name a part already has",
       {{{"Synth"}, nullptr}, {{"Synth 1"}, nullptr}, {{"synth"}, nullptr}},
       {{"Synth 2", "Synth 2"},
        {"Synth 1", "Synth 1"},
        {"synth 3", "synth 3"}}},
      {"short names alike give way to the whole names",
       {{{"hihat"}, nullptr},
        {{"hihat delay"}, nullptr},
        {{"Bright pad"}, nullptr},
        {{"Windchime"}, nullptr}},
       {{"hihat", "hihat"},
        {"hihat delay", "hihat delay"},
        {"Bright pad", "Bright"},
        {"Windchime", "Windch."}}},
      {"a track's name meets an instrument's short name",
       {{{"Pno."}, nullptr}, {{""}, Plays("piano")}},
       {{"Pno.", "Pno."}, {"Piano", "Piano"}}},
      {"names are trimmed and kept in their case",
       {{{"  Lead "}, nullptr}, {{"lead"}, nullptr}},
       {{"Lead 1", "Lead 1"}, {"lead 2", "lead 2"}}},
  };
  // Compares whole vectors, so a missing part or a changed order fails as well as a wrong name.
  for (const NamesCase& c : cases)
    EXPECT_EQ(c.names, DistinctPartNames(c.parts)) << c.what;
}

TEST(DistinctPartNames, CutsLongNamesOnCharacterBounds) {
  // "Überstreicher": 14 bytes, Ü takes two.
  const std::vector<PartName> names = DistinctPartNames({{{"\xC3\x9C"
                                                           "berstreicher"},
                                                          nullptr}});
  // Stops the test here on a wrong count, since names[0] is read next.
  ASSERT_EQ(1u, names.size());
  // Six bytes stay before the point, as in "Windch.", which here makes five letters. The literal
  // is split because the b and e after \x9C would be read as more hex digits.
  EXPECT_EQ(
      "\xC3\x9C"
      "bers.",
      names[0].ShortName);
}

}  // namespace
}  // namespace morvel::music
