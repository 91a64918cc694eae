/*
 * Builds the JSON report as text, without a JSON library. WriteJsonReport writes the frame and
 * calls WriteSong for each report, which streams the song's keys and takes nested values from
 * helpers that return finished fragments. Free texts such as names, paths and messages go through
 * JsonString, which does the escaping; keys are written as they stand. A song without a score or
 * statistics keeps those keys with null, while sections such as "render", "verify" and "parts" are
 * left out when there is nothing to put in them.
 */
#include "cli/json_report.h"

#include <cstdio>

#include "core/statistics.h"
#include "core/text.h"
#include "run/verify_song.h"

namespace morvel::cli {
namespace {

// The separator goes before each item but the first, since JSON allows no trailing comma; an empty
// vector gives "[]".
std::string StringList(const std::vector<std::string>& texts) {
  std::string list = "[";
  for (size_t i = 0; i < texts.size(); ++i)
    list += (i > 0 ? ", " : "") + JsonString(texts[i]);
  return list + "]";
}

// What the song does to its notes, by kind: {"shown": {"glides": 427},
// "notShown": {"sampleOffsets": 2050}}; empty when it does nothing.
std::string EffectsObject(const ConversionStatistics& s) {
  std::string shown, hidden;
  for (size_t k = 0; k < kEffectKinds; ++k) {
    // Kinds that touch no note are left out, so a reader must take a missing key as zero.
    if (s.EffectNotes[k] == 0) continue;
    const auto kind = static_cast<EffectKind>(k);
    // Picks which of the two objects this kind goes into; the comma test below then looks at that
    // object alone, so each list starts without a comma.
    std::string& into = ReadableScoreShows(kind) ? shown : hidden;
    if (!into.empty()) into += ", ";
    into += JsonString(std::string(EffectKindKey(kind)));
    into += ": ";
    into += std::to_string(s.EffectNotes[k]);
  }
  // The result brings its own leading comma, so the caller can append it directly and an empty
  // result leaves no stray one. If one side alone has entries, the other is still written as {}.
  if (shown.empty() && hidden.empty()) return {};
  return ", \"effects\": {\"shown\": {" + shown + "}, \"notShown\": {" +
         hidden + "}}";
}

// `numerator` serves the note density alone; the other values come from the counters themselves.
std::string StatisticsObject(const ConversionStatistics& s, int32_t numerator) {
  const auto field = [](const char* name, int64_t value) {
    return std::string("\"") + name + "\": " + std::to_string(value);
  };
  // Starts from a std::string so that each + joins strings. The two chord name counters appear
  // together or not at all: with 0 named and 3 spans both are written, with 0 and 0 neither.
  return std::string(1, '{') + field("voices", s.Voices) + ", " +
         field("bars", s.Bars) + ", " + field("notes", NoteCount(s)) + ", " +
         field("rests", s.Rests) + ", " + field("chords", ChordCount(s)) +
         ", " + field("noteTies", s.NoteTies) + ", " +
         field("chordTies", s.ChordTies) + ", " +
         field("soundingEvents", s.SoundingEvents) + ", " +
         field("chordEvents", s.ChordEvents) + ", " +
         field("noteDensityPercent", NoteDensity(s, numerator)) +
         (s.ChordsNamed + s.NoChordSpans > 0
              ? ", " + field("chordsNamed", s.ChordsNamed) + ", " +
                    field("noChordSpans", s.NoChordSpans)
              : "") +
         EffectsObject(s) + "}";
}

// Both paths are written even when "ok" is false, so a reader must look at "ok" before opening the
// files.
std::string RenderObject(const EngraveOutcome& render, const std::string& pdf,
                         const std::string& midi) {
  return std::string("{\"ok\": ") + (render.Succeeded ? "true" : "false") +
         ", \"pdf\": " + JsonString(pdf) + ", \"midi\": " + JsonString(midi) +
         ", \"errors\": " + StringList(render.Errors) + "}";
}

std::string VerifyObject(const VerifyResult& verify) {
  std::string shifts = "[";
  for (size_t i = 0; i < verify.Shifts.size(); ++i) {
    const RangeShift& shift = verify.Shifts[i];
    // The octave is tested for presence, not for its value: a shift of 0 is written as 0, and null
    // stands for a range that has no octave recorded. The voice name is derived from the track
    // number, as in track 1 giving "StimmeA".
    shifts +=
        std::string(i > 0 ? ", " : "") +
        "{\"track\": " + std::to_string(shift.Track) +
        ", \"voice\": " + JsonString(TrackVoiceName(shift.Track)) +
        ", \"lowKey\": " + std::to_string(shift.LowKey) +
        ", \"highKey\": " + std::to_string(shift.HighKey) + ", \"octave\": " +
        (shift.OctaveShift ? std::to_string(*shift.OctaveShift) : "null") + "}";
  }
  shifts += "]";
  return std::string("{\"ok\": ") + (verify.Passed ? "true" : "false") +
         ", \"voicesCompared\": " + std::to_string(verify.VoicesCompared) +
         ", \"octaveShifts\": " + shifts +
         ", \"notes\": " + StringList(verify.Notes) +
         ", \"problems\": " + StringList(verify.Problems) + "}";
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string list = "[";
  for (size_t i = 0; i < numbers.size(); ++i)
    list += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
  return list + "]";
}

// The notes left out since the song never sounds them, and the instruments
// whose notes stay though they cannot sound.
std::string UnheardObject(const UnheardNotes& unheard) {
  std::string instruments = "[";
  for (size_t i = 0; i < unheard.SilentInstruments.size(); ++i) {
    const SilentInstrument& instrument = unheard.SilentInstruments[i];
    // The instrument number is kept as text and quoted: "05" keeps its leading zero, which a JSON
    // number may not have.
    instruments += std::string(i > 0 ? ", " : "") +
                   "{\"instrument\": " + JsonString(instrument.Number) +
                   ", \"name\": " + JsonString(instrument.Name) +
                   ", \"notes\": " + std::to_string(instrument.Notes) + "}";
  }
  return "{\"offColumnNotesLeftOut\": " +
         std::to_string(unheard.OffColumnNotes) +
         ", \"silentInstruments\": " + instruments + "]}";
}

// A score written beside the song's: a part, or the lead sheet.
std::string PartObject(const PartReport& part) {
  std::string object = "{\"name\": ";
  object += JsonString(part.Name);
  object += ", \"score\": ";
  object += JsonString(part.Score);
  object += ", \"tracks\": ";
  object += NumberList(part.Tracks);
  // A missing "render" or "verify" key means that the part holds no such result, which differs
  // from one whose "ok" is false.
  if (part.Render) {
    object += ", \"render\": ";
    object += RenderObject(*part.Render, part.Pdf, part.Midi);
  }
  if (part.Verify) {
    object += ", \"verify\": ";
    object += VerifyObject(*part.Verify);
  }
  return object + "}";
}

// The first five keys are always written. Each later section starts with its own comma and line
// break, so any of them can be missing without breaking the document.
void WriteSong(std::ostream& out, const SongReport& report) {
  // The outcome name is put between plain quotes without JsonString, so StatusName must return
  // words that need no escaping. The score path is given for two statuses alone; for the others it
  // is null even if report.Score is filled.
  out << "    {\n      \"song\": " << JsonString(report.Song) << ",\n"
      << "      \"outcome\": \"" << StatusName(report.Status) << "\",\n"
      << "      \"score\": "
      << (report.Status == SongStatus::Converted ||
                  report.Status == SongStatus::CheckFailed
              ? JsonString(report.Score)
              : "null")
      << ",\n      \"message\": " << JsonString(report.Message) << ",\n"
      << "      \"statistics\": "
      << (report.Statistics
              ? StatisticsObject(*report.Statistics, report.Numerator)
              : "null");
  // "unheard" is tied to the staves: without staves its counts are not written either.
  if (!report.Staves.empty()) {
    out << ",\n      \"staves\": [";
    for (size_t i = 0; i < report.Staves.size(); ++i)
      out << (i > 0 ? ", " : "") << "{\"track\": " << report.Staves[i].Track
          << ", \"name\": " << JsonString(report.Staves[i].Name)
          << ", \"tracks\": " << NumberList(report.Staves[i].Tracks) << "}";
    out << "]";
    out << ",\n      \"unheard\": " << UnheardObject(report.Unheard);
  }
  if (!report.Notes.empty()) {
    out << ",\n      \"notes\": [";
    for (size_t i = 0; i < report.Notes.size(); ++i)
      out << (i > 0 ? ", " : "") << JsonString(report.Notes[i]);
    out << "]";
  }
  if (report.Render)
    out << ",\n      \"render\": "
        << RenderObject(*report.Render, report.Pdf, report.Midi);
  if (report.Verify)
    out << ",\n      \"verify\": " << VerifyObject(*report.Verify);
  if (!report.Parts.empty()) {
    out << ",\n      \"parts\": [";
    // Each part starts on a line of its own, so the separator is a bare comma and the line break
    // comes with the item.
    for (size_t i = 0; i < report.Parts.size(); ++i)
      out << (i > 0 ? "," : "") << "\n        " << PartObject(report.Parts[i]);
    out << "\n      ]";
  }
  if (report.LeadSheet)
    out << ",\n      \"lead_sheet\": " << PartObject(*report.LeadSheet);
  // Ends without a line break, because the caller decides whether a comma comes first.
  out << "\n    }";
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string quoted = "\"";
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    const size_t length = Utf8SequenceLength(text, at);
    // A length of 0 marks a byte that starts no valid sequence. Skipping just that byte lets
    // reading resume at the next one, so the three bytes ED A0 80 give three replacements.
    if (length == 0) {
      quoted += "\\ufffd";
      ++at;
      continue;
    }
    // Valid sequences of several bytes are copied whole, as JSON text may hold them unescaped.
    if (length > 1) {
      quoted.append(text.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\b':
        quoted += "\\b";
        break;
      case '\f':
        quoted += "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x",
                        static_cast<unsigned>(c));
          quoted += escaped;
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

void WriteJsonReport(std::ostream& out,
                     const std::vector<SongReport>& reports) {
  out << "{\n  \"songs\": [\n";
  for (size_t i = 0; i < reports.size(); ++i) {
    WriteSong(out, reports[i]);
    // Every song but the last gets a comma; with no reports the array simply closes. The summary
    // and exit status that follow are computed from the same whole list.
    out << (i + 1 < reports.size() ? ",\n" : "\n");
  }
  out << "  ],\n  \"summary\": " << JsonString(SummaryLine(reports)) << ",\n"
      << "  \"exitStatus\": " << ExitStatus(reports) << "\n}\n";
}

}  // namespace morvel::cli
