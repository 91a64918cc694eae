/*
 * Turns the volume envelopes in a song's pattern pool into a gain curve over the played lines. For
 * reading, a cursor counts pattern and track openings up to each marked automation block, and the
 * block is then parsed one text line at a time into sorted points. The level of a track is built
 * by walking the playback entries beside the pattern sequence, cutting an entry at its envelope
 * points and multiplying the track's gain by the master's. Two faders carry their last gain from
 * entry to entry, so the walk has to follow playing order.
 */
#include "song/volume_automation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace morvel {
namespace {

// The mixer device is the first of every track's chain; its parameters are
// panning, volume and width, in that order.
constexpr int kMixerDevice = 0;
constexpr int kVolumeParameter = 1;
// Renoise's volume fader tops out at +3 dB.
constexpr double kTopGain = 1.4125375446227544;

size_t Find(std::string_view bytes, std::string_view text, size_t from,
            size_t end) {
  // With from at or past end there is nothing to search, and end - from would wrap round as an
  // unsigned number. The caller keeps end within bytes.size(); a match has to lie wholly before
  // it.
  if (from >= end) return std::string_view::npos;
  const void* found =
      memmem(bytes.data() + from, end - from, text.data(), text.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<size_t>(
                                static_cast<const char*>(found) - bytes.data());
}

// Takes the content of an element written on one trimmed line. The opening tag must carry no
// attributes, and the name in the closing tag is not compared. With name Point and content "0,1"
// the closing tag starts at offset 10, so the content is 10 - 5 - 2 = 3 characters from offset 7.
std::optional<std::string_view> ElementOf(std::string_view line,
                                          std::string_view name) {
  // The shortest match is an empty element: the name twice plus five bracket and slash characters,
  // 15 for Point. The size test comes first because it keeps the indexing after it in range.
  if (line.size() < 2 * name.size() + 5 || line[0] != '<' ||
      line.substr(1, name.size()) != name || line[name.size() + 1] != '>')
    return std::nullopt;
  const size_t close = line.rfind("</");
  if (close == std::string_view::npos || close < name.size() + 2)
    return std::nullopt;
  return line.substr(name.size() + 2, close - name.size() - 2);
}

// strtod needs a terminated string, hence the copy. It stops at the first character that cannot
// continue the number, so trailing text is ignored; text without a number, infinity and NaN give
// nothing.
std::optional<double> NumberOf(std::string_view text) {
  const std::string copy(Trim(text));
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// One envelope being read from an automation block.
struct Reading {
  // -1 matches neither mixer constant, so an envelope whose index is absent or unreadable is not
  // kept.
  int Device = -1;
  int Parameter = -1;
  VolumeEnvelope Envelope;
};

EnvelopeShape ShapeOf(std::string_view mode) {
  if (mode == "Points") return EnvelopeShape::Points;
  if (mode == "Curve") return EnvelopeShape::Curve;
  return EnvelopeShape::Linear;
}

// "<Point>120,0.5</Point>", or with a third field in newer documents.
void ReadPoint(std::string_view text, double unit, VolumeEnvelope& envelope) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return;
  std::string_view value = text.substr(comma + 1);
  // Cuts off a third field: "120,0.5,0" leaves "0.5". Without a second comma find gives npos and
  // substr keeps the whole rest.
  value = value.substr(0, value.find(','));
  const std::optional<double> at = NumberOf(text.substr(0, comma));
  const std::optional<double> level = NumberOf(value);
  if (!at || !level) return;
  envelope.Points.push_back({*at * unit, GainOfEnvelopeValue(*level)});
}

// The envelopes of one "<Automations>" block, from `from` to `end`.
void ReadBlock(std::string_view block, double unit, int32_t pattern,
               int32_t track, VolumeAutomation& into) {
  // Fields gather here as their lines go by, and the line closing the points decides whether the
  // envelope is kept. The device and parameter therefore have to come before it in the text.
  Reading reading;
  for (size_t start = 0; start < block.size();) {
    size_t stop = block.find('\n', start);
    if (stop == std::string_view::npos) stop = block.size();
    const std::string_view line = Trim(block.substr(start, stop - start));
    start = stop + 1;
    if (auto t = ElementOf(line, "DeviceIndex")) {
      // A device index begins a new envelope. Clearing here drops the points of one that was not
      // kept, such as a panning envelope.
      reading = {};
      reading.Device = static_cast<int>(NumberOf(*t).value_or(-1));
    } else if (auto p = ElementOf(line, "ParameterIndex")) {
      reading.Parameter = static_cast<int>(NumberOf(*p).value_or(-1));
    } else if (auto m = ElementOf(line, "PlayMode")) {
      reading.Envelope.Shape = ShapeOf(*m);
    } else if (auto point = ElementOf(line, "Point")) {
      ReadPoint(*point, unit, reading.Envelope);
    } else if (line == "</Points>" && reading.Device == kMixerDevice &&
               reading.Parameter == kVolumeParameter &&
               !reading.Envelope.Points.empty()) {
      VolumeEnvelope envelope = std::move(reading.Envelope);
      // GainAt takes the first and last points as the envelope's ends and searches between them by
      // halves, so it depends on this order.
      std::sort(envelope.Points.begin(), envelope.Points.end(),
                [](const LevelPoint& a, const LevelPoint& b) {
                  return a.Line < b.Line;
                });
      envelope.Pattern = pattern;
      envelope.Track = track;
      into.Envelopes.push_back(std::move(envelope));
      reading = {};
    }
  }
}

// Where the scan of the pool stands: the pattern and the track block it is
// in (sequencer tracks from 1, 0 the master, -1 another).
struct PoolCursor {
  size_t At = 0;
  // -1 until the first pattern opens, which makes it 0.
  int32_t Pattern = -1;
  int32_t Tracks = 0;
  int32_t Track = -1;
};

// Moves `cursor` over every "<Pattern..." opening before `to`.
void Advance(std::string_view bytes, size_t to, PoolCursor& cursor) {
  constexpr std::string_view kOpen = "<Pattern";
  for (size_t at;
       (at = Find(bytes, kOpen, cursor.At, to)) != std::string_view::npos;) {
    // What follows the common prefix tells the tags apart; 12 characters cover the longest text
    // tested, MasterTrack with 11.
    const std::string_view rest = bytes.substr(at + kOpen.size(), 12);
    cursor.At = at + kOpen.size();
    if (rest.starts_with(">")) {
      ++cursor.Pattern;
      cursor.Tracks = 0;
      cursor.Track = -1;
    } else if (rest.starts_with("Track ") || rest.starts_with("Track>")) {
      // Counted from 1 within the pattern, so the second track opening gives 2. Group and send
      // tracks leave the count alone.
      cursor.Track = ++cursor.Tracks;
    } else if (rest.starts_with("MasterTrack")) {
      cursor.Track = 0;
    } else if (!rest.starts_with("s>") && !rest.starts_with("Pool")) {
      cursor.Track = -1;  // a group or send track
    }
  }
  // The next call goes on from here, so the blocks share a single pass over the pool.
  cursor.At = std::max(cursor.At, to);
}

}  // namespace

double EnvelopeLinesPerUnit(int32_t documentVersion) {
  return documentVersion >= 37 ? 1.0 / 256 : 1.0;
}

// The clamp comes first, so a stored value outside 0 to 1 still gives a gain between 0 and the top
// gain.
double GainOfEnvelopeValue(double value) {
  return std::clamp(value, 0.0, 1.0) * kTopGain;
}

VolumeAutomation ReadVolumeAutomation(const SongLines& lines,
                                      int32_t documentVersion) {
  VolumeAutomation automation;
  const std::string_view bytes = lines.Bytes();
  // The lines that open an automation block are marked as the document is
  // split: most songs have none, and the pool need not be searched.
  size_t pool = std::string_view::npos, sequence = bytes.size();
  std::vector<size_t> blocks;
  for (const MarkedLine& line : lines.Marked()) {
    if ((line.Marks & kPatternPoolMark) != 0 && pool == std::string_view::npos)
      pool = line.Start;
    // Marks from the pattern sequence on are ignored, and its start bounds the searches below.
    if ((line.Marks & kPatternSequenceMark) != 0) {
      sequence = line.Start;
      break;
    }
    if ((line.Marks & kAutomationsMark) != 0 && pool != std::string_view::npos)
      blocks.push_back(line.Start);
  }
  if (pool == std::string_view::npos || blocks.empty()) return automation;
  const double unit = EnvelopeLinesPerUnit(documentVersion);
  constexpr std::string_view kOpen = "<Automations>";
  constexpr std::string_view kClose = "</Automations>";
  PoolCursor cursor{pool};
  size_t done = pool;
  for (const size_t line : blocks) {
    if (line < done) continue;  // within the block before
    size_t at = Find(bytes, kOpen, line, sequence);
    if (at == std::string_view::npos) break;
    // Has to run before ReadBlock, because it finds the pattern and track the block is filed
    // under.
    Advance(bytes, at, cursor);
    const size_t close = Find(bytes, kClose, at, sequence);
    // A block without its closing tag runs to the end of the searched range.
    const size_t end = close == std::string_view::npos ? sequence : close;
    // A negative value means the block lies outside a pattern or in a group or send track.
    if (cursor.Pattern >= 0 && cursor.Track >= 0)
      ReadBlock(bytes.substr(at, end - at), unit, cursor.Pattern, cursor.Track,
                automation);
    done = end;
  }
  return automation;
}

}  // namespace morvel

namespace morvel {
namespace {

const VolumeEnvelope* EnvelopeOf(const VolumeAutomation& automation,
                                 int32_t pattern, int32_t track) {
  auto at = std::lower_bound(
      automation.Envelopes.begin(), automation.Envelopes.end(),
      std::pair{pattern, track},
      [](const VolumeEnvelope& e, const std::pair<int32_t, int32_t>& key) {
        return std::pair{e.Pattern, e.Track} < key;
      });
  return at != automation.Envelopes.end() && at->Pattern == pattern &&
                 at->Track == track
             ? &*at
             : nullptr;
}

// The gain of `envelope` at `line`; `before`: as the line is reached from
// below, where a step of a points envelope has not yet been taken.
double GainAt(const VolumeEnvelope& envelope, double line, bool before) {
  const std::vector<LevelPoint>& points = envelope.Points;
  if (line <= points.front().Line) return points.front().Gain;
  if (line >= points.back().Line) return points.back().Gain;
  // The two returns above leave a line strictly between the ends, so a point beyond it exists and
  // has one before it. As b lies past the line and a does not, the division below is never by
  // zero, even where points share a line.
  auto next = std::upper_bound(
      points.begin(), points.end(), line,
      [](double at, const LevelPoint& p) { return at < p.Line; });
  const LevelPoint& b = *next;
  const LevelPoint& a = *(next - 1);
  if (envelope.Shape == EnvelopeShape::Points)
    return before && line == a.Line && next - 1 != points.begin()
               ? (next - 2)->Gain
               : a.Gain;
  return a.Gain + (b.Gain - a.Gain) * (line - a.Line) / (b.Line - a.Line);
}

// One fader over the played song: the envelope of each entry, or the gain
// it holds from the last one.
struct Fader {
  int32_t Track = 0;
  double Held = 1;
  // Points into the VolumeAutomation being read, whose envelopes must stay in place while the
  // fader is used.
  const VolumeEnvelope* Now = nullptr;
};

// Drops empty stretches and joins flat neighbours of equal gain: 0 to 8 at gain 1 followed by 8 to
// 16 at gain 1 becomes 0 to 16. Spans have to arrive in playing order for this to work.
void AddSpan(std::vector<LevelSpan>& spans, const LevelSpan& span) {
  if (span.End <= span.Start) return;
  if (!spans.empty()) {
    LevelSpan& last = spans.back();
    const bool flat =
        last.StartGain == last.EndGain && span.StartGain == span.EndGain;
    if (flat && last.End == span.Start && last.EndGain == span.StartGain) {
      last.End = span.End;
      return;
    }
  }
  spans.push_back(span);
}

// The first gain `fader` reaches: its first envelope's first point.
void StartFader(const VolumeAutomation& automation, const SongIndex& index,
                Fader& fader) {
  // Looks through the whole sequence. If no envelope is found Held stays 1, which leaves the other
  // fader's gain unaltered.
  for (int32_t pattern : index.SequencePatterns)
    if (const VolumeEnvelope* e =
            EnvelopeOf(automation, pattern, fader.Track)) {
      fader.Held = e->Points.front().Gain;
      return;
    }
}

}  // namespace

std::vector<LevelSpan> LevelOfTrack(const VolumeAutomation& automation,
                                    const Playback& playback,
                                    const SongIndex& index, int32_t track) {
  std::vector<LevelSpan> spans;
  const auto automated = [&](int32_t t) {
    return std::any_of(automation.Envelopes.begin(), automation.Envelopes.end(),
                       [t](const VolumeEnvelope& e) { return e.Track == t; });
  };
  if (!automated(track) && !automated(0)) return spans;
  Fader faders[2] = {{track}, {0}};
  for (Fader& fader : faders) StartFader(automation, index, fader);
  int64_t played = 0;
  for (size_t e = 0; e < playback.Entries.size(); ++e) {
    const PlayedEntry& entry = playback.Entries[e];
    if (entry.EndLine <= entry.FirstLine) continue;
    // Entry e plays the pattern at the same place in the sequence, so the two lists must run in
    // parallel. Past the sequence's end the pattern is -1, which has no envelope, and the faders
    // hold.
    const int32_t pattern =
        e < index.SequencePatterns.size() ? index.SequencePatterns[e] : -1;
    std::vector<double> cuts = {static_cast<double>(entry.FirstLine),
                                static_cast<double>(entry.EndLine)};
    for (Fader& fader : faders) {
      fader.Now = EnvelopeOf(automation, pattern, fader.Track);
      if (fader.Now)
        for (const LevelPoint& p : fader.Now->Points)
          if (p.Line > entry.FirstLine && p.Line < entry.EndLine)
            cuts.push_back(std::round(p.Line));
    }
    // Spans use whole lines, so points were rounded and may now fall on another cut or on an end
    // of the entry; removing duplicates avoids empty stretches. Points at 0 and 8 in a 16-line
    // entry give the cuts 0, 8 and 16.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    const auto level = [&](double line, bool before) {
      double gain = 1;
      for (const Fader& f : faders)
        gain *= f.Now ? GainAt(*f.Now, line, before) : f.Held;
      return gain;
    };
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
      AddSpan(spans,
              {played + static_cast<int64_t>(cuts[i]) - entry.FirstLine,
               played + static_cast<int64_t>(cuts[i + 1]) - entry.FirstLine,
               level(cuts[i], false), level(cuts[i + 1], true)});
    // An entry that stops before the envelope's last point hands on the gain reached at its
    // EndLine.
    for (Fader& fader : faders)
      if (fader.Now)
        fader.Held =
            GainAt(*fader.Now, static_cast<double>(entry.EndLine), true);
    played += entry.EndLine - entry.FirstLine;
  }
  return spans;
}

// Floored one below kSilentDecibels, so a gain of 0 and a tiny one both give -61 instead of
// running towards minus infinity.
double DecibelsOfGain(double gain) {
  return gain <= 0 ? kSilentDecibels - 1
                   : std::max(20 * std::log10(gain), kSilentDecibels - 1);
}

double GainAt(const std::vector<LevelSpan>& spans, double line) {
  auto at = std::upper_bound(spans.begin(), spans.end(), line,
                             [](double l, const LevelSpan& s) {
                               return l < static_cast<double>(s.End);
                             });
  if (at == spans.end() || line < at->Start) return 1;
  return at->StartGain + (at->EndGain - at->StartGain) * (line - at->Start) /
                             static_cast<double>(at->End - at->Start);
}

double DecibelsAt(const std::vector<LevelSpan>& spans, double line) {
  return DecibelsOfGain(GainAt(spans, line));
}

}  // namespace morvel
