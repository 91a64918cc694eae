/*
 * Checks the fixed score text by writing it into a string and comparing it with literals, down to
 * blank lines and trailing spaces. Each test starts from DefaultState, changes the settings it is
 * about and passes the write call to Written as a lambda. The date is handed in, so no result
 * hangs on the clock or the locale.
 */
#include "notation/score_document.h"

#include <gtest/gtest.h>

#include <sstream>

#include "notation/score_file.h"

namespace morvel {
namespace {

// The ScoreFile refers to `out`, so the stream is declared first and outlives it. Lines go to the
// stream at once and need no flush before the text is read.
std::string Written(const std::function<void(ScoreFile&)>& write) {
  std::ostringstream out;
  ScoreFile file(out, "memory");
  write(file);
  return out.str();
}

// Sets the key signature text alone; the first header check relies on the settings' own defaults
// for major mode and an indented first bar.
ConversionState DefaultState() {
  ConversionState state;
  state.Settings.KeySignatureText = "c \\major";
  return state;
}

TEST(WriteHeaderBlocks, WritesTheHeaderWithDateAndKey) {
  ConversionState state = DefaultState();
  state.Settings.KeyName = "Cis";
  const ScoreDate date{2031, "01/02/31"};
  EXPECT_EQ(
      "\\header {\n"
      "   copyright = \\markup { \\tiny \"\xC2\xA9 2031 by [composer]\"}\n"
      "   dedication = \"Generated with MORvel-Converter\"\n"
      "   title = \"[Title of piece]\"\n"
      "   subtitle = \"[Tempo] Cis Major\"\n"
      "   composer =  \\markup \\right-column { \"[Composer]\" \\small "
      "\"01/02/31\" }\n"
      "} \n"
      "\n"
      "\\layout {\n"
      "}\n",
      Written([&](ScoreFile& f) { WriteHeaderBlocks(state, f, date); }));

  // Same state, now minor with no indent: the key name must come out in small letters and the
  // layout block must gain its one line.
  state.Settings.MajorMode = false;
  state.Settings.KeyName = "As";
  state.Settings.IndentFirstBar = false;
  const std::string minor =
      Written([&](ScoreFile& f) { WriteHeaderBlocks(state, f, date); });
  EXPECT_NE(std::string::npos,
            minor.find("   subtitle = \"[Tempo] as Minor\"\n"));
  EXPECT_NE(
      std::string::npos,
      minor.find("\\layout {\nindent=0\\mm % do not indent first bar\n}\n"));
}

TEST(WriteVoiceOpening, NamesTheVoiceByTrackWithClefAndOctave) {
  struct Case {
    int track, clef, shift;
    const char* nameLine;
    const char* clefLine;
  };
  // Covers the first and last track letters (1 is A, 16 is P), shifts up, down and none, and clef
  // 9, which falls back to treble.
  const Case cases[] = {
      {1, 1, 1, "   StimmeA = \\relative c' {", "   \\clef treble"},
      {2, 2, -3, "   StimmeB = \\relative c,,, {", "   \\clef alto"},
      {5, 3, 3, "   StimmeE = \\relative c''' {", "   \\clef tenor"},
      {16, 4, 0, "   StimmeP = \\relative c {", "   \\clef bass"},
      {3, 9, 1, "   StimmeC = \\relative c' {", "   \\clef treble"},
  };
  for (const Case& c : cases) {
    ConversionState state = DefaultState();
    state.Settings.TimeSignatureNumerator = 3;
    state.Settings.TimeSignatureDenominator = 8;
    state.Settings.KeySignatureText = "as \\minor";
    state.Tracks[c.track].Clef = c.clef;
    state.Tracks[c.track].OctaveShift = c.shift;
    EXPECT_EQ(
        std::string("\n") + c.nameLine + "\n\n" + c.clefLine +
            "\n   \\time 3/8  \n   \\key as \\minor\n\n",
        Written([&](ScoreFile& f) { WriteVoiceOpening(state, f, c.track); }))
        << "track " << c.track;
  }
}

TEST(WriteScoreBlocks, ListsConvertedTracksInBothStaffGroups) {
  ConversionState state = DefaultState();
  for (int track = 1; track <= kMaxTracks; ++track)
    state.Tracks[track].Used = track == 2 || track == 5 || track == 9;
  const std::string tail = Written([&](ScoreFile& f) {
    WriteScoreBlocks(state, f, 8);  // track 9 lies above the used tracks
  });
  EXPECT_EQ(
      "\n<<\n\n\\new Staff \\StimmeB\n\\new Staff \\StimmeE\n\n >>\n\n"
      "  \\score {\n <<\n\n  \\new Staff \\StimmeB\n  \\new Staff \\StimmeE\n\n"
      ">>\n\n  \\midi {\n  \\context {\n  \\Score\n"
      "  tempoWholesPerMinute = #(ly:make-moment 160 4)\n }\n }\n}\n",
      tail);
}

TEST(WriteScoreBlocks, GroupsWithBraceOrBracket) {
  struct Case {
    bool brace, bracket;
    const char* opening;
  };
  for (const Case& c :
       {Case{true, false, "\\new PianoStaff <<"},
        Case{false, true, "\\new StaffGroup <<"},
        Case{true, true, "\\new PianoStaff <<"}, Case{false, false, "<<"}}) {
    ConversionState state = DefaultState();
    state.Settings.BraceGroup = c.brace;
    state.Settings.BracketGroup = c.bracket;
    const std::string tail =
        Written([&](ScoreFile& f) { WriteScoreBlocks(state, f, 1); });
    // Position 0 pins the opening to the start of the text; the group inside \score keeps a plain
    // << whatever the flags, as the next check shows.
    EXPECT_EQ(0u, tail.find(std::string("\n") + c.opening + "\n")) << c.opening;
    EXPECT_NE(std::string::npos, tail.find("  \\score {\n <<\n"));
  }
}

}  // namespace
}  // namespace morvel
