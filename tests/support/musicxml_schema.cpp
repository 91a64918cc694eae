/*
 * Checks MusicXML files by running xmllint through the shell, and flattens XML text for
 * comparison. MissingTool should pass first: SchemaProblems returns whatever a failing command
 * printed, so a missing xmllint would read like a complaint about the document.
 */
#include "support/musicxml_schema.h"

namespace morvel::test {

namespace fs = std::filesystem;

fs::path MusicXmlSchemaDir() { return MORVEL_MUSICXML_SCHEMA_DIR; }

bool Installed(const std::string& program) {
  return RunCommand("command -v " + ShellQuote(program) + " >/dev/null 2>&1")
             .ExitCode == 0;
}

std::string MissingTool(const std::vector<std::string>& programs) {
  if (!fs::is_regular_file(MusicXmlSchemaDir() / "musicxml.xsd"))
    return "no MusicXML schema at " + MusicXmlSchemaDir().string();
  for (const std::string& program : programs)
    if (!Installed(program)) return program + " is not installed";
  return {};
}

std::string SchemaProblems(const fs::path& document,
                           const std::string& schema) {
  // With --nonet nothing is fetched from the network, so the catalog has to lead imported schemas
  // to local copies. xmllint complains on standard error, which 2>&1 folds into the output that
  // RunCommand returns.
  const std::string command =
      "XML_CATALOG_FILES=" +
      ShellQuote((MusicXmlSchemaDir() / "catalog.xml").string()) +
      " xmllint --nonet --noout --schema " +
      ShellQuote((MusicXmlSchemaDir() / schema).string()) + " " +
      ShellQuote(document.string()) + " 2>&1";
  const CommandResult result = RunCommand(command);
  return result.ExitCode == 0 ? std::string() : result.Output;
}

std::string FlatXml(const std::string& xml) {
  std::string flat;
  bool lineStart = true;
  for (const char c : xml) {
    if (c == '\n') {
      lineStart = true;
      continue;
    }
    // Only spaces that open a line go; tabs and inner spaces stay, so "<a>\n  <b>x y</b>\n"
    // becomes "<a><b>x y</b>".
    if (lineStart && c == ' ') continue;
    lineStart = false;
    flat += c;
  }
  return flat;
}

}  // namespace morvel::test
