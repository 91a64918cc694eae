// For the tests of MusicXML scores and their compressed container: the
// MusicXML 4.0 schema, used in place, xmllint to validate against it, and
// documents flattened so that expectations read as one line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/lilypond.h"

namespace morvel::test {

/// The schema's folder (musicxml.xsd, container.xsd, catalog.xml).
std::filesystem::path MusicXmlSchemaDir();

/// Whether `program` is on PATH.
bool Installed(const std::string& program);

/// What is missing of the schema and of `programs`; empty when all is there.
std::string MissingTool(const std::vector<std::string>& programs);

/// xmllint's complaints about `document` against the schema file `schema`
/// of the schema's folder; empty when it validates.
std::string SchemaProblems(const std::filesystem::path& document,
                           const std::string& schema = "musicxml.xsd");

/// `xml` with the indentation and line ends taken out.
std::string FlatXml(const std::string& xml);

}  // namespace morvel::test

/// Skips the test (or, under CI, fails it) when a real consumer is missing.
#define REQUIRE_TOOLS(...)                                                    \
  if (const std::string missing = ::morvel::test::MissingTool({__VA_ARGS__}); \
      !missing.empty()) {                                                     \
    if (::morvel::test::CorpusRequired()) FAIL() << missing << " (CI=true)";  \
    GTEST_SKIP() << missing;                                                  \
  }
