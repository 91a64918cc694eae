#include "run/score_parts.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/text.h"
#include "music/instruments.h"
#include "run/chosen_score.h"
#include "run/lead_sheet.h"

namespace morvel {
namespace {

// Longest a part's name grows a file name by.
constexpr size_t kLongestFileName = 32;

// Spelled-out ranges keep the test independent of the locale; the bytes of a UTF-8 "é" fail it.
bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

// Room a score's name leaves for what a part adds: "-", a number of up to
// four digits, "-", the part's name and the longest ending, ".midi".
constexpr size_t kLongestEnding = 5;
constexpr size_t kPartRoom = 1 + 4 + 1 + kLongestFileName + kLongestEnding;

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

// The score's name as its parts begin with it: cut, when it is long, to
// leave the same room for every part, at the start of a UTF-8 character.
std::string PartStem(const std::string& scorePath) {
  std::string stem = std::filesystem::path(scorePath).stem().string();
  if (stem.size() + kPartRoom <= kLongestPartFileName) return stem;
  return std::string(Utf8Prefix(stem, kLongestPartFileName - kPartRoom));
}

bool IsNameByte(char c) { return IsAsciiLetterOrDigit(c) || c == '-'; }

}  // namespace

ReadablePlan PartPlan(const ReadablePlan& plan, size_t index) {
  if (index >= plan.Voices.size())
    throw std::out_of_range("the score has no part " +
                            std::to_string(index + 1));
  ReadablePlan part = plan;
  part.Voices = {plan.Voices[index]};
  part.Instrument = plan.Voices[index].Name;
  // A player reads a transposing instrument's part at its written pitch,
  // unless the arrangement asks for the sounding one.
  ReadableVoice& voice = part.Voices.front();
  if (const music::Instrument* plays = music::FindInstrument(voice.Instrument))
    voice.Transposition = voice.Transposed.value_or(true)
                              ? music::WrittenTransposition(*plays, true)
                              : 0;
  return part;
}

std::string PartPath(const std::string& scorePath, size_t index,
                     const std::string& name) {
  const std::filesystem::path score(scorePath);
  const std::string number = std::to_string(index + 1);
  const std::string head =
      PartStem(scorePath) + (number.size() < 2 ? "-0" : "-") + number + "-";
  std::string cleaned = FileNameOf(name);
  // Only a number of more than four digits needs the name cut as well.
  const size_t room = kLongestPartFileName - kLongestEnding;
  if (head.size() + cleaned.size() > room)
    cleaned.resize(room > head.size() + 1 ? room - head.size() : 1);
  return (score.parent_path() / (head + cleaned + ".ly")).string();
}

bool IsPartFileName(const std::string& scorePath, const std::string& fileName) {
  const std::string head = PartStem(scorePath) + "-";
  if (!fileName.starts_with(head)) return false;
  const std::string_view rest = std::string_view(fileName).substr(head.size());
  const size_t digits = rest.find_first_not_of("0123456789");
  if (digits == std::string_view::npos || digits < 2 || rest[digits] != '-')
    return false;
  const std::string_view named = rest.substr(digits + 1);
  for (const std::string_view ending : {".ly", ".pdf", ".midi"}) {
    if (named.size() <= ending.size() || !named.ends_with(ending)) continue;
    const std::string_view name = named.substr(0, named.size() - ending.size());
    return std::all_of(name.begin(), name.end(), IsNameByte);
  }
  return false;
}

bool ReadsChordSymbols(const ReadableVoice& voice) {
  if (voice.Drums) return false;
  const music::Instrument* plays = music::FindInstrument(voice.Instrument);
  switch ((plays != nullptr ? *plays : music::DefaultInstrument()).Family) {
    case music::InstrumentFamily::Keyboard:
    case music::InstrumentFamily::Guitar:
    case music::InstrumentFamily::Bass:
      return true;
    default:
      return false;
  }
}

void WritePartScore(const SongReading& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadablePlan& plan, size_t index, std::ostream& out,
                    const std::string& outName,
                    const std::vector<music::ScoreChord>& chords) {
  RunChoices part = choices;
  part.Format = ScoreFormat::LilyPond;
  part.Readable.Enabled = true;
  // A part's own notes name no harmony: its chord symbols are the full
  // score's, and only a player who reads them gets them.
  part.Readable.Chords = false;
  ReadablePlan partPlan = PartPlan(plan, index);
  if (ReadsChordSymbols(partPlan.Voices.front())) partPlan.Chords = chords;
  std::vector<std::string> notes;  // the full score reported them
  WriteChosenScore(model, part, settings, partPlan, {}, out, outName, notes);
}

std::vector<PartFile> WriteParts(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan,
    const std::string& scorePath, const std::string& songPath,
    std::deque<AtomicFile>& staged, LinkPolicy links) {
  std::vector<PartFile> written;
  // The harmony of the whole score, named once for every part that reads it,
  // where the score asks for chords: naming builds every pitched part's
  // measures once more.
  std::vector<music::ScoreChord> chords;
  if (choices.Readable.Chords &&
      std::any_of(plan.Voices.begin(), plan.Voices.end(), ReadsChordSymbols))
    chords = FullScoreChords(model, choices, settings, plan);
  for (size_t i = 0; i < plan.Voices.size(); ++i) {
    PartFile part{CleanText(plan.Voices[i].Name),
                  PartPath(scorePath, i, plan.Voices[i].Name)};
    AtomicFile& file = staged.emplace_back(part.Path, songPath, links);
    WritePartScore(model, choices, settings, plan, i, file.Stream(), part.Path,
                   chords);
    // Closed at once: a song of many players holds no descriptor or buffer
    // per part until the set is committed.
    file.Close();
    written.push_back(std::move(part));
  }
  return written;
}

void RemoveEarlierParts(const std::string& scorePath,
                        const std::vector<PartFile>& kept) {
  namespace fs = std::filesystem;
  const fs::path score(scorePath);
  const fs::path folder =
      score.parent_path().empty() ? fs::path(".") : score.parent_path();
  std::vector<std::string> keptStems;
  for (const PartFile& part : kept)
    keptStems.push_back(fs::path(part.Path).stem().string());
  std::error_code error;
  std::vector<fs::path> earlier;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    // A link, a folder or a device of that name is none this program made.
    if (entry.is_symlink(error) || !entry.is_regular_file(error)) continue;
    if (IsPartFileName(scorePath, name) &&
        std::find(keptStems.begin(), keptStems.end(),
                  entry.path().stem().string()) == keptStems.end())
      earlier.push_back(entry.path());
  }
  for (const fs::path& path : earlier) fs::remove(path, error);
}

}  // namespace morvel
