/*
 * Splits a readable plan into one LilyPond file per voice. WriteParts walks the voices and for
 * each derives a path, renders a one-voice copy of the plan through WriteChosenScore and commits
 * the file. RemoveEarlierParts knows earlier output by file name alone, so its pattern has to
 * change together with PartPath.
 */
#include "run/score_parts.h"

#include <cctype>
#include <filesystem>
#include <stdexcept>

#include "core/atomic_file.h"

namespace morvel {
namespace {

// Longest a part's name grows a file name by.
constexpr size_t kLongestFileName = 32;

// Spelled-out ranges keep the test independent of the locale; the bytes of a UTF-8 "é" fail it.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// "Lead / Pad 2" → "Lead-Pad-2"; "part" when nothing is left.
std::string FileNameOf(const std::string& name) {
  std::string text;
  for (const char c : name) {
    if (IsAsciiLetterOrDigit(c))
      text += c;
    else if (!text.empty() && text.back() != '-')
      text += '-';
    // The cut comes before the trimming below, so a dash left at the end by it goes too.
    if (text.size() >= kLongestFileName) break;
  }
  while (!text.empty() && text.back() == '-') text.pop_back();
  return text.empty() ? "part" : text;
}

}  // namespace

ReadableScore PartPlan(const ReadableScore& plan, size_t index) {
  // The message counts from 1: index 2 of a two-voice plan reports part 3.
  if (index >= plan.Voices.size())
    throw std::out_of_range("the score has no part " +
                            std::to_string(index + 1));
  ReadableScore part = plan;
  part.Voices = {plan.Voices[index]};
  part.Instrument = plan.Voices[index].Name;
  return part;
}

std::string PartPath(const std::string& scorePath, size_t index,
                     const std::string& name) {
  const std::filesystem::path score(scorePath);
  // The number keeps apart voices whose names are equal or clean up to the same text.
  const std::string number = std::to_string(index + 1);
  std::string file = score.stem().string() + "-" +
                     (number.size() < 2 ? "0" + number : number) + "-" +
                     FileNameOf(name) + ".ly";
  return (score.parent_path() / file).string();
}

void WritePartScore(const ScoreModel& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadableScore& plan, size_t index, std::ostream& out,
                    const std::string& outName) {
  // Changed on a copy: a part is readable LilyPond, matching PartPath's ".ly", even when the full
  // score has another format.
  RunChoices part = choices;
  part.Format = ScoreFormat::LilyPond;
  part.Readable.Enabled = true;
  std::vector<std::string> notes;  // the full score reported them
  WriteChosenScore(model, part, settings, PartPlan(plan, index), {}, out,
                   outName, notes);
}

std::vector<PartFile> WriteParts(const ScoreModel& model,
                                 const RunChoices& choices,
                                 const ConversionSettings& settings,
                                 const ReadableScore& plan,
                                 const std::string& scorePath,
                                 const std::string& songPath) {
  std::vector<PartFile> written;
  for (size_t i = 0; i < plan.Voices.size(); ++i) {
    const std::string& name = plan.Voices[i].Name;
    PartFile part{name, PartPath(scorePath, i, name)};
    AtomicFile file(part.Path, songPath);
    WritePartScore(model, choices, settings, plan, i, file.Stream(), part.Path);
    // Committed before the next part starts, so a failure at part 3 leaves parts 1 and 2 written.
    file.Commit();
    written.push_back(std::move(part));
  }
  return written;
}

void RemoveEarlierParts(const std::string& scorePath) {
  namespace fs = std::filesystem;
  const fs::path score(scorePath);
  const std::string prefix = score.stem().string() + "-";
  // A bare "song.ly" has an empty parent path, which cannot be listed, so the current folder
  // stands in.
  const fs::path folder =
      score.parent_path().empty() ? fs::path(".") : score.parent_path();
  std::error_code error;
  // Collected first and removed after the loop, because deleting while iterating leaves
  // unspecified what the iterator still sees.
  std::vector<fs::path> earlier;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const std::string ending = entry.path().extension().string();
    // "stem-NN-NAME.ending": two digits and a dash after the stem.
    if (name.size() > prefix.size() + 3 && name.rfind(prefix, 0) == 0 &&
        std::isdigit(static_cast<unsigned char>(name[prefix.size()])) &&
        std::isdigit(static_cast<unsigned char>(name[prefix.size() + 1])) &&
        name[prefix.size() + 2] == '-' &&
        (ending == ".ly" || ending == ".pdf" || ending == ".midi"))
      earlier.push_back(entry.path());
  }
  // Errors are ignored: a file that cannot be removed stays, and the rest are still tried.
  for (const fs::path& path : earlier) fs::remove(path, error);
}

}  // namespace morvel
