/*
 * Turns tempos and notes into the bytes of a MIDI file on a stream. The constructor writes the
 * header, then the conductor's track is built in memory and written whole, and each further track
 * runs through BeginTrack, Note and EndTrack before Finish checks the count. The open track
 * gathers in pending_, with now_ holding the tick of its last event so that each event is stored
 * as a delta. On a stream that can seek, full buffers are spilled early and the chunk's length is
 * filled in at the end.
 */
#include "notation/midi_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace morvel {
namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kTrackName = 0x03;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kSetTempo = 0x51;
constexpr uint8_t kTimeSignature = 0x58;

// Writes the lowest `size` bytes of the value, highest first, and drops bits above them: 6 in four
// bytes is 00 00 00 06.
void PutBigEndian(std::string& bytes, uint64_t value, int size) {
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
    bytes += static_cast<char>((value >> shift) & 0xFF);
}

// A variable-length quantity: seven bits a byte, the high bit set on all
// but the last.
void PutVariable(std::string& bytes, uint64_t value) {
  // Ten bytes are enough for 64 bits at seven a byte. The groups are gathered lowest first and
  // written in reverse: 200 is held as 48, 81 in hex and comes out as 81 48.
  char held[10];
  int count = 0;
  held[count++] = static_cast<char>(value & 0x7F);
  while ((value >>= 7) != 0)
    held[count++] = static_cast<char>(0x80 | (value & 0x7F));
  while (count > 0) bytes += held[--count];
}

void PutMeta(std::string& bytes, uint8_t type, const std::string& data) {
  bytes += static_cast<char>(kMeta);
  bytes += static_cast<char>(type);
  PutVariable(bytes, data.size());
  bytes += data;
}

// Writes the meta events of the conductor's track in order of their ticks,
// each after the delta from the one before.
class TrackBytes {
 public:
  void At(int64_t tick) {
    PutVariable(bytes_,
                static_cast<uint64_t>(std::max<int64_t>(0, tick - now_)));
    // The clock never runs back: an event at an earlier tick gets a delta of 0 and sounds at the
    // current one.
    now_ = std::max(now_, tick);
  }
  void Meta(int64_t tick, uint8_t type, const std::string& data) {
    At(tick);
    PutMeta(bytes_, type, data);
  }
  std::string End(int64_t tick) {
    Meta(std::max(tick, now_), kEndOfTrack, "");
    return std::move(bytes_);
  }

 private:
  std::string bytes_;
  int64_t now_ = 0;
};

// The tempo event has three bytes for its value, so the clamp keeps the high bits from being cut
// off; 500000 becomes 07 A1 20 in hex.
std::string TempoData(int64_t micros) {
  std::string data;
  PutBigEndian(data,
               static_cast<uint64_t>(
                   std::clamp<int64_t>(micros, 1, kLongestMidiQuarter)),
               3);
  return data;
}

std::string MeterData(const MidiTimeSignature& meter) {
  // The format stores the denominator as a power of two: 8 gives 3. A value between two powers
  // takes the lower one, and anything below 2 gives 0.
  int power = 0;
  while ((1 << (power + 1)) <= meter.Denominator) ++power;
  std::string data;
  data += static_cast<char>(meter.Numerator);
  data += static_cast<char>(power);
  data += static_cast<char>(24);  // MIDI clocks a metronome click
  data += static_cast<char>(8);   // 32nd notes a quarter
  return data;
}

// Bytes a track holds before they are written to a stream that can go
// back to its length.
constexpr size_t kSpillBytes = size_t{1} << 16;

}  // namespace

MidiFileWriter::MidiFileWriter(std::ostream& out, std::string name,
                               int32_t tracks, int32_t division)
    : out_(out), name_(std::move(name)), tracks_(tracks) {
  std::string header = "MThd";
  PutBigEndian(header, 6, 4);
  PutBigEndian(header, 1, 2);  // format 1: tracks played at once
  PutBigEndian(header, static_cast<uint64_t>(tracks), 2);
  PutBigEndian(
      header, static_cast<uint64_t>(std::clamp(division, 1, kMostMidiDivision)),
      2);
  out_.write(header.data(), static_cast<std::streamsize>(header.size()));
}

void MidiFileWriter::Fail(const std::string& why) const {
  std::string text = "cannot write the MIDI file ";
  text += name_;
  if (!why.empty()) {
    text += ": ";
    text += why;
  }
  throw std::runtime_error(text);
}

void MidiFileWriter::WriteChunk(const std::string& bytes) {
  std::string head = "MTrk";
  PutBigEndian(head, bytes.size(), 4);
  // Cleared first so that a failure reports the error of this write and not one left by an earlier
  // call.
  errno = 0;
  out_.write(head.data(), static_cast<std::streamsize>(head.size()));
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ++written_;
  if (!out_) Fail(errno != 0 ? std::strerror(errno) : "");
}

void MidiFileWriter::WriteConductor(const MidiConductor& conductor) {
  TrackBytes track;
  if (!conductor.Title.empty()) track.Meta(0, kTrackName, conductor.Title);
  if (conductor.Meter)
    track.Meta(0, kTimeSignature, MeterData(*conductor.Meter));
  for (const MidiTempo& tempo : conductor.Tempos)
    track.Meta(tempo.Tick, kSetTempo, TempoData(tempo.Micros));
  WriteChunk(track.End(conductor.EndTick));
}

void MidiFileWriter::BeginTrack(const MidiTrackHead& head) {
  pending_.clear();
  length_ = 0;
  now_ = 0;
  // No status byte is 0, so the first note of the track always writes its own.
  running_ = 0;
  channel_ = static_cast<uint8_t>(head.Channel & 0x0F);
  // A stream without positions answers -1 here, which keeps the whole track in pending_ until
  // EndTrack.
  chunk_ = out_.tellp();
  // The four zeros hold the place of the length that EndTrack writes. The explicit size of 8 is
  // needed because the string would otherwise end at the first zero.
  if (chunk_ >= 0) Put(std::string("MTrk\0\0\0\0", 8));
  if (!head.Name.empty()) {
    PutVariable(pending_, 0);
    PutMeta(pending_, kTrackName, head.Name);
  }
  if (head.Program) {
    PutVariable(pending_, 0);
    pending_ += static_cast<char>(kProgramChange | channel_);
    pending_ += static_cast<char>(*head.Program & 0x7F);
  }
}

void MidiFileWriter::Note(int64_t tick, uint8_t key, uint8_t velocity) {
  PutVariable(pending_,
              static_cast<uint64_t>(std::max<int64_t>(0, tick - now_)));
  now_ = std::max(now_, tick);
  // A note-on of no velocity ends a note: one status for every event.
  const auto status = static_cast<uint8_t>(kNoteOn | channel_);
  // Running status: the byte is left out while it repeats. On channel 0, two notes at tick 0 begin
  // 00 90 and then just 00, each followed by key and velocity.
  if (status != running_) pending_ += static_cast<char>(status);
  running_ = status;
  pending_ += static_cast<char>(key & 0x7F);
  pending_ += static_cast<char>(velocity & 0x7F);
  if (chunk_ >= 0 && pending_.size() >= kSpillBytes) Spill();
}

void MidiFileWriter::EndTrack(int64_t tick) {
  PutVariable(pending_,
              static_cast<uint64_t>(std::max<int64_t>(0, tick - now_)));
  PutMeta(pending_, kEndOfTrack, "");
  if (chunk_ < 0) {
    WriteChunk(pending_);
    pending_.clear();
    return;
  }
  Spill();
  const std::streamoff end = out_.tellp();
  std::string length;
  PutBigEndian(length, length_, 4);
  // The length stands right after the four letters of the chunk's name. The position must return
  // to the end afterwards, or the next track would overwrite this one.
  out_.seekp(chunk_ + 4);
  out_.write(length.data(), 4);
  out_.seekp(end);
  ++written_;
  if (!out_) Fail(errno != 0 ? std::strerror(errno) : "");
}

void MidiFileWriter::Put(const std::string& bytes) {
  errno = 0;
  out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out_) Fail(errno != 0 ? std::strerror(errno) : "");
}

void MidiFileWriter::Spill() {
  Put(pending_);
  // Counts only what passed through pending_; the chunk's eight-byte head went straight to Put and
  // is no part of the length.
  length_ += pending_.size();
  pending_.clear();
}

void MidiFileWriter::Finish() {
  out_.flush();
  if (!out_) Fail("");
  // The header stated the track count before any track existed, so a mismatch can only be found
  // here.
  if (written_ != tracks_) {
    std::string why = std::to_string(written_);
    why += " of ";
    why += std::to_string(tracks_);
    why += " tracks written";
    Fail(why);
  }
}

}  // namespace morvel
