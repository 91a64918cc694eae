// What the song document says about the song beyond its notes: its name,
// artist, tempo and meter, and the names of its tracks and instruments. Read
// from the part of the document before the pattern pool, as Renoise writes
// it; every value is optional, a song may leave any of them out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "song/song_lines.h"

namespace morvel {

/// An instrument's samples and which of them each key plays.
struct SampleMap {
  std::vector<std::string> Names;  ///< entry 0 is sample 0
  /// Per key (0 is C-0) the sample it plays, -1 for none; empty when the
  /// document maps no key, and every key plays sample 0.
  std::vector<int32_t> SampleOfKey;

  /// The name of the sample `key` plays; empty when none is named.
  std::string NameOfKey(int key) const;
};

/// The tempos Renoise plays, in beats a minute, and the one a new song of
/// Renoise's has: the one home of these numbers.
inline constexpr int32_t kLowestSongTempo = 32;
inline constexpr int32_t kHighestSongTempo = 999;
inline constexpr int32_t kDefaultSongTempo = 125;

/// Whether Renoise plays `tempo` beats a minute; written so that NaN fails.
constexpr bool IsPlayedTempo(double tempo) {
  return tempo >= kLowestSongTempo && tempo <= kHighestSongTempo;
}

struct SongData {
  std::string Name;    ///< SongName, XML entities decoded
  std::string Artist;  ///< Artist
  /// BeatsPerMin: NaN when it holds no number; Renoise writes
  /// kLowestSongTempo to kHighestSongTempo.
  std::optional<double> BeatsPerMinute;
  std::string BeatsPerMinuteText;  ///< as written, cut to 64 bytes
  std::optional<int32_t> LinesPerBeat;
  std::optional<int32_t> TicksPerLine;
  /// PlaybackEngineVersion: which of Renoise's timing models the song
  /// plays by (see TimingModelOf).
  std::optional<int32_t> PlaybackEngineVersion;
  std::optional<int32_t> SignatureNumerator;
  std::optional<int32_t> SignatureDenominator;
  /// Names of the sequencer tracks in order: entry 0 is track 1, the track
  /// the first "PatternTrack" block of every pattern holds.
  std::vector<std::string> TrackNames;
  /// Names of the instruments, entry 0 is instrument "00".
  std::vector<std::string> InstrumentNames;
  /// The doc_version of "<RenoiseSong doc_version=..>": which generation
  /// of effect command codes the patterns use.
  std::optional<int32_t> DocumentVersion;
  /// Every track of "<Tracks>" in order (sequencer, group, master and send
  /// tracks alike), as a sequence slot's muted tracks count them: the
  /// sequencer track it is (1 for the first), or 0 for the others.
  std::vector<int32_t> TrackSlots;
  /// Per sequencer track (entry 0 is track 1): its "<State>" is "Active",
  /// or it has none. Renoise writes "Off" or "Muted" for a silenced track.
  std::vector<bool> TrackActive;
  /// Per sequencer track (entry 0 is track 1), per note column (entry 0
  /// the first): "<NoteColumnStates>" lists it "Active". Renoise writes
  /// "Off" for a column switched off, which never sounds; a column the
  /// list leaves out is on.
  std::vector<std::vector<bool>> NoteColumnsActive;
  /// Per instrument (entry 0 is "00"): it certainly cannot sound (see
  /// InstrumentSources::CannotSound).
  std::vector<bool> InstrumentSilent;
  /// Per instrument (entry 0 is "00"): its samples and their keys, from
  /// "<SplitMap>" (older documents), "<SampleSplitMap>" or each sample's
  /// own "<Mapping>".
  std::vector<SampleMap> InstrumentSamples;
  /// The song's groove: "<ShuffleIsActive>", and its "<ShuffleAmount>"s
  /// in percent, each the delay of the second line of a pair of lines.
  bool ShuffleActive = false;
  std::vector<int32_t> ShuffleAmounts;
};

/// The groove's strength in percent: the mean of its amounts while it is
/// on; 0 when it is off or delays no line.
int32_t GrooveStrength(const SongData& song);

/// What one instrument of the document could sound with, as its lines show.
struct InstrumentSources {
  bool Samples = false;  ///< a "<Sample>" slot, loaded or not
  bool Plugin = false;   ///< a plugin named, or an alias of another's
  bool Midi = false;     ///< a MIDI output set up, or anything unknown there
  /// Which generators the instrument describes at all: a silence is sure
  /// only where all three are described and none holds anything.
  bool SampleSection = false, PluginSection = false, MidiSection = false;
  /// The MIDI element being read, for the fields inside it.
  bool InMidi = false;

  /// Every generator described, and none that could sound.
  bool CannotSound() const {
    return SampleSection && PluginSection && MidiSection && !Samples &&
           !Plugin && !Midi;
  }
};

/// Takes one trimmed line of an instrument into `sources`.
void ReadInstrumentSourceLine(std::string_view line,
                              InstrumentSources& sources);

SongData ReadSongData(const SongLines& lines);

/// Whether `name` is one Renoise gives a new track ("Track 01"): it says
/// nothing of what the track plays.
bool IsDefaultTrackName(std::string_view name);

/// `text` with XML's character references decoded (&amp; &lt; &gt; &quot;
/// &apos; &#N; &#xN;); unknown references are kept as they are.
std::string DecodeXmlText(std::string_view text);

}  // namespace morvel
