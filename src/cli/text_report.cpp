/*
 * Turns one song's report into terminal text on two streams: findings about a written score go to
 * `report`, failures to `errors`. WriteSongText settles first whether there is a score at all,
 * then writes its heading line, staves and notes, and hands the optional render and verify results
 * to helpers that parts and the lead sheet share. Those helpers take an indent, so that a part's
 * checks stand under the part's own line. Song names, paths, messages and tool output pass through
 * ShownText on their way out, and nothing is kept between calls.
 */
#include "cli/text_report.h"

#include "core/statistics.h"
#include "core/text.h"

namespace morvel::cli {
namespace {

// `numerator` serves the note density alone; the other figures come straight from the statistics.
std::string Counters(const ConversionStatistics& s, int32_t numerator) {
  const auto n = [](int64_t value) { return std::to_string(value); };
  // The chord-name figures appear when at least one of the two counts is above zero, so a score
  // with neither ends at the density's percent sign.
  return n(s.Voices) + (s.Voices == 1 ? " voice, " : " voices, ") + n(s.Bars) +
         " bars, " + n(NoteCount(s)) + " notes, " + n(s.Rests) + " rests, " +
         n(ChordCount(s)) + " chords, note density " +
         n(NoteDensity(s, numerator)) + "%" +
         (s.ChordsNamed + s.NoChordSpans > 0
              ? ", " + n(s.ChordsNamed) + " chords named, " +
                    n(s.NoChordSpans) + " spans N.C."
              : "");
}

// What a readable score could not write as the song plays it.
void WriteReadableNotes(const ConversionStatistics& s, std::ostream& report) {
  // An empty summary means there were no effects to tell of, and the line is left out.
  if (const std::string effects = EffectsSummary(s); !effects.empty())
    report << "  effects: " << effects << '\n';
  // LargestRounding counts 256ths of a line. Adding 255 before the division rounds the percentage
  // up, so that a small shift never reads as 0%: 3 gives 555 / 256 = 2, and 128 gives exactly 50.
  if (s.NotesRounded > 0)
    report << "  note: " << s.NotesRounded
           << (s.NotesRounded == 1 ? " note" : " notes")
           << " of the delay column written on the nearest "
           << DelayStepName(s.DelaySteps) << ", up to "
           << (s.LargestRounding * 100 + 255) / 256 << "% of a line from where "
           << (s.NotesRounded == 1 ? "it sounds\n" : "they sound\n");
  if (s.NotesCut > 0)
    report << "  note: " << s.NotesCut << (s.NotesCut == 1 ? " note" : " notes")
           << " cut short where a staff had no voice left for the notes "
              "begun while it sounded\n";
}

// "tracks 1, 3, 4": the tracks a staff or part plays.
std::string TrackList(const std::vector<int>& tracks) {
  // An empty list would yield a bare "tracks ", so both callers test the size before they come
  // here.
  std::string text = tracks.size() == 1 ? "track " : "tracks ";
  for (size_t i = 0; i < tracks.size(); ++i)
    text += (i > 0 ? ", " : "") + std::to_string(tracks[i]);
  return text;
}

// A staff that plays one track names it already; a kit lists them all.
std::string KitTracksText(const std::vector<int>& tracks) {
  return tracks.size() > 1 ? " (" + TrackList(tracks) + ")" : std::string();
}

// For the brackets after a part's name: {3} gives ": track 3", {1, 3} gives ": tracks 1, 3", and
// no tracks give nothing, not even the colon.
std::string TracksText(const std::vector<int>& tracks) {
  return tracks.empty() ? std::string() : ": " + TrackList(tracks);
}

// Names, messages and other programs' output reach the terminal with their
// control characters escaped: a song must not forge a line or clear the
// screen.
void WriteIndented(std::ostream& out, const std::vector<std::string>& lines,
                   const std::string& indent = "  ") {
  for (const std::string& line : lines)
    out << indent << ShownText(line) << '\n';
}

// `what` names the score checked in the error text: "" for the song's
// score, " in PART" for a part, whose lines stand further in (`indent`).
void WriteVerifyText(const SongReport& song, const VerifyResult& verify,
                     const std::string& what, const std::string& indent,
                     std::ostream& report, std::ostream& errors) {
  // The shifts and notes come before the verdict, so they are told whether the check passed or
  // not.
  for (const RangeShift& shift : verify.Shifts) {
    report << indent << VoiceLabel(shift.Track)
           << " leaves MIDI's keys 0..127 (keys " << shift.LowKey << ".."
           << shift.HighKey << " at its octave); ";
    // Three cases: a shift the --octave option accepts is printed as a ready argument, such as
    // "--octave 3=-1"; one outside it, such as -4, is only named; an empty optional means no shift
    // fits. A shift of 0 is a value too and takes the first branch, so test the optional itself
    // and not the number.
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
  WriteIndented(report, verify.Notes, indent);
  if (verify.Passed) {
    // A check can pass with nothing compared, as when every voice is empty. No "verified" line is
    // written then; the notes above give the reason.
    if (verify.VoicesCompared > 0)
      report << indent << "verified: " << verify.VoicesCompared
             << (verify.VoicesCompared == 1 ? " voice matches"
                                            : " voices match")
             << " " << verify.Player << "'s MIDI\n";
    return;
  }
  // The song is named again here because `errors` is a separate stream and may be read without the
  // report's heading line. The problems below keep the default indent, whatever `indent` says.
  errors << "morvel-convert: " << ShownText(song.Song)
         << ": verify found differences" << what << ":\n";
  WriteIndented(errors, verify.Problems);
}

// `score`, `pdf` and `midi` are passed apart from `song` because a part has paths of its own;
// `song` only supplies the name for the error line.
void WriteRenderText(const SongReport& song, const EngraveOutcome& render,
                     const std::string& score, const std::string& pdf,
                     const std::string& midi, const std::string& indent,
                     std::ostream& report, std::ostream& errors) {
  // Success and failure go to different streams: the two output paths to `report`, LilyPond's own
  // error lines to `errors`.
  if (render.Succeeded) {
    report << indent << "engraved: " << ShownText(pdf) << ", "
           << ShownText(midi) << '\n';
    return;
  }
  errors << "morvel-convert: " << ShownText(song.Song)
         << ": LilyPond failed on " << ShownText(score) << ":\n";
  WriteIndented(errors, render.Errors);
}

// A score written beside the song's (a part, the lead sheet): "  part:
// PATH (NAME: track 3)", and its checks further in.
void WritePartText(const SongReport& song, const PartReport& part,
                   std::string_view kind, std::string_view nameHead,
                   std::ostream& report, std::ostream& errors) {
  report << "  " << kind << ": " << ShownText(part.Score) << " (" << nameHead
         << ShownText(part.Name) << TracksText(part.Tracks) << ")\n";
  // The checks stand four spaces in, two deeper than the part's line. An empty optional means
  // there is no result to tell, and nothing is written for it.
  if (part.Render)
    WriteRenderText(song, *part.Render, part.Score, part.Pdf, part.Midi, "    ",
                    report, errors);
  // WriteVerifyText writes its `what` argument as it stands, so the path must be escaped before it
  // is passed.
  if (part.Verify)
    WriteVerifyText(song, *part.Verify, " in " + ShownText(part.Score), "    ",
                    report, errors);
}

// A message of one or more lines, each shown safely; the later lines stand
// indented under the first, so that none passes for a report line of its
// own.
std::string MessageText(std::string_view message) {
  std::string shown;
  for (size_t start = 0;;) {
    const size_t end = message.find('\n', start);
    // On the last line `end` is npos and the length is far too large, which substr cuts to what
    // remains. "a\nb" becomes "a", a line break, two spaces and "b". The split comes before
    // ShownText so that the message's own line breaks are not escaped with the other control
    // characters.
    shown += ShownText(message.substr(start, end - start));
    if (end == std::string_view::npos) return shown;
    shown += "\n  ";
    start = end + 1;
  }
}

}  // namespace

void WriteSongText(const SongReport& song, std::ostream& report,
                   std::ostream& errors) {
  // Without a score there is no heading, stave or check to write, so the first two statuses return
  // early. CheckFailed goes on with Converted: its score was written, and the render or verify
  // text below says what failed.
  switch (song.Status) {
    case SongStatus::NoScore:
      errors << "morvel-convert: " << ShownText(song.Song)
             << ": no score: " << MessageText(song.Message) << '\n';
      // With no score to report on, the notes follow the reason to `errors` instead of going to
      // `report`.
      for (const std::string& note : song.Notes)
        errors << "  note: " << ShownText(note) << '\n';
      return;
    case SongStatus::Error:
      errors << "morvel-convert: " << ShownText(song.Song)
             << ": error: " << MessageText(song.Message) << '\n';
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
  // Two staves, the second a kit, read "  staves: 1 Lead, 3 Drums (tracks 3, 4)".
  if (!song.Staves.empty()) {
    report << "  staves:";
    for (size_t i = 0; i < song.Staves.size(); ++i)
      report << (i > 0 ? "," : "") << ' ' << song.Staves[i].Track << ' '
             << ShownText(song.Staves[i].Name)
             << KitTracksText(song.Staves[i].Tracks);
    report << '\n';
  }
  for (const std::string& note : song.Notes)
    report << "  note: " << ShownText(note) << '\n';
  // These lines each depend on their own counter or summary, so a score without such losses adds
  // nothing here.
  if (song.Statistics) WriteReadableNotes(*song.Statistics, report);
  if (song.Render)
    WriteRenderText(song, *song.Render, song.Score, song.Pdf, song.Midi, "  ",
                    report, errors);
  if (song.Verify)
    WriteVerifyText(song, *song.Verify, "", "  ", report, errors);
  // Parts come after the song's own checks, in the order of the vector, with the lead sheet last.
  for (const PartReport& part : song.Parts)
    WritePartText(song, part, "part", "", report, errors);
  if (song.LeadSheet)
    WritePartText(song, *song.LeadSheet, "lead sheet", "melody: ", report,
                  errors);
  // Flushing both streams shows this song's text before the caller goes on to other work.
  report << std::flush;
  errors << std::flush;
}

}  // namespace morvel::cli
