// Fuzzes a song document through the conversion pipeline (index, track usage
// analysis, whole score writing), with settings taken from the input's first
// bytes. Exceptions that name a bad value are the designed answer to a bad
// song; crashes, hangs, leaks, undefined behaviour and broken invariants are
// not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/song_document_error.h"
#include "fuzz/bounded_sink.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/literal_track_usage.h"
#include "run/pipeline.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < morvel::fuzz::kSettingsBytes) return 0;
  morvel::ConversionSettings settings;
  morvel::TrackSettings tracks;
  morvel::fuzz::TakeSettings(data, settings, tracks);
  const morvel::OpenedRun opened = morvel::OpenRun(settings, tracks);
  // The run refuses these settings before it reads anything.
  if (!opened.Problem.empty()) return -1;
  const char* text = reinterpret_cast<const char*>(data);
  std::string document(text + morvel::fuzz::kSettingsBytes,
                       size - morvel::fuzz::kSettingsBytes);
  CompareUsage(document, tracks);
  morvel::fuzz::BoundedSink sink(kScoreLimit);
  std::ostream out(&sink);
  try {
    morvel::ConvertDocument(
        std::move(document), opened.Choices,
        morvel::ScoreDate{2024, "01/02/24"},
        {"memory", [&out]() -> std::ostream& { return out; }});
  } catch (const morvel::SongDocumentError& error) {  // the designed answer
    if (*error.what() == '\0') Finding("empty error text", "");
  } catch (const std::logic_error& error) {  // an invariant of the writers
    Finding("broken invariant", error.what());
  } catch (const std::runtime_error& error) {  // the bounded score is full
    if (*error.what() == '\0') Finding("empty error text", "");
  }
  return 0;
}
