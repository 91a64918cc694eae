// Benchmarks of the conversion's phases on generated songs of 10, 50, 200
// and 800 patterns of 16 tracks x 128 lines: the song document index
// (splitting and marking the lines included), the track usage analysis, the
// walk and spelling of one voice, and the whole pipeline from the document
// to the score in memory.
// `--sizes=10,50` picks other sizes; the usual --benchmark_* flags apply.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/song_generator.h"
#include "core/settings.h"
#include "notation/score_file.h"
#include "notation/score_writer.h"
#include "run/pipeline.h"
#include "song/song_index.h"
#include "song/track_usage.h"

namespace {

// Takes every byte and keeps none, so writing costs no memory.
class DiscardBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize count) override {
    return count;
  }
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

const morvel::ScoreDate kDate{2024, "01/01/24"};

morvel::SongReading IndexedModel(const std::string& document) {
  morvel::SongReading model;
  model.Lines = morvel::SongLines(document);
  morvel::IndexSongLines(model.Lines, model.Index);
  return model;
}

void SetBytes(benchmark::State& run, const std::string& document) {
  run.SetBytesProcessed(static_cast<int64_t>(run.iterations()) *
                        static_cast<int64_t>(document.size()));
}

void Index(benchmark::State& run, const std::string& document) {
  for (auto _ : run) {
    run.PauseTiming();
    std::string bytes = document;  // the lines take their buffer over
    run.ResumeTiming();
    const morvel::SongLines lines(std::move(bytes));
    morvel::SongIndex index;
    morvel::IndexSongLines(lines, index);
    benchmark::DoNotOptimize(index);
  }
  SetBytes(run, document);
}

void Usage(benchmark::State& run, const std::string& document) {
  const morvel::SongReading model = IndexedModel(document);
  const morvel::TrackSettings tracks;
  for (auto _ : run)
    benchmark::DoNotOptimize(
        morvel::AnalyseTrackUsage(model.Lines, model.Index, tracks));
  SetBytes(run, document);
}

void OneVoice(benchmark::State& run, const std::string& document) {
  const morvel::SongReading model = IndexedModel(document);
  morvel::ConversionState state;
  state.Settings =
      morvel::OpenRun(state.Settings, state.Tracks).Choices.Settings;
  DiscardBuffer discard;
  std::ostream out(&discard);
  morvel::ScoreFile file(out, "nowhere");
  for (auto _ : run) {
    state.CurrentVoice = 0;
    morvel::WriteVoice(state, model, {1, {}}, file);
  }
  SetBytes(run, document);
}

// The pipeline as the faces call it, from the document to the whole score.
void WholeScore(benchmark::State& run, const std::string& document) {
  const morvel::RunChoices choices = morvel::OpenRun({}, {}).Choices;
  size_t scoreBytes = 0;
  for (auto _ : run) {
    run.PauseTiming();
    std::string bytes = document;
    run.ResumeTiming();
    std::ostringstream out;
    morvel::ConvertDocument(
        std::move(bytes), choices, kDate,
        {"memory", [&out]() -> std::ostream& { return out; }});
    scoreBytes = out.view().size();
  }
  SetBytes(run, document);
  run.counters["score_bytes"] = static_cast<double>(scoreBytes);
}

// The generated document of the size being measured.
class DocumentSlot {
 public:
  const std::string& For(int patterns) {
    if (patterns != patterns_) {
      document_.clear();
      document_.shrink_to_fit();
      morvel::bench::SongShape shape;
      shape.Patterns = patterns;
      document_ = morvel::bench::GenerateSongDocument(shape);
      patterns_ = patterns;
    }
    return document_;
  }

 private:
  int patterns_ = 0;
  std::string document_;
};

std::vector<int> TakeSizes(int& argc, char** argv) {
  std::vector<int> sizes = {10, 50, 200, 800};
  constexpr const char* kFlag = "--sizes=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) != 0) continue;
    sizes.clear();
    std::stringstream list(argv[i] + std::strlen(kFlag));
    for (std::string item; std::getline(list, item, ',');)
      sizes.push_back(std::stoi(item));
    for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
    --argc;
    break;
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<int> sizes = TakeSizes(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Benchmarks run in the order they were added, so one document is made
  // per size and only one big document is held at a time.
  DocumentSlot slot;
  for (int patterns : sizes) {
    // Appended, not `"/" + std::to_string(...)`: g++ 12 warns wrongly there.
    std::string suffix = "/";
    suffix += std::to_string(patterns);
    suffix += "_patterns";
    const auto add = [&](const char* name,
                         void (*phase)(benchmark::State&, const std::string&)) {
      benchmark::RegisterBenchmark(
          (name + suffix).c_str(),
          [&slot, patterns, phase](benchmark::State& run) {
            phase(run, slot.For(patterns));
          })
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
    };
    add("Index", Index);
    add("TrackUsage", Usage);
    add("OneVoice", OneVoice);
    add("WholeScore", WholeScore);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
