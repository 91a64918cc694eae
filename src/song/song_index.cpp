#include "song/song_index.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "core/run.h"
#include "core/text.h"
#include "song/song_archive.h"

namespace morvel {
namespace {

// Number between a fixed-length head and tail of a trimmed line.
int32_t CutNumber(std::string_view trimmed, size_t head, size_t tail,
                  int64_t lineNumber) {
  const std::string_view cut = trimmed.size() > head + tail
                                   ? trimmed.substr(head, trimmed.size() - head - tail)
                                   : std::string_view();
  return ParseInteger(cut, "song document line " + std::to_string(lineNumber));
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  bytes = std::move(buffer).str();
  return true;
}

}  // namespace

int32_t RowLineIndex(std::string_view trimmedLine, int64_t lineNumber) {
  return CutNumber(trimmedLine, 13, 2, lineNumber);
}

void IndexSongLines(const SongLines& lines, SongIndex& index) {
  index = SongIndex{};
  int64_t poolLine = 0;
  int64_t sequenceLine = 0;
  for (int64_t i = 0; i < lines.Count(); ++i) {
    const std::string_view line = lines.At(i);
    if (ContainsIgnoreCase(line, "<patternpool>")) poolLine = i;
    if (ContainsIgnoreCase(line, "<patternsequence>")) sequenceLine = i;
    if (poolLine > 0 && ContainsIgnoreCase(line, "<numberoflines>"))
      index.PatternLineCounts.push_back(CutNumber(Trim(line), 15, 16, i));
    if (ContainsIgnoreCase(line, "<pattern>")) {
      if (poolLine > 0 && sequenceLine == 0)
        index.PatternStartLines.push_back(static_cast<int32_t>(i));
      if (sequenceLine > 0)
        index.SequencePatterns.push_back(CutNumber(Trim(line), 9, 10, i));
    }
  }
}

void BuildSongIndex(ConversionState& state, const std::string& documentPath,
                    RunObserver& observer) {
  state.Index = SongIndex{};
  state.Lines.reset();
  const std::filesystem::path path(documentPath);
  const auto found =
      FindFileIgnoringCase(path.parent_path(), path.filename().string());
  if (!found) return;
  std::string bytes;
  if (!ReadWholeFile(found->string(), bytes)) {
    observer.ShowMessage(kSongUnreadableMessage);
    state.Lines.emplace();
    return;
  }
  state.Lines.emplace(std::move(bytes));
  IndexSongLines(*state.Lines, state.Index);
}

PlayedPattern PatternOfEntry(const SongIndex& index, size_t entry) {
  const int32_t pattern = index.SequencePatterns.at(entry);
  const auto fits = [pattern](const std::vector<int32_t>& list) {
    return pattern >= 0 && static_cast<size_t>(pattern) < list.size();
  };
  if (!fits(index.PatternStartLines) || !fits(index.PatternLineCounts))
    throw std::out_of_range(
        "sequence entry " + std::to_string(entry) + " plays pattern " +
        std::to_string(pattern) + ", but the pattern pool holds " +
        std::to_string(index.PatternStartLines.size()) +
        " patterns with " + std::to_string(index.PatternLineCounts.size()) +
        " lengths");
  const auto slot = static_cast<size_t>(pattern);
  return {pattern, index.PatternStartLines[slot],
          index.PatternLineCounts[slot]};
}

}  // namespace morvel
