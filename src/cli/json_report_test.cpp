/*
 * Checks the JSON report from its string escaping up to whole documents, and the exit status of a
 * batch. The reports are filled in by hand, so no song is converted and no file is read or
 * written. One test compares a complete document character by character; another searches the JSON
 * and the text report of one song for the same tracks.
 */
#include "cli/json_report.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/text_report.h"

namespace morvel::cli {
namespace {

TEST(JsonString, EscapesWhatJsonRequires) {
  struct Case {
    // A std::string and not a char pointer, because one case holds a zero byte. That case passes
    // its length, 9, since the constructor would otherwise stop after "nul".
    std::string Text;
    std::string Expected;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\songs", "\"C:\\\\songs\""},
      {"two\nlines\r\tend", "\"two\\nlines\\r\\tend\""},
      {std::string("nul\0bell\x07", 9), "\"nul\\u0000bell\\u0007\""},
      {"\x1f", "\"\\u001f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC",
       "\"caf\xC3\xA9 \xE2\x82\xAC\""},  // UTF-8 kept
      {"bad \xFF byte", "\"bad \\ufffd byte\""},
      {"cut \xC3", "\"cut \\ufffd\""},               // truncated sequence
      {"over \xC0\xAF", "\"over \\ufffd\\ufffd\""},  // overlong form
      {"half \xED\xA0\x80", "\"half \\ufffd\\ufffd\\ufffd\""},  // surrogate
      // a noncharacter, as every writer cleans it
      {"non \xEF\xBF\xBF", "\"non \\ufffd\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Expected, JsonString(c.Text)) << c.Text;
}

TEST(WriteJsonReport, GivesOutcomeAndCountersOfEverySong) {
  SongReport good;
  good.Song = "a \"quoted\".xrns";
  good.Score = "out/a.ly";
  good.Status = SongStatus::Converted;
  good.Message = "Conversion finished!\n\nVoices: 1";
  // The values are given by position, so reordering the struct's fields would change their
  // meaning. 10, 2, 3 and 4 come back below as soundingEvents, rests, chordEvents and bars; notes
  // 6, chords 2 and density 56 are computed from the counters.
  good.Statistics = ConversionStatistics{10, 2, 3, 1, 1, 4, 1};
  VerifyResult verify;
  verify.Passed = true;
  verify.VoicesCompared = 1;
  // The last value is the octave shift. A shift of 0 is present and must come out as 0, not as
  // null.
  verify.Shifts.push_back({1, 60, 130, 0});
  good.Verify = verify;
  SongReport bad;
  bad.Song = "b.xrns";
  // The path is set on purpose of the check below: with the status NoScore the report must still
  // write null for the score.
  bad.Score = "out/b.ly";
  bad.Status = SongStatus::NoScore;
  bad.Message = "No notes to convert!";

  std::ostringstream out;
  WriteJsonReport(out, {good, bad});
  // The comparison is exact, so spaces, line breaks and the order of keys count. The first song
  // has no "effects", "staves" or "parts" key and the second no "verify", which shows that empty
  // sections vanish. One song without a score makes the exit status 1.
  EXPECT_EQ(
      "{\n"
      "  \"songs\": [\n"
      "    {\n"
      "      \"song\": \"a \\\"quoted\\\".xrns\",\n"
      "      \"outcome\": \"converted\",\n"
      "      \"score\": \"out/a.ly\",\n"
      "      \"message\": \"Conversion finished!\\n\\nVoices: 1\",\n"
      "      \"statistics\": {\"voices\": 1, \"bars\": 4, \"notes\": 6, "
      "\"rests\": 2, \"chords\": 2, \"noteTies\": 1, \"chordTies\": 1, "
      "\"soundingEvents\": 10, \"chordEvents\": 3, \"noteDensityPercent\": "
      "56},\n"
      "      \"verify\": {\"ok\": true, \"voicesCompared\": 1, "
      "\"octaveShifts\": "
      "[{\"track\": 1, \"voice\": \"StimmeA\", \"lowKey\": 60, \"highKey\": "
      "130, "
      "\"octave\": 0}], \"notes\": [], \"problems\": []}\n"
      "    },\n"
      "    {\n"
      "      \"song\": \"b.xrns\",\n"
      "      \"outcome\": \"no-score\",\n"
      "      \"score\": null,\n"
      "      \"message\": \"No notes to convert!\",\n"
      "      \"statistics\": null\n"
      "    }\n"
      "  ],\n"
      "  \"summary\": \"2 songs: 1 converted, 1 without a score (b.xrns)\",\n"
      "  \"exitStatus\": 1\n"
      "}\n",
      out.str());
}

// A script tells from the report which track's notes went to which staff
// and part (a kit plays several), and what the song never sounds.
TEST(WriteJsonReport, NamesEveryTrackOfEachStaffAndPart) {
  SongReport song;
  song.Song = "kit.xrns";
  song.Score = "kit.ly";
  song.Status = SongStatus::Converted;
  // Each staff has its own track number, a name and all tracks that feed it; tracks 3 and 4 appear
  // nowhere but in the Drums list.
  song.Staves = {{1, "Drums", {1, 3, 4}}, {2, "Bass", {2}}};
  song.Unheard = {7, {{"05", "Pad", 12}}};
  PartReport drums;
  drums.Name = "Drums";
  drums.Score = "kit-01-Drums.ly";
  drums.Tracks = {1, 3, 4};
  song.Parts = {drums};
  std::ostringstream json, text, errors;
  WriteJsonReport(json, {song});
  // The fragment spans two lines, so it also fixes that "unheard" follows "staves" directly.
  EXPECT_NE(std::string::npos,
            json.str().find(
                "      \"staves\": [{\"track\": 1, \"name\": \"Drums\", "
                "\"tracks\": [1, 3, 4]}, {\"track\": 2, \"name\": \"Bass\", "
                "\"tracks\": [2]}],\n"
                "      \"unheard\": {\"offColumnNotesLeftOut\": 7, "
                "\"silentInstruments\": [{\"instrument\": \"05\", "
                "\"name\": \"Pad\", \"notes\": 12}]}"))
      << json.str();
  EXPECT_NE(std::string::npos,
            json.str().find("{\"name\": \"Drums\", \"score\": "
                            "\"kit-01-Drums.ly\", \"tracks\": [1, 3, 4]}"))
      << json.str();
  // The text report must name the same tracks, but it lists them only for the staff fed by
  // several: Bass is plain "2 Bass" here and has "tracks": [2] in the JSON.
  WriteSongText(song, text, errors);
  EXPECT_NE(std::string::npos,
            text.str().find("  staves: 1 Drums (tracks 1, 3, 4), 2 Bass\n"))
      << text.str();
  EXPECT_NE(
      std::string::npos,
      text.str().find("  part: kit-01-Drums.ly (Drums: tracks 1, 3, 4)\n"))
      << text.str();
}

TEST(ExitStatus, IsTheWorstOutcomeOfTheBatch) {
  struct Case {
    std::vector<SongStatus> Statuses;
    int Expected;
  };
  using S = SongStatus;
  // A failed check counts as 1 even when a converted song follows it, an error's 3 outweighs a
  // missing score's 1, and an empty batch gives 0.
  const Case cases[] = {{{S::Converted, S::Converted}, 0},
                        {{S::Converted, S::NoScore}, 1},
                        {{S::CheckFailed, S::Converted}, 1},
                        {{S::NoScore, S::Error, S::Converted}, 3},
                        {{}, 0}};
  for (const Case& c : cases) {
    // The reports keep their defaults apart from the status, so the expected value rests on the
    // statuses alone; the summary line is printed only when a case fails.
    std::vector<SongReport> reports(c.Statuses.size());
    for (size_t i = 0; i < reports.size(); ++i)
      reports[i].Status = c.Statuses[i];
    EXPECT_EQ(c.Expected, ExitStatus(reports)) << SummaryLine(reports);
  }
}

}  // namespace
}  // namespace morvel::cli
