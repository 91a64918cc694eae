#include "run/song_midi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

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
            const PlayedNote& note) {
  NoteColumnCell cell;
  cell.Key = note.Key;
  cell.Instrument = note.Instrument;
  return music::StruckDrum(pieces, cell).Key;
}

// One player lets a key go before striking it again: of notes of one key
// begun at once the longest sounds, and a note ends where its key is
// struck anew.
void LetKeysGo(std::vector<MidiNoteSpan>& notes) {
  std::sort(notes.begin(), notes.end(),
            [](const MidiNoteSpan& a, const MidiNoteSpan& b) {
              return std::tie(a.Key, a.Start, b.End) <
                     std::tie(b.Key, b.Start, a.End);
            });
  for (size_t kept = 0, i = 1; i < notes.size(); ++i) {
    MidiNoteSpan& before = notes[kept];
    if (before.Key == notes[i].Key && before.Start == notes[i].Start) {
      notes[i].End = notes[i].Start;  // the longer one came first
      continue;
    }
    if (before.Key == notes[i].Key)
      before.End = std::min(before.End, notes[i].Start);
    kept = i;
  }
  std::erase_if(
      notes, [](const MidiNoteSpan& note) { return note.End <= note.Start; });
}

// The notes of `voice` as its MIDI track plays them.
std::vector<MidiNoteSpan> PartNotes(const ScoreModel& model,
                                    const ReadableVoice& voice,
                                    const MidiTimeMap& map) {
  std::vector<int> tracks = {voice.Track};
  tracks.insert(tracks.end(), voice.KitTracks.begin(), voice.KitTracks.end());
  const auto pieces = voice.Drums
                          ? music::PiecesOfInstruments(voice.DrumOfInstrument)
                          : std::map<std::string, const music::DrumPiece*>{};
  std::vector<MidiNoteSpan> notes;
  std::vector<PlayedNote> played;
  for (const int track : tracks) {
    played.clear();
    CollectPlayedNotes(model, track, played);
    for (const PlayedNote& note : played) {
      const int velocity = MidiVelocity(note.Volume);
      if (velocity == 0) continue;
      const int key = voice.Drums
                          ? DrumKey(pieces, note)
                          : PitchedMidiKey(note.Key, voice.OctaveOffset);
      notes.push_back({MidiTickAt(map, note.Start), MidiTickAt(map, note.End),
                       static_cast<uint8_t>(key),
                       static_cast<uint8_t>(velocity)});
    }
  }
  LetKeysGo(notes);
  return notes;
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

ConversionStatistics WriteSongMidi(const ScoreModel& model,
                                   const ReadableScore& plan,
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
  for (size_t i = 0; i < plan.Voices.size(); ++i) {
    const ReadableVoice& voice = plan.Voices[i];
    MidiTrackData track;
    track.Name = voice.Name;
    track.Channel = channels[i].Channel;
    track.Program = channels[i].Program;
    track.EndTick = endTick;
    track.Notes = PartNotes(model, voice, map);
    statistics.SoundingEvents += static_cast<int32_t>(track.Notes.size());
    file.WriteTrack(track);
  }
  file.Finish();
  return statistics;
}

}  // namespace morvel
