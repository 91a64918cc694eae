#include "verify/song_verify.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "core/atomic_file.h"
#include "core/child_process.h"
#include "core/lilypond_runner.h"
#include "core/temporary_files.h"
#include "verify/midi_comparison.h"
#include "verify/midi_notes.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;

}  // namespace

VerifyResult VerifyScore(
    const std::string& scoreText, const std::vector<VoiceNotes>& voices,
    const ConversionSettings& settings, const std::string& lilypond,
    const std::optional<std::string>& midi, std::optional<double> quarterTempo,
    std::optional<std::chrono::seconds> timeLimit,
    const std::vector<TimingPoint>& timing, int32_t midiScale) {
  VerifyResult result;
  std::optional<ScratchDirectory> scratch;
  std::string midiPath;
  if (midi) {
    midiPath = *midi;
  } else {
    scratch.emplace("morvel-verify-");
    const fs::path score = scratch->Path() / "score.ly";
    WriteFileAtomically(score.string(), scoreText);
    const EngraveOutcome engraved =
        Engrave(lilypond, score.string(), true, timeLimit);
    if (!engraved.Succeeded) {
      result.Problems = engraved.Errors;
      return result;
    }
    midiPath = (scratch->Path() / "score.midi").string();
  }
  try {
    std::vector<std::vector<MidiNote>> tracks = ReadMidiTracks(midiPath);
    for (std::vector<MidiNote>& track : tracks)
      for (MidiNote& note : track) {
        note.Start /= midiScale;
        note.Length /= midiScale;
      }
    CompareVoices(result, voices, tracks, settings);
    CompareTiming(result, midiPath, timing, "LilyPond", midiScale);
    if (quarterTempo) CompareTempo(result, midiPath, *quarterTempo, midiScale);
  } catch (const std::runtime_error& error) {
    result.Problems.push_back(error.what());
  }
  result.Passed = result.Problems.empty();
  return result;
}

VerifyResult VerifyMusicXml(const std::string& score,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const std::string& museScore,
                            const std::string& ending,
                            std::optional<std::chrono::seconds> timeLimit,
                            const std::vector<TimingPoint>& timing) {
  VerifyResult result;
  result.Player = "MuseScore";
  ScratchDirectory scratch("morvel-verify-");
  // MuseScore tells the container from the text by the file's ending.
  const fs::path file = scratch.Path() / ("score" + ending);
  const fs::path midi = scratch.Path() / "score.mid";
  WriteFileAtomically(file.string(), score);
  ProgramLimits limits;
  limits.TimeLimit = timeLimit ? *timeLimit : DefaultTimeLimit(score.size());
  // MuseScore needs no screen for this, but Qt asks for one unless told.
  limits.Environment = {"QT_QPA_PLATFORM=offscreen"};
  // The scratch paths are absolute, so no argument can read as an option.
  const ProgramOutcome ran =
      RunProgram({museScore, "-o", midi.string(), file.string()}, limits);
  std::error_code ignored;
  std::string failure = ProgramFailure(museScore, ran, limits);
  if (failure.empty() && !fs::is_regular_file(midi, ignored))
    failure = museScore + " ended without writing a MIDI file";
  if (!failure.empty()) {
    result.Problems.push_back(museScore +
                              " could not play the MusicXML score"
                              " into MIDI: " +
                              failure);
    std::istringstream lines(ran.Errors);
    for (std::string line; std::getline(lines, line);)
      if (line.find_first_not_of(" \t\r") != std::string::npos)
        result.Problems.push_back(line);
    return result;
  }
  try {
    CompareVoices(result, voices, ReadMidiTracks(midi.string()), settings,
                  "MuseScore", kMuseScoreSlack);
    CompareTiming(result, midi.string(), timing, "MuseScore");
  } catch (const std::runtime_error& error) {
    result.Problems.push_back(error.what());
  }
  result.Passed = result.Problems.empty();
  return result;
}

VerifyResult PlayAndCompare(const std::string& scoreText,
                            const std::vector<VoiceNotes>& voices,
                            const ConversionSettings& settings,
                            const ScorePlay& player,
                            std::optional<std::chrono::seconds> timeLimit) {
  if (player.MusicXml)
    return VerifyMusicXml(scoreText, voices, settings, player.Program,
                          player.Ending, timeLimit);
  return VerifyScore(scoreText, voices, settings, player.Program, std::nullopt,
                     std::nullopt, timeLimit);
}

}  // namespace morvel
