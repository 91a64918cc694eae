// The song as Renoise plays it, beside the song as written: which lines of
// each sequence entry play (a pattern break skips the rest of its pattern
// and starts the next entry at a given line), which tracks each sequence
// slot mutes, where the song's sections start, and the tempo and lines per beat
// in force at every played line. Read from the effect columns of every pattern
// track, the master and send tracks included, and from the pattern sequence.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/song_data.h"
#include "song/song_index.h"
#include "song/song_lines.h"

namespace morvel {

/// The lines one sequence entry plays of its pattern. Small and flat, as a
/// song may hold hundreds of thousands of entries: what a slot mutes and
/// the name of a section it starts are kept once in the Playback.
struct PlayedEntry {
  int64_t FirstLine = 0;  ///< where the break before it sent play
  /// After the line of a break or a stop, else the length; FirstLine
  /// after a stop in an earlier entry.
  int64_t EndLine = 0;
  /// The tracks silent in this slot, muted in the sequence or not active in
  /// the song: Playback::MutedSets at this index (0: those of every slot).
  int32_t Muted = 0;
  /// The section the entry starts, at this index of Playback::SectionNames;
  /// -1 where it starts none.
  int32_t Section = -1;

  bool operator==(const PlayedEntry&) const = default;
};

/// How long a line lasts. Speed: 2.5 x TicksPerLine / BeatsPerMinute
/// seconds, 24 ticks to a beat, lines per beat telling only how the song is
/// shown (Renoise's playback engines before the fourth). LinesPerBeat:
/// 60 / (BeatsPerMinute x LinesPerBeat) seconds, whatever the ticks.
enum class TimingModel { Speed, LinesPerBeat };

/// The timing model `song` plays by.
TimingModel TimingModelOf(const SongData& song);

/// The speed from a played line on, counted from the song's start, as the
/// song gives it.
struct TempoChange {
  int64_t Line = 0;
  double BeatsPerMinute = 125;
  int32_t LinesPerBeat = 4;
  int32_t TicksPerLine = 12;
  TimingModel Model = TimingModel::LinesPerBeat;
  /// A pattern delay: the line at Line lasts 1 + HeldLines lines; the
  /// change on the next line lets it go.
  int32_t HeldLines = 0;

  bool operator==(const TempoChange&) const = default;
};

/// Lines played a minute at `tempo`.
double LinesPerMinute(const TempoChange& tempo);

/// Which effect command codes a song's patterns use: letters (ZT, ZL, ZK,
/// ZD, ZB) from document version 31 on, numbers (F0, F1, F2, FD, FB)
/// before.
enum class CommandCodes { Numbers, Letters };

struct Playback {
  std::vector<PlayedEntry> Entries;  ///< one per sequence entry
  /// Each set of tracks (1 for the first) that slots silence, once; the
  /// first the tracks not active in the song, which every slot silences.
  std::vector<std::vector<int>> MutedSets{{}};
  /// The names of the sections entries start, XML entities decoded
  /// ("Untitled Section" is Renoise's for one not named).
  std::vector<std::string> SectionNames;
  std::vector<TempoChange> Tempos;  ///< the first at line 0, the header's
  int64_t Lines = 0;                ///< lines played in all
  /// Per track (entry 0 is track 1), per note column (entry 0 the first):
  /// switched off in the song, so never heard. Empty for a track whose
  /// columns are all on; a column beyond its track's list is on.
  std::vector<std::vector<bool>> OffColumns;
  /// The generation of command codes the song's patterns are written in.
  CommandCodes Codes = CommandCodes::Letters;

  bool operator==(const Playback&) const = default;
};

CommandCodes CodesOfVersion(int32_t documentVersion);

/// Reads how `lines` plays. `song` gives the header's tempo, the timing
/// model, the track list the muted slots count in, the tracks' states and
/// the generation of command codes. A song without a sequence plays
/// nothing; the entries after a stop play no line.
Playback ReadPlayback(const SongLines& lines, const SongIndex& index,
                      const SongData& song);

/// The tracks `entry` of `playback` silences.
const std::vector<int>& MutedTracksOf(const Playback& playback,
                                      const PlayedEntry& entry);

/// Whether `entry` of `playback` silences track `track`.
bool IsMuted(const Playback& playback, const PlayedEntry& entry, int track);

/// Whether `entry` starts a section of the song.
inline bool StartsSection(const PlayedEntry& entry) {
  return entry.Section >= 0;
}

/// The name of the section `entry` of `playback` starts; empty where it
/// starts none.
std::string_view SectionNameOf(const Playback& playback,
                               const PlayedEntry& entry);

/// The note columns of track `track` switched off, none when all are on.
const std::vector<bool>* OffColumnsOf(const Playback* playback, int track);

/// Seconds from the song's start to the start of played line `line`.
double SecondsAt(const Playback& playback, double line);

}  // namespace morvel
