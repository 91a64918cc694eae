// Shared by the command-line tests: running morvel-convert and looking at
// what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/lilypond.h"
#include "support/song_builder.h"

namespace morvel::cli::test {

using namespace morvel::test;

struct ProgramRun {
  int ExitCode = -1;
  std::string Out;
  std::string Errors;
};

/// Runs morvel-convert with `arguments` (already quoted for the shell);
/// `environment` goes before the program, e.g. "PATH=/nowhere".
inline ProgramRun RunConvert(const std::string& arguments,
                             const std::string& environment = "") {
  const TempDir scratch;
  const std::filesystem::path errors = scratch.Path() / "stderr";
  const std::string command =
      (environment.empty() ? "" : "env " + environment + " ") +
      ShellQuote(MORVEL_CONVERT_PATH) + " " + arguments + " 2>" +
      ShellQuote(errors.string());
  const CommandResult result = RunCommand(command);
  return {result.ExitCode, result.Output, ReadFile(errors)};
}

inline std::string Quoted(const std::filesystem::path& path) {
  return ShellQuote(path.string());
}

/// Names of the entries of `directory`, sorted, joined by blanks.
inline std::string Listing(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory))
    names.push_back(item.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : " ") + name;
  return text;
}

}  // namespace morvel::cli::test
