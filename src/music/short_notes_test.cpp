#include "music/short_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace morvel::music {
namespace {

constexpr int32_t kSixteenths = 16;

// A bar of 4/4 in sixteenths, as "n1 r3": a note or rest and its length;
// "t" ties the note over the bar line.
VoiceEvents Bar(const std::string& text, GridSpeller& speller) {
  VoiceEvents events;
  int32_t position = 0;
  for (size_t i = 0; i < text.size();) {
    Event event;
    const char kind = text[i++];
    const auto lines = static_cast<int32_t>(std::stoi(text.substr(i)));
    while (i < text.size() && text[i] != ' ') ++i;
    if (i < text.size()) ++i;
    if (kind != 'r') event.Notes.push_back(Note{{0, 0, 5}});
    event.TiedOut = kind == 't';
    event.Length = LinesLength(lines, kSixteenths);
    event.Values = speller.Values(position, lines, kind == 'r');
    position += lines;
    events.push_back(event);
  }
  return events;
}

// The bar as the same text, a staccato note marked "s" with its written
// length.
std::string Text(const VoiceEvents& events) {
  std::string text;
  for (const Event& event : events) {
    if (!text.empty()) text += ' ';
    text += event.Staccato        ? 's'
            : event.Notes.empty() ? 'r'
            : event.TiedOut       ? 't'
                                  : 'n';
    text += std::to_string(event.Length.Numerator * kSixteenths /
                           event.Length.Denominator);
  }
  return text;
}

TEST(SpellShortNotes, ANoteRestsFollowIsAStaccatoOfTwiceItsLength) {
  const TimeSignature time{4, 4};
  struct Case {
    const char* Bar;
    const char* Written;
  };
  const Case cases[] = {
      {"n1 r3 n4 r8", "s2 r2 n4 r8"},    // c16 r8. as c8-. r8
      {"n2 r2 n2 r10", "s4 s4 r8"},      // eighths as staccato quarters
      {"n1 r1 n1 r1 r12", "s2 s2 r12"},  // two staccato eighths
      {"r1 n1 r14", "r1 n1 r14"},        // off the eighth: kept
      {"n4 r12", "n4 r12"},              // a quarter would be a half
      {"n1 n1 r14", "n1 n1 r14"},        // the first no rest, the second off
      {"t1 r15", "t1 r15"},              // tied on: kept
      {"r15 n1", "r15 n1"},              // no rest after it
      {"n3 r13", "n3 r13"},              // a dotted value doubled
      {"r2 n1 r13", "r2 s2 r12"},        // on an eighth within the beat
  };
  for (const Case& c : cases) {
    GridSpeller speller(time, kSixteenths, true, true);
    VoiceEvents events = Bar(c.Bar, speller);
    SpellShortNotes(events, kSixteenths, time, speller);
    EXPECT_EQ(c.Written, Text(events)) << c.Bar;
    Fraction length{0, 1};
    for (const Event& event : events) {
      length = Sum(length, event.Length);
      Fraction values{0, 1};
      for (const NoteValue& value : event.Values)
        values = Sum(values, ValueLength(value));
      EXPECT_EQ(event.Length, values) << c.Bar << ": values as long";
    }
    EXPECT_EQ((Fraction{1, 1}), length) << c.Bar << ": the bar still full";
  }
}

TEST(SpellShortNotes, AShortBeatKeepsTheValuesShort) {
  // In 6/8 the beat is an eighth: no staccato quarter.
  const TimeSignature time{6, 8};
  GridSpeller speller(time, kSixteenths, true, true);
  VoiceEvents events = Bar("n2 r2 n1 r7", speller);
  SpellShortNotes(events, kSixteenths, time, speller);
  EXPECT_EQ("n2 r2 s2 r6", Text(events));
}

}  // namespace
}  // namespace morvel::music
