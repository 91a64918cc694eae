#include "run/song_midi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "music/drum_kit.h"
#include "notation/midi_file.h"
#include "notation/midi_time_map.h"
#include "run/midi_channels.h"
#include "song/played_notes.h"

namespace morvel {
namespace {

constexpr int kFullVolume = 0x80;

// The key a drum hit strikes: its kit piece's General MIDI key.
int DrumKey(const std::map<std::string, const music::DrumPiece*>& pieces,
            const PlayedEdge& note) {
  NoteColumnCell cell;
  cell.Key = note.Key;
  cell.Instrument = note.Instrument;
  return music::StruckDrum(pieces, cell).Key;
}

// A part's notes as its track plays them, written as their edges come:
// one player lets a key go before striking it again, so a note ends where
// its key is struck anew, and of notes of one key struck at once one
// sounds, as long as the longest. A note at no volume sounds not.
class PartKeys {
 public:
  explicit PartKeys(MidiFileWriter& file) : file_(file) {}

  void Take(const PlayedEdge& edge, int key, int velocity, int64_t tick) {
    const auto note = static_cast<uint8_t>(key);
    if (edge.Start) {
      if (velocity == 0) return;
      Held& held = keys_[key];
      if (!held.Sources.empty() && held.Start == edge.At) {
        held.Sources.push_back(edge.Source);
        return;
      }
      if (!held.Sources.empty()) file_.Note(tick, note, 0);
      file_.Note(tick, note, static_cast<uint8_t>(velocity));
      ++Notes;
      held = {edge.At, {edge.Source}};
      return;
    }
    const auto found = keys_.find(key);
    if (found == keys_.end()) return;
    std::vector<uint32_t>& sources = found->second.Sources;
    const auto source = std::find(sources.begin(), sources.end(), edge.Source);
    if (source == sources.end()) return;
    sources.erase(source);
    if (sources.empty()) file_.Note(tick, note, 0);
  }

  int32_t Notes = 0;

 private:
  struct Held {
    int64_t Start = 0;
    std::vector<uint32_t> Sources;  // the columns sounding the key
  };
  MidiFileWriter& file_;
  std::map<int, Held> keys_;
};

// Writes the track of `voice`; returns its notes.
int32_t WritePart(MidiFileWriter& file, const SongReading& model,
                  const ReadableVoice& voice, const MidiChannel& channel,
                  const MidiTimeMap& map, int64_t endTick) {
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  const auto pieces = voice.Drums
                          ? music::PiecesOfInstruments(voice.DrumOfInstrument)
                          : std::map<std::string, const music::DrumPiece*>{};
  file.BeginTrack({voice.Name, channel.Channel, channel.Program});
  PartKeys keys(file);
  WalkPlayedNotes(model, tracks, [&](const PlayedEdge& edge) {
    const int key = voice.Drums ? DrumKey(pieces, edge)
                                : PitchedMidiKey(edge.Key, voice.OctaveOffset);
    keys.Take(edge, key, MidiVelocity(edge.Volume), MidiTickAt(map, edge.At));
  });
  file.EndTrack(endTick);
  return keys.Notes;
}

// The meter, where a bar of it is a whole number of the file's quarters
// and its lines the file's: the score's value of a line is the file's.
std::optional<MidiTimeSignature> MeterOf(const ConversionSettings& settings,
                                         const MidiTimeMap& map) {
  if (map.Division % map.TicksPerLine != 0 ||
      settings.LineNoteValue != 4 * (map.Division / map.TicksPerLine))
    return std::nullopt;
  return MidiTimeSignature{settings.TimeSignatureNumerator,
                           settings.TimeSignatureDenominator};
}

void NoteSharedChannels(const std::vector<ReadableVoice>& voices,
                        const std::vector<MidiChannel>& channels,
                        std::vector<std::string>& notes) {
  for (size_t i = 0; i < voices.size(); ++i) {
    if (!channels[i].Wanted) continue;
    std::string note = "the part ";
    note += voices[i].Name;
    note += " plays on MIDI channel ";
    note += std::to_string(channels[i].Channel + 1);
    note += " with program ";
    note += std::to_string(*channels[i].Program + 1);
    note += " for its ";
    note += std::to_string(*channels[i].Wanted + 1);
    note += ": MIDI has fifteen channels for pitched parts";
    notes.push_back(std::move(note));
  }
}

}  // namespace

int MidiVelocity(int16_t level) {
  if (level == kNone) return 127;
  if (level <= 0) return 0;
  const int velocity = static_cast<int>(
      std::lround(std::min<int>(level, kFullVolume) * 127.0 / kFullVolume));
  return std::max(1, velocity);
}

int PitchedMidiKey(int key, int octaves) {
  int midi = key + 12 + 12 * octaves;
  while (midi > 127) midi -= 12;
  while (midi < 0) midi += 12;
  return midi;
}

ConversionStatistics WriteSongMidi(const SongReading& model,
                                   const ReadablePlan& plan,
                                   const ConversionSettings& settings,
                                   std::ostream& out,
                                   const std::string& outName,
                                   std::vector<std::string>& notes) {
  if (!model.Plays)
    throw std::logic_error("the song as MIDI is written from its playback");
  const Playback& plays = *model.Plays;
  const MidiTimeMap map = MidiTimeMapOf(plays);
  const std::vector<MidiChannel> channels = MidiChannelsOf(plan.Voices);
  NoteSharedChannels(plan.Voices, channels, notes);
  const int64_t endTick = plays.Lines * map.TicksPerLine;
  MidiFileWriter file(
      out, outName, static_cast<int32_t>(plan.Voices.size()) + 1, map.Division);
  file.WriteConductor(
      {plan.Title, map.Tempos, MeterOf(settings, map), endTick});
  ConversionStatistics statistics;
  statistics.Voices = static_cast<int32_t>(plan.Voices.size());
  const int64_t linesPerBar = std::max(1, ComputeLinesPerBar(settings));
  statistics.Bars =
      static_cast<int32_t>((plays.Lines + linesPerBar - 1) / linesPerBar);
  for (size_t i = 0; i < plan.Voices.size(); ++i)
    statistics.SoundingEvents +=
        WritePart(file, model, plan.Voices[i], channels[i], map, endTick);
  file.Finish();
  return statistics;
}

}  // namespace morvel
