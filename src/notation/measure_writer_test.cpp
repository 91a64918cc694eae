/*
 * Drives the measure writer against an in-memory stream and compares the exact lines written, the
 * text left in the open bar and the tie and bar counts. The Voice fixture supplies a ready cursor;
 * tests that change the meter reset it again. The last test covers ScoreFile's error when its
 * stream fails.
 */
#include "notation/measure_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "notation/score_file.h"

namespace morvel {
namespace {

// A voice being written to memory, 4/4 with sixteenth lines by default.
struct Voice {
  ConversionState state;
  // Declared before `file`, which is constructed from it.
  std::ostringstream out;
  ScoreFile file{out, "memory"};

  explicit Voice(bool ties = true) {
    state.Settings.TieNotes = ties;
    state.CurrentVoice = 1;
    // Clears PreviousPitch, so the reference pitch is set afterwards.
    ResetVoiceCursor(state);
    state.Cursor.PreviousPitch = "C-4";
  }
  std::string Lines() const { return out.str(); }
};

// A bar holds 16 lines. From position 4, 40 lines become 12 + 16 + 12: two ties, with "c2." left
// in the open bar. Without ties the same event sounds for its first 12 lines and goes on as rests.
// A chord adds to ChordTies, not NoteTies, and a rest to neither.
TEST(AddEvent, SplitsAtBarLinesWithTiesOrRests) {
  struct Case {
    const char* name;
    bool ties;
    int32_t startPosition;
    const char* text;
    int64_t lines;
    const char* written;
    const char* barAfter;
    int32_t noteTies, chordTies;
  };
  const Case cases[] = {
      {"two tied bars", true, 0, "C-4", 32, "   c1~ |\n   c1 |\n", "", 1, 0},
      {"tied over two lines", true, 4, "C-4", 40, "   X c2.~ |\n   c1~ |\n",
       "c2.", 2, 0},
      {"untied goes on as rest", false, 4, "C-4", 40, "   X c2. |\n   r1 |\n",
       "r2.", 0, 0},
      {"tied chord", true, 0, "E-4G-4", 24, "   <e g>1~ |\n", "<e g>2", 0, 1},
      {"rest is never tied", true, 0, "OFF", 20, "   r1 |\n", "r4", 0, 0},
      {"rest without ties", false, 0, "OFF", 24, "   r1 |\n", "r2", 0, 0},
      {"fills the bar", true, 12, "D-4", 4, "   X d4 |\n", "", 0, 0},
  };
  for (const Case& c : cases) {
    Voice voice(c.ties);
    if (c.startPosition > 0) {
      // Stands for text already in the bar; it shows that a space separates the next event.
      voice.state.Cursor.BarText = "X";
      voice.state.Cursor.BarPosition = c.startPosition;
    }
    AddEvent(voice.state, voice.file, c.text, c.lines);
    EXPECT_EQ(c.written, voice.Lines()) << c.name;
    EXPECT_EQ(c.barAfter, voice.state.Cursor.BarText) << c.name;
    EXPECT_EQ(c.noteTies, voice.state.Statistics.NoteTies) << c.name;
    EXPECT_EQ(c.chordTies, voice.state.Statistics.ChordTies) << c.name;
  }
}

// D-4 drops its "2" because it follows C-4 in the same bar, whereas E-4 repeats it although the
// length is unchanged, since a bar line came between.
TEST(AddEvent, ClearsTheCarriedDurationAfterEveryBarLine) {
  Voice voice;
  AddEvent(voice.state, voice.file, "C-4", 8);
  AddEvent(voice.state, voice.file, "D-4", 8);
  AddEvent(voice.state, voice.file, "E-4", 8);
  EXPECT_EQ("   c2 d |\n", voice.Lines());
  EXPECT_EQ("e2", voice.state.Cursor.BarText);
  EXPECT_EQ(8, voice.state.Cursor.BarPosition);
}

// Both voices write two bars and one tie each. Bars stays at 2 because the second voice's are not
// counted, while NoteTies reaches 2.
TEST(AddEvent, CountsBarsOfTheFirstVoiceOnly) {
  Voice voice;
  AddEvent(voice.state, voice.file, "C-4", 32);
  voice.state.CurrentVoice = 2;
  AddEvent(voice.state, voice.file, "C-4", 32);
  EXPECT_EQ(2, voice.state.Statistics.Bars);
  EXPECT_EQ(2, voice.state.Statistics.NoteTies);
}

// A bar's length in lines is cut to a whole number: 3/8 in quarter lines is 1.5, taken as 1, and
// 2/16 is 0.5, taken as 0.
TEST(AddEvent, BarsOfOneLineOrNone) {
  struct Case {
    const char* name;
    int32_t numerator, denominator, lineValue;
    const char* written;  ///< nullptr: refused instead of looping forever
  };
  const Case cases[] = {
      {"one line per bar", 3, 8, 4, "   c4~ |\n   c4 |\n"},
      {"less than a line per bar", 2, 16, 4, nullptr},
  };
  for (const Case& c : cases) {
    Voice voice;
    voice.state.Settings.TimeSignatureNumerator = c.numerator;
    voice.state.Settings.TimeSignatureDenominator = c.denominator;
    voice.state.Settings.LineNoteValue = c.lineValue;
    // LinesPerBar was computed in the constructor from the default meter and has to be computed
    // again.
    ResetVoiceCursor(voice.state);
    if (c.written == nullptr) {
      EXPECT_THROW(AddEvent(voice.state, voice.file, "C-4", 2),
                   std::logic_error)
          << c.name;
      // The length check comes before any spelling, so a refused event leaves no output.
      EXPECT_EQ("", voice.Lines()) << c.name;
    } else {
      AddEvent(voice.state, voice.file, "C-4", 2);
      EXPECT_EQ(c.written, voice.Lines()) << c.name;
    }
  }
}

TEST(CloseVoice, WritesAnEmptyLineAndTheBrace) {
  std::ostringstream out;
  ScoreFile file(out, "memory");
  CloseVoice(file);
  EXPECT_EQ("\n}\n", out.str());
}

TEST(ScoreFile, ThrowsNamingTheFileWhenAWriteFails) {
  std::ostringstream out;
  // The stream is already bad, so the first WriteLine has to throw; the message must contain the
  // name given to ScoreFile.
  out.setstate(std::ios::badbit);
  ScoreFile file(out, "/x/score.ly");
  try {
    file.WriteLine("c");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos, std::string(error.what()).find("/x/score.ly"));
  }
}

}  // namespace
}  // namespace morvel
