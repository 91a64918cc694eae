#include "cli/batch.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "cli/json_report.h"
#include "cli/score_target.h"
#include "cli/song_pool.h"
#include "cli/terminal_observer.h"
#include "cli/text_report.h"
#include "core/engraving.h"
#include "core/lilypond_runner.h"
#include "core/temporary_files.h"
#include "core/text.h"
#include "run/chosen_arrangement.h"
#include "run/direct_conversion.h"
#include "run/directory_lock.h"
#include "run/score_parts.h"
#include "run/verify_song.h"

namespace morvel::cli {
namespace {

namespace fs = std::filesystem;

// "song 3 of 10: c.xrns" names the first song not yet done; "(5 done)"
// counts all songs done once later songs finished before it.
void ShowProgress(const BatchStreams& streams, size_t index, size_t finished,
                  size_t count, const std::string& song) {
  if (!streams.Progress) return;
  streams.Errors << "\r\033[Ksong " << index + 1 << " of " << count << ": "
                 << ShownText(fs::path(song).filename().string());
  if (finished > index) streams.Errors << " (" << finished << " done)";
  streams.Errors << std::flush;
}

void ClearProgress(const BatchStreams& streams) {
  if (streams.Progress) streams.Errors << "\r\033[K" << std::flush;
}

// Hands the file on in pieces, so that no score is ever held whole.
void CopyFileTo(const std::string& path, std::ostream& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read back " + path);
  std::vector<char> buffer(size_t{1} << 16);
  while (in && out) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.write(buffer.data(), in.gcount());
  }
  if (in.bad()) throw std::runtime_error("cannot read back " + path);
}

// Copies the score at `path` into a stream that is no file of ours.
void SendScore(const std::string& path, std::ostream& out,
               const std::string& name) {
  errno = 0;
  if (out) CopyFileTo(path, out);
  out << std::flush;
  if (!out)
    throw std::runtime_error(
        "cannot write the score to " + name +
        (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

// The folders the run writes into, each once, in one order for every run,
// so that two runs that share some take them in turn.
std::vector<std::string> FoldersWrittenInto(const CliOptions& options) {
  std::set<std::string> folders;
  for (const std::string& song : options.Songs)
    for (const std::string& file : FilesWrittenFor(options, song)) {
      std::error_code error;
      const fs::path folder = fs::path(file).parent_path();
      const fs::path key = fs::canonical(folder.empty() ? "." : folder, error);
      // A folder that is not there takes no file; the song reports that.
      if (!error && fs::is_directory(key, error)) folders.insert(key.string());
      break;  // a score's engravings share its folder
    }
  return {folders.begin(), folders.end()};
}

// Engraves (--render) and verifies (--verify) the score at `score`: the
// song's own, or that of `other`'s plan (a part, the lead sheet). Returns
// false when either fails.
bool RenderAndVerify(const CliOptions& options,
                     const SongConversion& conversion, const std::string& song,
                     const std::string& program, const std::string& score,
                     const ReadablePlan* other,
                     std::optional<EngraveOutcome>& render, std::string& pdf,
                     std::string& midi, std::optional<VerifyResult>& verify) {
  bool passed = true;
  std::optional<std::string> renderedMidi;
  if (options.Render) {
    const std::string base = fs::path(score).replace_extension().string();
    // Beside a score the user named, links are written through as the
    // score's own is.
    render = Engrave(program, score, false, options.Timeout,
                     LinkPolicy::WriteThrough);
    pdf = base + ".pdf";
    midi = base + ".midi";
    if (render->Succeeded)
      renderedMidi = midi;
    else
      passed = false;
  }
  if (options.Verify) {
    verify = VerifySong(song, options.Settings, options.Tracks, conversion,
                        program, renderedMidi, options.Timeout, other);
    passed = passed && verify->Passed;
  }
  return passed;
}

// Checks the score, then each player's part written beside it.
void CheckScore(SongReport& report, const CliOptions& options,
                const SongConversion& conversion, const std::string& song,
                const std::string& program) {
  bool passed =
      RenderAndVerify(options, conversion, song, program, report.Score, nullptr,
                      report.Render, report.Pdf, report.Midi, report.Verify);
  for (size_t i = 0; i < conversion.Parts.size(); ++i) {
    PartReport part;
    part.Name = conversion.Parts[i].Name;
    part.Score = conversion.Parts[i].Path;
    if (i < conversion.Readable.Voices.size())
      part.Tracks = StaffTracks(conversion.Readable.Voices[i]);
    const ReadablePlan plan = PartPlan(conversion.Readable, i);
    passed =
        RenderAndVerify(options, conversion, song, program, part.Score, &plan,
                        part.Render, part.Pdf, part.Midi, part.Verify) &&
        passed;
    report.Parts.push_back(std::move(part));
  }
  if (const auto& sheet = conversion.LeadSheet) {
    PartReport& lead = report.LeadSheet.emplace();
    const ReadableVoice& melody = sheet->Plan.Voices.front();
    lead.Name = CleanText(melody.Name);
    lead.Score = sheet->Path;
    lead.Tracks = StaffTracks(melody);
    passed = RenderAndVerify(options, conversion, song, program, lead.Score,
                             &sheet->Plan, lead.Render, lead.Pdf, lead.Midi,
                             lead.Verify) &&
             passed;
  }
  if (!passed) report.Status = SongStatus::CheckFailed;
}

// The program --render or --verify runs, as the format's row says, found
// on PATH before any song is read; "" when neither is asked. Says what is
// missing to `errors` and returns nothing when it is not found.
std::optional<std::string> FindPlayer(const CliOptions& options,
                                      const FormatRow& format,
                                      std::ostream& errors) {
  if (!options.Render && !options.Verify) return std::string();
  // A file that is MIDI already is read as it is.
  if (options.Verify && format.Player == ScorePlayer::Itself)
    return std::string();
  // Options refuse --render for a format LilyPond does not engrave.
  const PlayerRow& player =
      PlayerOf(options.Verify ? format.Player : ScorePlayer::LilyPond);
  if (auto found = FindProgramOnPath(std::string(player.Program))) return found;
  const std::string asked =
      !format.Engraved ? "--verify of a " + std::string(format.Title) + " score"
      : options.Render ? "--render"
                       : "--verify";
  errors << "morvel-convert: " << asked << " needs " << player.Title
         << ", but no `" << player.Program
         << "` program is on PATH.\nInstall it (Debian: apt-get install "
         << player.Package << ") or leave out "
         << (format.Engraved ? "--render and --verify" : "--verify") << ".\n";
  return std::nullopt;
}

}  // namespace

SongReport ProcessSong(const CliOptions& options, const std::string& song,
                       const std::string& program, std::ostream& scoreOut) {
  SongReport report;
  report.Song = song;
  report.Score = ScoreTargetFor(options, song);
  report.Numerator = options.Settings.TimeSignatureNumerator;
  if (options.WriteArrangement) {
    try {
      const FirstArrangement written =
          WriteFirstArrangement(song, options.Settings, options.Tracks,
                                options.Readable, *options.WriteArrangement);
      report.Message = written.Message;
      report.Notes = written.Notes;
      report.Status =
          written.Written ? SongStatus::Converted : SongStatus::NoScore;
      if (written.Written) report.Score = written.Path;
    } catch (const std::exception& error) {
      report.Status = SongStatus::Error;
      report.Message = error.what();
    }
    return report;
  }
  try {
    const TargetKind kind = KindOfTarget(report.Score);
    const bool toOut = kind != TargetKind::File;
    // A score for standard output, a FIFO or a device is written to a file
    // of its own first: memory stays bounded, and a run that fails sends
    // none of it.
    std::optional<ScratchDirectory> staging;
    if (toOut) staging.emplace("morvel-out-");
    const std::string scorePath =
        toOut ? (staging->Path() / "score").string() : report.Score;
    const SongConversion conversion = ConvertSong(
        song, options.Settings, options.Tracks, scorePath, options.Verify,
        options.Readable, options.Format, options.Parts);
    report.Message = conversion.Message;
    // A song without a score may still say why: the tracks it left out.
    report.Notes = conversion.Notes;
    if (!conversion.HasScore) {
      report.Status = SongStatus::NoScore;
      return report;
    }
    report.Statistics = conversion.Statistics;
    report.Numerator = conversion.Settings.TimeSignatureNumerator;
    report.Unheard = conversion.Unheard;
    for (const ReadableVoice& voice : conversion.Readable.Voices)
      report.Staves.push_back({voice.Track, voice.Name, StaffTracks(voice)});
    if (kind == TargetKind::StandardOutput)
      SendScore(scorePath, scoreOut, "standard output");
    if (kind == TargetKind::Stream) {
      std::ofstream stream(report.Score, std::ios::binary);
      SendScore(scorePath, stream, report.Score);
    }
    report.Status = SongStatus::Converted;
    CheckScore(report, options, conversion, song, program);
  } catch (const std::exception& error) {
    report.Status = SongStatus::Error;
    report.Message = error.what();
  }
  return report;
}

int RunBatch(const CliOptions& options, const BatchStreams& streams) {
  const FormatRow& format = FormatOf(options.Format);
  const bool toStandardOut =
      !options.OutputFile.empty() &&
      KindOfTarget(options.OutputFile) == TargetKind::StandardOutput;
  // As gzip does: a ZIP archive on a terminal is noise, and may upset it.
  if (toStandardOut && !format.Binary.empty() && streams.OutIsTerminal) {
    streams.Errors << "morvel-convert: -o - would write " << format.Binary
                   << " (binary) to the terminal; redirect "
                      "standard output, or name the file with -o SONG"
                   << format.Ending << "\n";
    return 2;
  }
  const std::optional<std::string> player =
      FindPlayer(options, format, streams.Errors);
  if (!player) return 1;
  const std::string& program = *player;
  if (!options.OutputDirectory.empty()) {
    std::error_code error;
    fs::create_directories(options.OutputDirectory, error);
    if (error) {
      streams.Errors << "morvel-convert: cannot create "
                     << options.OutputDirectory << ": " << error.message()
                     << '\n';
      return 3;
    }
  }
  // Every folder the run writes into is its own until it ends, as in the
  // window's run: two runs into one folder take turns, and never mix their
  // scores and parts.
  TerminalObserver waiting(options.Settings, streams.Errors, streams.Errors);
  std::deque<DirectoryLock> locks;
  for (const std::string& folder : FoldersWrittenInto(options))
    locks.emplace_back(folder, waiting);
  // JSON says it all on standard output; a score there pushes the report
  // to standard error.
  std::ostream silent(nullptr);
  std::ostream& report = options.Json    ? silent
                         : toStandardOut ? streams.Errors
                                         : streams.Out;
  std::vector<SongReport> reports;
  const size_t count = options.Songs.size();
  // Only a run of one song writes its score to Out ("-o -"), so workers
  // share no stream: reports are written here, in song order.
  ProcessSongsInOrder(
      count, options.Jobs,
      [&](size_t i) {
        return ProcessSong(options, options.Songs[i], program, streams.Out);
      },
      [&](size_t, SongReport song) {
        ClearProgress(streams);
        WriteSongText(song, report, streams.Errors);
        reports.push_back(std::move(song));
      },
      [&](size_t first, size_t finished) {
        ShowProgress(streams, first, finished, count, options.Songs[first]);
      });
  if (options.Json) WriteJsonReport(streams.Out, reports);
  if (reports.size() > 1) report << SummaryLine(reports) << '\n';
  report << std::flush;
  return ExitStatus(reports);
}

}  // namespace morvel::cli
