// Fuzzes a song document through the index, the track usage analysis and the
// whole score writing, with settings taken from the input's first bytes.
// Exceptions that name a bad value are the designed answer to a bad song;
// crashes, hangs, leaks, undefined behaviour and broken invariants are not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>

#include "core/run.h"
#include "fuzz/bounded_sink.h"
#include "fuzz/fuzz_settings.h"
#include "fuzz/literal_track_usage.h"
#include "notation/score_file.h"
#include "notation/track_walker.h"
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
bool AnalyseAndCompare(morvel::ConversionState& state, size_t documentSize) {
  if (documentSize > kCompareLimit) return morvel::AnalyseTrackUsage(state);
  std::string literalError;
  int32_t literal = -1;
  try {
    literal = morvel::fuzz::LiteralUsedTrackCount(*state.Lines, state.Index);
  } catch (const std::exception& error) {
    literalError = error.what();
  }
  try {
    const bool hasVoices = morvel::AnalyseTrackUsage(state);
    if (!literalError.empty())
      Finding("the fast scan passed where the literal one failed",
              literalError);
    if (state.UsedTrackCount != literal)
      Finding("used tracks differ", std::to_string(state.UsedTrackCount) +
                                        " instead of " +
                                        std::to_string(literal));
    return hasVoices;
  } catch (const std::exception& error) {
    if (literalError != error.what())
      Finding("the fast scan failed differently",
              std::string(error.what()) + " instead of " +
                  (literalError.empty() ? "no error" : literalError));
    throw;
  }
}

void Convert(morvel::ConversionState& state, std::string document) {
  const size_t documentSize = document.size();
  state.Lines.emplace(std::move(document));
  morvel::IndexSongLines(*state.Lines, state.Index);
  if (!AnalyseAndCompare(state, documentSize)) return;
  morvel::fuzz::BoundedSink sink(kScoreLimit);
  std::ostream out(&sink);
  morvel::ScoreFile file(out, "memory");
  morvel::WriteScore(state, file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < morvel::fuzz::kSettingsBytes) return 0;
  morvel::ConversionState state;
  morvel::fuzz::TakeSettings(data, state);
  // The run refuses these settings before it reads anything.
  if (!morvel::LinesPerBarProblem(state.Settings).empty()) return -1;
  state.Settings.KeySignatureText = morvel::BuildKeySignatureText(
      state.Settings.KeyName, state.Settings.MajorMode);
  morvel::ResetStatistics(state.Statistics);
  state.FixedDate = morvel::ScoreDate{2024, "01/02/24"};
  const char* text = reinterpret_cast<const char*>(data);
  try {
    Convert(state, std::string(text + morvel::fuzz::kSettingsBytes,
                               size - morvel::fuzz::kSettingsBytes));
  } catch (const std::invalid_argument& error) {  // a bad number
    if (*error.what() == '\0') Finding("empty error text", "");
  } catch (const std::out_of_range& error) {  // a line or pattern not there
    if (*error.what() == '\0') Finding("empty error text", "");
  } catch (const std::logic_error& error) {  // an invariant of the writers
    Finding("broken invariant", error.what());
  } catch (const std::runtime_error& error) {  // the bounded score is full
    if (*error.what() == '\0') Finding("empty error text", "");
  }
  return 0;
}
