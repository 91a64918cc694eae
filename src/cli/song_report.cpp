/*
 * Condenses the reports of a run into an exit status and one line of text. Both work from each
 * report's status alone, apart from the song names quoted in the line, and neither changes the
 * reports.
 */
#include "cli/song_report.h"

#include <filesystem>

namespace morvel::cli {

const char* StatusName(SongStatus status) {
  switch (status) {
    case SongStatus::Converted:
      return "converted";
    case SongStatus::NoScore:
      return "no-score";
    case SongStatus::CheckFailed:
      return "check-failed";
    case SongStatus::Error:
      return "error";
  }
  return "error";
}

int ExitStatus(const std::vector<SongReport>& reports) {
  int status = 0;
  for (const SongReport& report : reports) {
    // No other status outranks an error, so the search ends here; a lesser failure sets 1 and
    // looks on.
    if (report.Status == SongStatus::Error) return 3;
    if (report.Status != SongStatus::Converted) status = 1;
  }
  return status;
}

std::string SummaryLine(const std::vector<SongReport>& reports) {
  struct Group {
    SongStatus Status;
    const char* Words;
    std::vector<std::string> Songs;
  };
  // The order here is the order in the line, whatever the order of the reports.
  std::vector<Group> groups = {
      {SongStatus::Converted, "converted", {}},
      {SongStatus::CheckFailed, "failed LilyPond's check", {}},
      {SongStatus::NoScore, "without a score", {}},
      {SongStatus::Error, "ended with an error", {}}};
  for (const SongReport& report : reports)
    for (Group& group : groups)
      if (group.Status == report.Status)
        group.Songs.push_back(
            std::filesystem::path(report.Song).filename().string());
  std::string line = std::to_string(reports.size()) +
                     (reports.size() == 1 ? " song: " : " songs: ");
  bool first = true;
  for (const Group& group : groups) {
    // Empty groups are left out except the converted one, so a run without success still reads "2
    // songs: 0 converted, 2 without a score (a.xrns, b.xrns)".
    if (group.Songs.empty() &&
        !(first && group.Status == SongStatus::Converted))
      continue;
    if (!first) line += ", ";
    first = false;
    line += std::to_string(group.Songs.size()) + " " + group.Words;
    if (group.Status == SongStatus::Converted || group.Songs.empty()) continue;
    line += " (";
    for (size_t i = 0; i < group.Songs.size(); ++i)
      line += (i > 0 ? ", " : "") + group.Songs[i];
    line += ")";
  }
  return line;
}

}  // namespace morvel::cli
