#include "song/song_data.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "core/text.h"

namespace morvel {
namespace {

// The text between "<tag>" and "</tag>" on a trimmed line that is just that
// element, or nothing.
std::optional<std::string_view> ElementText(std::string_view line,
                                            std::string_view tag) {
  const size_t open = tag.size() + 2;
  const size_t close = tag.size() + 3;
  if (line.size() < open + close || line[0] != '<' ||
      line.substr(1, tag.size()) != tag || line[tag.size() + 1] != '>')
    return std::nullopt;
  const std::string_view end = line.substr(line.size() - close);
  if (end.substr(0, 2) != "</" || end.substr(2, tag.size()) != tag ||
      end.back() != '>')
    return std::nullopt;
  return line.substr(open, line.size() - open - close);
}

std::optional<int32_t> Integer(std::string_view text) {
  int32_t value = 0;
  if (!ParsePlainInteger(text, value)) return std::nullopt;
  return value;
}

// A number as the document writes it; what is none (a word, a number
// beyond a double's range) reads as NaN, so that whoever uses it sees a
// value that is not one rather than none at all.
double Number(std::string_view text) {
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::numeric_limits<double>::quiet_NaN();
  return value;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The name of a trimmed line that is one element with its text
// ("<Channel>0</Channel>" gives "Channel"), or nothing.
std::optional<std::string_view> SimpleElementName(std::string_view line) {
  const size_t close = line.find('>');
  if (line.size() < 3 || line[0] != '<' || close == std::string_view::npos)
    return std::nullopt;
  const std::string_view name = line.substr(1, close - 1);
  if (!ElementText(line, name)) return std::nullopt;
  return name;
}

bool IsMidiSection(std::string_view tag) {
  // MidiGenerator from Renoise 3 on; MidiOutputProperties and
  // MidiProperties in older documents. MIDI input sends no sound out.
  return tag == "MidiGenerator" || tag == "MidiOutputProperties" ||
         tag == "MidiProperties";
}

// A field of a MIDI section that says nothing of an output being set up:
// the only ones the corpus shows in an instrument that has none. Any other
// field, or one of these with another value, may mean an output.
bool IsIdleMidiField(std::string_view name, std::string_view text) {
  if (name == "IsActive") return text == "false";
  if (name == "InstrumentType") return text == "ext. MIDI";
  return name == "Channel" || name == "Delay" || name == "Program" ||
         name == "Bank" || name == "BankOrder" || name == "Transpose" ||
         name == "Length" || name == "BaseNote";
}

}  // namespace

void ReadInstrumentSourceLine(std::string_view line,
                              InstrumentSources& sources) {
  if (line.size() > 3 && line.starts_with("</") && line.back() == '>' &&
      IsMidiSection(line.substr(2, line.size() - 3))) {
    sources.InMidi = false;
    return;
  }
  if (line.size() > 2 && line[0] == '<' && line.back() == '>' &&
      IsMidiSection(line.substr(1, line.size() - 2))) {
    sources.MidiSection = sources.InMidi = true;
    return;
  }
  if (sources.InMidi) {
    const std::optional<std::string_view> name = SimpleElementName(line);
    if (!name || !IsIdleMidiField(*name, *ElementText(line, *name)))
      sources.Midi = true;
    return;
  }
  // Older documents hold one sample slot in every instrument, loaded or
  // not: their instruments are never taken for silent.
  if (line == "<Sample>" || line.starts_with("<Sample ") ||
      line.starts_with("<Sample/"))
    sources.Samples = true;
  else if (line == "<Samples>" || line == "<SampleGenerator>" ||
           line.starts_with("<SampleGenerator "))
    sources.SampleSection = true;
  else if (line == "<PluginProperties>" || line == "<PluginGenerator>")
    sources.PluginSection = true;
  else if (line.starts_with("<PluginDevice"))
    sources.Plugin = true;
  else if (const auto id = ElementText(line, "PluginIdentifier"))
    sources.Plugin = sources.Plugin || !Trim(*id).empty();
  else if (const auto alias = ElementText(line, "AliasInstrumentIndex"))
    sources.Plugin = sources.Plugin || Trim(*alias) != "-1";
}

std::string DecodeXmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t semicolon =
        text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    if (semicolon == std::string_view::npos || semicolon - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool decoded = false;
    for (const auto& [entity, c] : kNamed)
      if (name == entity) out += c, decoded = true;
    if (!decoded && name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t code = 0;
      const auto [end, error] = std::from_chars(
          digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
      if (error == std::errc() && end == digits.data() + digits.size() &&
          code > 0 && code <= 0x10FFFF) {
        AppendUtf8(out, code);
        decoded = true;
      }
    }
    if (!decoded) {
      out += text[i];
      continue;
    }
    i = semicolon;
  }
  return out;
}

namespace {

// Where the reading of an instrument's samples stands.
struct SampleReading {
  bool InSample = false, SampleNamed = false;
  bool InSplit = false;  // "<SplitMap>": one "<Split>" per key
  int32_t Sample = -1;   // the note-on mapping's, or the sample's own
  std::optional<int32_t> First, Last;
};

// Keys past Renoise's B-9 are ignored.
constexpr int32_t kKeys = 120;

void MapKeys(SampleMap& map, int32_t sample, int32_t first, int32_t last) {
  if (map.SampleOfKey.empty()) map.SampleOfKey.assign(kKeys, -1);
  for (int32_t key = std::max(0, first); key <= std::min(last, kKeys - 1);
       ++key)
    map.SampleOfKey[static_cast<size_t>(key)] = sample;
}

void ReadSampleLine(std::string_view line, SampleReading& at, SampleMap& map) {
  if (line == "<Sample>") {
    at = {};
    at.InSample = true;
    at.Sample = static_cast<int32_t>(map.Names.size());
    map.Names.emplace_back();
  } else if (line == "</Sample>") {
    if (at.First && at.Last) MapKeys(map, at.Sample, *at.First, *at.Last);
    at = {};
  } else if (line == "<SplitMap>") {
    at.InSplit = true;
    map.SampleOfKey.clear();
  } else if (line == "</SplitMap>") {
    at.InSplit = false;
  } else if (line == "<NoteOnMapping>") {
    at.Sample = -1, at.First = at.Last = std::nullopt;
  } else if (line == "</NoteOnMapping>") {
    if (at.Sample >= 0 && at.First && at.Last)
      MapKeys(map, at.Sample, *at.First, *at.Last);
  } else if (auto t = ElementText(line, "Split"); t && at.InSplit) {
    if (map.SampleOfKey.size() < static_cast<size_t>(kKeys))
      map.SampleOfKey.push_back(Integer(*t).value_or(-1));
  } else if (auto t = ElementText(line, "Name");
             t && at.InSample && !at.SampleNamed) {
    map.Names.back() = DecodeXmlText(*t);
    at.SampleNamed = true;
  } else if (auto t = ElementText(line, "SampleIndex")) {
    at.Sample = Integer(*t).value_or(-1);
  } else if (auto t = ElementText(line, "NoteStart")) {
    at.First = Integer(*t);
  } else if (auto t = ElementText(line, "NoteEnd")) {
    at.Last = Integer(*t);
  }
}

}  // namespace

std::string SampleMap::NameOfKey(int key) const {
  int32_t sample = 0;
  if (!SampleOfKey.empty())
    sample = key >= 0 && static_cast<size_t>(key) < SampleOfKey.size()
                 ? SampleOfKey[static_cast<size_t>(key)]
                 : -1;
  return sample >= 0 && static_cast<size_t>(sample) < Names.size()
             ? Names[static_cast<size_t>(sample)]
             : std::string();
}

namespace {

enum class Section { None, Global, Instruments, Tracks };

// Where the reading of the song's head stands.
struct HeadReading {
  Section In = Section::None;  // the section the line stands in
  bool NameExpected = false;
  bool StateExpected = false;
  bool ColumnsExpected = false;
  std::vector<InstrumentSources> Sources;
  SampleReading Samples;
  int Depth = 0;  // elements open inside the current instrument
};

void ReadDocumentVersion(std::string_view line, SongData& data) {
  constexpr std::string_view kVersion = "doc_version=\"";
  const size_t at = line.find(kVersion);
  if (at == std::string_view::npos) return;
  const std::string_view rest = line.substr(at + kVersion.size());
  data.DocumentVersion = Integer(rest.substr(0, rest.find('"')));
}

// The section `line` opens or closes; `section` where it does neither.
Section SectionAfter(std::string_view line, Section section) {
  if (line == "<GlobalSongData>") return Section::Global;
  if (line == "<Instruments>") return Section::Instruments;
  if (line == "<Tracks>") return Section::Tracks;
  if (line == "</GlobalSongData>" || line == "</Instruments>" ||
      line == "</Tracks>")
    return Section::None;
  return section;
}

void ReadGlobalLine(std::string_view line, SongData& data) {
  if (auto t = ElementText(line, "SongName")) data.Name = DecodeXmlText(*t);
  if (auto t = ElementText(line, "Artist")) data.Artist = DecodeXmlText(*t);
  if (auto t = ElementText(line, "BeatsPerMin")) {
    data.BeatsPerMinute = Number(*t);
    data.BeatsPerMinuteText = std::string(t->substr(0, 64));
  }
  if (auto t = ElementText(line, "LinesPerBeat"))
    data.LinesPerBeat = Integer(*t);
  if (auto t = ElementText(line, "TicksPerLine"))
    data.TicksPerLine = Integer(*t);
  if (auto t = ElementText(line, "PlaybackEngineVersion"))
    data.PlaybackEngineVersion = Integer(*t);
  if (auto t = ElementText(line, "SignatureNumerator"))
    data.SignatureNumerator = Integer(*t);
  if (auto t = ElementText(line, "SignatureDenominator"))
    data.SignatureDenominator = Integer(*t);
  if (auto t = ElementText(line, "ShuffleIsActive"))
    data.ShuffleActive = *t == "true";
  if (auto t = ElementText(line, "ShuffleAmount"))
    data.ShuffleAmounts.push_back(Integer(*t).value_or(0));
}

// An instrument's own name is a child of <Instrument>; its macros, samples
// and plugins have names too, deeper down, and a song may leave the
// instrument's own out.
void ReadInstrumentLine(std::string_view line, HeadReading& at,
                        SongData& data) {
  if (line == "<Instrument>" || line.starts_with("<Instrument ")) {
    data.InstrumentNames.emplace_back();
    data.InstrumentSamples.emplace_back();
    at.Samples = {};
    at.Sources.emplace_back();
    at.NameExpected = true;
    at.Depth = 0;
    return;
  }
  if (!at.Sources.empty()) ReadInstrumentSourceLine(line, at.Sources.back());
  if (!at.Sources.empty())
    ReadSampleLine(line, at.Samples, data.InstrumentSamples.back());
  if (auto t = ElementText(line, "Name");
      t && at.NameExpected && at.Depth == 0) {
    data.InstrumentNames.back() = DecodeXmlText(*t);
    at.NameExpected = false;
  } else if (line.starts_with("</")) {
    --at.Depth;
  } else if (line.find("</") == std::string_view::npos &&
             !line.ends_with("/>") && !line.starts_with("<?") &&
             !line.starts_with("<!")) {
    ++at.Depth;
  }
}

// A track's own name and state come before its devices, which have names
// of their own.
void ReadTrackLine(std::string_view line, HeadReading& at, SongData& data) {
  const auto expect = [&at](bool expected) {
    at.NameExpected = at.StateExpected = at.ColumnsExpected = expected;
  };
  if (line.starts_with("<SequencerTrack type=\"SequencerTrack\"")) {
    data.TrackNames.emplace_back();
    data.TrackActive.push_back(true);
    data.TrackSlots.push_back(static_cast<int32_t>(data.TrackNames.size()));
    data.NoteColumnsActive.emplace_back();
    expect(true);
  } else if (line.starts_with("<Sequencer") &&
             line.find("Device") == std::string_view::npos) {
    // group, send and master tracks make no voice
    data.TrackSlots.push_back(0);
    expect(false);
  } else if (line.starts_with("<Sequencer")) {
    expect(false);  // a device of the track
  } else if (auto t = ElementText(line, "NoteColumnState");
             t && at.ColumnsExpected) {
    data.NoteColumnsActive.back().push_back(*t == "Active");
  } else if (auto t = ElementText(line, "Name"); t && at.NameExpected) {
    data.TrackNames.back() = DecodeXmlText(*t);
    at.NameExpected = false;
  } else if (auto t = ElementText(line, "State"); t && at.StateExpected) {
    data.TrackActive.back() = *t == "Active";
    at.StateExpected = false;
  }
}

}  // namespace

SongData ReadSongData(const SongLines& lines) {
  SongData data;
  HeadReading at;
  // Everything wanted stands before the pattern pool; a document without one
  // is read to its end. Lines are cut here in one pass: looking each one up
  // by number would cost the lines before it every time.
  LineWalk walk(lines.Bytes());
  for (std::string_view untrimmed; walk.Next(untrimmed);) {
    const std::string_view line = Trim(untrimmed);
    if (line.empty() || line[0] != '<') continue;
    if (line == "<PatternPool>") break;
    if (line.starts_with("<RenoiseSong ")) ReadDocumentVersion(line, data);
    const Section section = SectionAfter(line, at.In);
    // A name awaited in one section is never taken from the next: an
    // instrument without one must not claim a track's, nor the reverse.
    if (section != at.In) at.NameExpected = false;
    at.In = section;
    if (section == Section::Global)
      ReadGlobalLine(line, data);
    else if (section == Section::Instruments)
      ReadInstrumentLine(line, at, data);
    else if (section == Section::Tracks)
      ReadTrackLine(line, at, data);
  }
  for (const InstrumentSources& instrument : at.Sources)
    data.InstrumentSilent.push_back(instrument.CannotSound());
  return data;
}

int32_t GrooveStrength(const SongData& song) {
  if (!song.ShuffleActive || song.ShuffleAmounts.empty()) return 0;
  int64_t sum = 0;
  for (int32_t amount : song.ShuffleAmounts) sum += std::clamp(amount, 0, 100);
  return static_cast<int32_t>(
      (sum + static_cast<int64_t>(song.ShuffleAmounts.size()) / 2) /
      static_cast<int64_t>(song.ShuffleAmounts.size()));
}

bool IsDefaultTrackName(std::string_view name) {
  if (!name.starts_with("Track ") || name.size() == 6) return false;
  return std::all_of(name.begin() + 6, name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace morvel
