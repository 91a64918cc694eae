/*
 * Derives a lead sheet from a readable conversion that is already planned. PlanLeadSheet picks the
 * lead voice, has the chords worked out from the whole score and narrows a copy of the plan to
 * that voice; WriteLeadSheet writes that plan through the same writer as other scores.
 * StageLeadSheet joins the two and leaves the file closed in the caller's queue, where it waits to
 * be committed. Path building and the removal of an earlier sheet share LeadSheetPath, so they
 * agree on the name.
 */
#include "run/lead_sheet.h"

#include <filesystem>

#include "music/instruments.h"
#include "music/score_builder.h"
#include "music/score_chords.h"
#include "plan/lead_voice.h"
#include "run/chosen_score.h"

namespace morvel {

std::string LeadSheetPath(const std::string& scorePath, ScoreFormat format) {
  // Only the last ending is dropped and the format supplies the new one, so "song.xml" written as
  // MusicXML gives "song-lead.musicxml".
  const std::filesystem::path score(scorePath);
  return (score.parent_path() / (score.stem().string() + "-lead" +
                                 std::string(FormatOf(format).Ending)))
      .string();
}

void RemoveEarlierLeadSheet(const std::string& scorePath, ScoreFormat format) {
  namespace fs = std::filesystem;
  const fs::path sheet = LeadSheetPath(scorePath, format);
  std::error_code error;
  // The link test has to come first, as is_regular_file follows links and would accept one that
  // points to a file. With the error code a missing or unreadable sheet is passed over without
  // throwing.
  if (fs::is_symlink(sheet, error) || !fs::is_regular_file(sheet, error))
    return;
  fs::remove(sheet, error);
}

std::vector<music::ScoreChord> FullScoreChords(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan) {
  // The request carries the full plan with all its voices: chords taken from the lead voice alone
  // would miss the harmony of the others.
  music::ScoreRequest request;
  request.Plan = &plan;
  request.BeatRhythm = choices.Readable.BeatRhythm;
  std::vector<std::string> notes;  // the full score reported them
  const music::Score score =
      music::BuildScoreHead(model, settings, choices.Tracks, request, notes);
  return music::ScoreChords(model, score);
}

ReadablePlan LeadSheetPlan(const ReadablePlan& plan, size_t lead,
                           std::vector<music::ScoreChord> chords) {
  ReadablePlan sheet = plan;
  // `lead` is an index into the voices of `plan`; at() throws if it is out of range. The full plan
  // stays untouched, as the full score uses it too.
  sheet.Voices = {plan.Voices.at(lead)};
  ReadableVoice& voice = sheet.Voices.front();
  // `voice` is the copy inside `sheet`, so changing its transposition below does not reach the
  // full score's part.
  sheet.Instrument = "Lead sheet: " + voice.Name;
  // Every player reads a lead sheet, and its chords, at concert pitch.
  if (const music::Instrument* plays = music::FindInstrument(voice.Instrument))
    voice.Transposition = music::WrittenTransposition(*plays, false);
  sheet.Chords = std::move(chords);
  sheet.LeadSheet = true;
  return sheet;
}

std::optional<ReadablePlan> PlanLeadSheet(const SongReading& model,
                                          const RunChoices& choices,
                                          const ConversionSettings& settings,
                                          const ReadablePlan& plan) {
  const std::optional<size_t> lead =
      LeadVoice(model, plan, choices.Arranged ? &*choices.Arranged : nullptr);
  // No lead voice means no sheet, and the chords are then not worked out at all.
  if (!lead) return std::nullopt;
  return LeadSheetPlan(plan, *lead,
                       FullScoreChords(model, choices, settings, plan));
}

void WriteLeadSheet(const SongReading& model, const RunChoices& choices,
                    const ConversionSettings& settings,
                    const ReadablePlan& leadPlan, std::ostream& out,
                    const std::string& outName) {
  // A copy is changed, so the caller's choices keep their own Readable setting while the sheet is
  // written as a readable score.
  RunChoices sheet = choices;
  sheet.Readable.Enabled = true;
  std::vector<std::string> notes;  // the full score reported them
  WriteChosenScore(model, sheet, settings, leadPlan, {}, out, outName, notes);
}

std::optional<StagedLeadSheet> StageLeadSheet(
    const SongReading& model, const RunChoices& choices,
    const ConversionSettings& settings, const ReadablePlan& plan,
    const std::string& scorePath, const std::string& songPath,
    std::deque<AtomicFile>& staged, LinkPolicy links) {
  std::optional<ReadablePlan> sheet =
      PlanLeadSheet(model, choices, settings, plan);
  if (!sheet) return std::nullopt;
  StagedLeadSheet written{LeadSheetPath(scorePath, choices.Format),
                          std::move(*sheet)};
  // The reference goes into the caller's deque, where adding at the end leaves files staged
  // earlier in place. If writing throws, the entry remains there uncommitted.
  AtomicFile& file = staged.emplace_back(written.Path, songPath, links);
  WriteLeadSheet(model, choices, settings, written.Plan, file.Stream(),
                 written.Path);
  // Closing ends the writing but does not put the file in place; the caller does that, together
  // with the score.
  file.Close();
  return written;
}

}  // namespace morvel
