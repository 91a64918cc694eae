// Fuzzes a song document through the conversion pipeline (index, track usage
// analysis, whole score writing), with settings and the kind of score (the
// default or readable form; LilyPond, MusicXML or its container; beat rhythm;
// drum staves; the players' parts; what the song turns off heard or not)
// taken from the input's first bytes. Exceptions that name a bad
// value are the designed answer to a bad song; crashes, hangs, leaks,
// undefined behaviour and broken invariants are not.
#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/song_document_error.h"
#include "fuzz/bounded_sink.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/literal_track_usage.h"
#include "run/musicxml_container.h"
#include "run/pipeline.h"
#include "run/score_parts.h"
#include "song/song_index.h"
#include "song/track_usage.h"

namespace {

// Far beyond any real song's score, small enough for the memory limit.
constexpr size_t kScoreLimit = size_t{16} << 20;

// The literal scan is slow on many blocks; small documents are enough to
// hold the fast one against it.
constexpr size_t kCompareLimit = 16 * 1024;

[[noreturn]] void Finding(const std::string& kind, const std::string& text) {
  std::fprintf(stderr, "finding: %s: %s\n", kind.c_str(), text.c_str());
  std::abort();
}

// The fast track usage analysis must find what the literal scan finds,
// and fail with the same text where the literal scan fails.
void CompareUsage(const std::string& document,
                  const morvel::TrackSettings& tracks) {
  if (document.size() > kCompareLimit) return;
  const morvel::SongLines lines(document);
  morvel::SongIndex index;
  try {
    morvel::IndexSongLines(lines, index);
  } catch (const morvel::SongDocumentError&) {
    return;  // the pipeline meets the same error before any usage scan
  }
  std::string literalError;
  int32_t literal = -1;
  try {
    literal = morvel::fuzz::LiteralUsedTrackCount(lines, index);
  } catch (const std::exception& error) {
    literalError = error.what();
  }
  try {
    const morvel::TrackUsage usage =
        morvel::AnalyseTrackUsage(lines, index, tracks);
    if (!literalError.empty())
      Finding("the fast scan passed where the literal one failed",
              literalError);
    if (usage.UsedTrackCount != literal)
      Finding("used tracks differ", std::to_string(usage.UsedTrackCount) +
                                        " instead of " +
                                        std::to_string(literal));
  } catch (const std::exception& error) {
    if (literalError != error.what())
      Finding("the fast scan failed differently",
              std::string(error.what()) + " instead of " +
                  (literalError.empty() ? "no error" : literalError));
  }
}

// A part's file name, as the command line writes it beside `scorePath`: in
// the score's folder, distinct from the score and every other part, taken
// for one of the score's parts, and short enough for its engraving's MIDI.
void CheckPartPath(const std::string& scorePath, const std::string& partPath,
                   std::set<std::string>& seen) {
  namespace fs = std::filesystem;
  const fs::path part(partPath);
  if (part.parent_path() != fs::path(scorePath).parent_path())
    Finding("a part leaves its score's folder", partPath);
  if (partPath == scorePath) Finding("a part is named as its score", partPath);
  if (!seen.insert(partPath).second)
    Finding("two parts are named alike", partPath);
  const std::string stem = part.stem().string();
  for (const char* ending : {".ly", ".pdf", ".midi"}) {
    const std::string name = stem + ending;
    if (name.size() > morvel::kLongestPartFileName)
      Finding("a part's file name is too long", name);
    if (!morvel::IsPartFileName(scorePath, name))
      Finding("a part's file is not taken for one", name);
  }
}

// Writes each part of a readable score into one sink of kScoreLimit bytes
// (a part repeats most of its score), beside the score as the command line
// does.
morvel::AlongsideWork PartsInMemory(const morvel::RunChoices& choices,
                                    const std::string& scorePath) {
  return [&choices, scorePath](const morvel::ScoreModel& model,
                               const morvel::ConversionSettings& settings,
                               const morvel::ReadableScore& plan) {
    morvel::fuzz::BoundedSink sink(kScoreLimit);
    std::ostream out(&sink);
    std::set<std::string> seen;
    for (size_t i = 0; i < plan.Voices.size(); ++i) {
      const std::string path =
          morvel::PartPath(scorePath, i, plan.Voices[i].Name);
      CheckPartPath(scorePath, path, seen);
      morvel::WritePartScore(model, choices, settings, plan, i, out, path);
    }
  };
}

// Converts into a sink of kScoreLimit bytes, writing `alongside` meanwhile.
// Gives the score (empty unless `keep`) when the conversion ended without
// an error.
std::optional<std::string> Convert(
    std::string document, const morvel::RunChoices& choices, bool keep,
    const morvel::AlongsideWork& alongside = {}) {
  std::string kept;
  morvel::fuzz::BoundedSink sink(kScoreLimit, keep ? &kept : nullptr);
  std::ostream out(&sink);
  try {
    morvel::ConvertDocument(
        std::move(document), choices, morvel::ScoreDate{2024, "01/02/24"},
        {"memory", [&out]() -> std::ostream& { return out; }}, {}, alongside);
    return kept;
  } catch (const morvel::SongDocumentError& error) {  // the designed answer
    if (*error.what() == '\0') Finding("empty error text", "");
  } catch (const std::logic_error& error) {  // an invariant of the writers
    Finding("broken invariant", error.what());
  } catch (const std::runtime_error& error) {  // the bounded score is full
    if (*error.what() == '\0') Finding("empty error text", "");
  }
  return std::nullopt;
}

// The score entry of the container `archive`.
std::string ContainerScore(const std::string& archive) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source == nullptr
                   ? nullptr
                   : zip_open_from_source(source, ZIP_RDONLY, &error);
  if (zip == nullptr) {
    if (source != nullptr) zip_source_free(source);
    Finding("the container does not open", zip_error_strerror(&error));
  }
  const std::string name(morvel::kMxlRootfile);
  zip_file_t* file = zip_fopen(zip, name.c_str(), 0);
  if (file == nullptr) Finding("the container holds no score", name);
  std::string score;
  char buffer[65536];
  zip_int64_t got = 0;
  while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
    score.append(buffer, static_cast<size_t>(got));
  if (got < 0) Finding("the container's score does not inflate", name);
  zip_fclose(file);
  zip_discard(zip);
  return score;
}

// `text` without the blanks that indent its lines: the container's score
// is written without indentation.
std::string Unindented(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  bool lineStart = true;
  for (const char c : text) {
    if (lineStart && c == ' ') continue;
    lines += c;
    lineStart = c == '\n';
  }
  return lines;
}

// A container is written only for a score whose text fits the limit: a
// few bytes of song can ask for gigabytes of text, which deflate to little.
// It must hold exactly that text, unindented.
void ConvertMxl(const std::string& document, morvel::RunChoices choices) {
  choices.Format = morvel::ScoreFormat::MusicXml;
  const std::optional<std::string> text = Convert(document, choices, true);
  if (!text) return;
  choices.Format = morvel::ScoreFormat::Mxl;
  std::ostringstream archive;
  try {
    morvel::ConvertDocument(
        document, choices, morvel::ScoreDate{2024, "01/02/24"},
        {"memory", [&archive]() -> std::ostream& { return archive; }});
  } catch (const std::exception& error) {
    Finding("the container failed where the text did not", error.what());
  }
  // A song without notes writes neither.
  if (text->empty() && archive.str().empty()) return;
  if (ContainerScore(archive.str()) != Unindented(*text))
    Finding("the container's score differs from the MusicXML text", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < morvel::fuzz::kHeadBytes) return 0;
  morvel::ConversionSettings settings;
  morvel::TrackSettings tracks;
  morvel::fuzz::TakeSettings(data, settings, tracks);
  morvel::ReadableRequest readable;
  morvel::fuzz::ScoreChoices score;
  morvel::fuzz::TakeScoreChoices(data + morvel::fuzz::kSettingsBytes, readable,
                                 score);
  // Every face names the score after the song file when the song has none.
  readable.FileTitle = "fuzz";
  morvel::OpenedRun opened = morvel::OpenRun(settings, tracks, readable);
  // The run refuses these settings before it reads anything.
  if (!opened.Problem.empty()) return -1;
  opened.Choices.Format = score.Format;
  const char* text = reinterpret_cast<const char*>(data);
  std::string document(text + morvel::fuzz::kHeadBytes,
                       size - morvel::fuzz::kHeadBytes);
  CompareUsage(document, tracks);
  if (score.Format == morvel::ScoreFormat::Mxl) {
    ConvertMxl(document, opened.Choices);
  } else if (score.Parts) {
    // The longest name a score has whose parts' names still fit: a
    // 250-byte stem of two-byte characters, cut only between them.
    std::string stem = "fuzz";
    if (score.LongScoreName)
      for (stem.clear(); stem.size() < 250;) stem += "\xC3\xA4";
    Convert(std::move(document), opened.Choices, false,
            PartsInMemory(opened.Choices, "songs/" + stem + ".ly"));
  } else {
    Convert(std::move(document), opened.Choices, false);
  }
  return 0;
}
