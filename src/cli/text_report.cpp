#include "cli/text_report.h"

#include "core/statistics.h"
#include "core/text.h"

namespace morvel::cli {
namespace {

std::string Counters(const ConversionStatistics& s, int32_t numerator) {
  const auto n = [](int64_t value) { return std::to_string(value); };
  return n(s.Voices) + (s.Voices == 1 ? " voice, " : " voices, ") + n(s.Bars) +
         " bars, " + n(NoteCount(s)) + " notes, " + n(s.Rests) + " rests, " +
         n(ChordCount(s)) + " chords, note density " +
         n(NoteDensity(s, numerator)) + "%";
}

// What a readable score could not write as the song plays it.
void WriteReadableNotes(const ConversionStatistics& s, std::ostream& report) {
  if (s.NotesRounded > 0)
    report << "  note: " << s.NotesRounded
           << (s.NotesRounded == 1 ? " note" : " notes")
           << " of the delay column written on the nearest line, up to "
           << (s.LargestRounding * 100 + 255) / 256 << "% of a line from where "
           << (s.NotesRounded == 1 ? "it sounds\n" : "they sound\n");
  if (s.NotesCut > 0)
    report << "  note: " << s.NotesCut << (s.NotesCut == 1 ? " note" : " notes")
           << " cut short where a staff had no voice left for the notes "
              "begun while it sounded\n";
}

// Names, messages and other programs' output reach the terminal with their
// control characters escaped: a song must not forge a line or clear the
// screen.
void WriteIndented(std::ostream& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) out << "  " << ShownText(line) << '\n';
}

void WriteVerifyText(const SongReport& song, std::ostream& report,
                     std::ostream& errors) {
  const VerifyResult& verify = *song.Verify;
  for (const RangeShift& shift : verify.Shifts) {
    report << "  " << VoiceLabel(shift.Track)
           << " leaves MIDI's keys 0..127 (keys " << shift.LowKey << ".."
           << shift.HighKey << " at its octave); ";
    if (shift.OctaveShift && *shift.OctaveShift >= -3 &&
        *shift.OctaveShift <= 3)
      report << "--octave " << shift.Track << "=" << *shift.OctaveShift
             << " brings it into range and was used to verify\n";
    else if (shift.OctaveShift)
      report << "octave " << *shift.OctaveShift
             << " (beyond --octave's -3..3) brings it into range and was used"
                " to verify\n";
    else
      report << "no octave holds it\n";
  }
  WriteIndented(report, verify.Notes);
  if (verify.Passed) {
    if (verify.VoicesCompared > 0)
      report << "  verified: " << verify.VoicesCompared
             << (verify.VoicesCompared == 1 ? " voice matches"
                                            : " voices match")
             << " " << verify.Player << "'s MIDI\n";
    return;
  }
  errors << "morvel-convert: " << ShownText(song.Song)
         << ": verify found differences:\n";
  WriteIndented(errors, verify.Problems);
}

}  // namespace

void WriteSongText(const SongReport& song, std::ostream& report,
                   std::ostream& errors) {
  switch (song.Status) {
    case SongStatus::NoScore:
      errors << "morvel-convert: " << ShownText(song.Song)
             << ": no score: " << ShownText(song.Message) << '\n';
      return;
    case SongStatus::Error:
      errors << "morvel-convert: " << ShownText(song.Song)
             << ": error: " << ShownText(song.Message) << '\n';
      return;
    case SongStatus::Converted:
    case SongStatus::CheckFailed:
      break;
  }
  report << ShownText(song.Song) << " -> "
         << (song.Score == "-" ? std::string("standard output")
                               : ShownText(song.Score));
  if (song.Statistics)
    report << ": " << Counters(*song.Statistics, song.Numerator);
  report << '\n';
  if (!song.Staves.empty()) {
    report << "  staves:";
    for (size_t i = 0; i < song.Staves.size(); ++i)
      report << (i > 0 ? "," : "") << ' ' << song.Staves[i].first << ' '
             << ShownText(song.Staves[i].second);
    report << '\n';
  }
  for (const std::string& note : song.Notes)
    report << "  note: " << ShownText(note) << '\n';
  if (song.Statistics) WriteReadableNotes(*song.Statistics, report);
  if (song.Render) {
    if (song.Render->Succeeded) {
      report << "  engraved: " << ShownText(song.Pdf) << ", "
             << ShownText(song.Midi) << '\n';
    } else {
      errors << "morvel-convert: " << ShownText(song.Song)
             << ": LilyPond failed on " << ShownText(song.Score) << ":\n";
      WriteIndented(errors, song.Render->Errors);
    }
  }
  if (song.Verify) WriteVerifyText(song, report, errors);
  report << std::flush;
  errors << std::flush;
}

}  // namespace morvel::cli
