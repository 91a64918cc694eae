// The compressed MusicXML container as its readers take it: read back with
// libzip and byte by byte, validated with xmllint; and its failures.
#include "run/musicxml_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "core/song_document_error.h"
#include "run/pipeline.h"
#include "support/musicxml_schema.h"
#include "support/song_builder.h"

namespace morvel {
namespace {

namespace fs = std::filesystem;
using test::FixtureTrack;

struct LocalHeader {
  std::string Name;
  int VersionNeeded = 0;
  int ExtraLength = 0;
  size_t DataOffset = 0;
};

int Word(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         static_cast<unsigned char>(bytes[at + 1]) << 8;
}

uint32_t Long(const std::string& bytes, size_t at) {
  return static_cast<uint32_t>(Word(bytes, at)) |
         static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

// The local headers one after the other from the start of the file, as a
// reader that does not look at the central directory first meets them.
std::vector<LocalHeader> LocalHeaders(const std::string& bytes) {
  std::vector<LocalHeader> headers;
  size_t at = 0;
  while (at + 30 <= bytes.size() && bytes.compare(at, 4, "PK\x03\x04") == 0) {
    LocalHeader header;
    const int nameLength = Word(bytes, at + 26);
    header.VersionNeeded = Word(bytes, at + 4);
    header.ExtraLength = Word(bytes, at + 28);
    header.Name = bytes.substr(at + 30, static_cast<size_t>(nameLength));
    header.DataOffset = at + 30 + static_cast<size_t>(nameLength) +
                        static_cast<size_t>(header.ExtraLength);
    at = header.DataOffset + Long(bytes, at + 18);  // compressed size
    headers.push_back(std::move(header));
  }
  return headers;
}

// The score of `document` in `format`, in memory.
std::string Convert(const std::string& document, ScoreFormat format,
                    bool readable) {
  ReadableRequest request;
  request.Enabled = readable;
  request.FileTitle = "tune";
  RunChoices choices = OpenRun({}, {}, request).Choices;
  choices.Format = format;
  std::ostringstream out;
  const ConversionResult result =
      ConvertDocument(document, choices, {2026, "x"},
                      {"tune.mxl", [&out]() -> std::ostream& { return out; }});
  EXPECT_TRUE(result.HasScore);
  return std::move(out).str();
}

// One pattern of two chords and a rest, played `times` times.
std::string Tune(int times) {
  return test::MakeSongDocument(
      {{16,
        {FixtureTrack{{{0, {"C-4", "E-4"}}, {4, {"G-4"}}, {12, {"OFF"}}}},
         FixtureTrack{{{2, {"A-2"}}, {10, {"D-3"}}}}}}},
      std::vector<int>(static_cast<size_t>(times), 0));
}

TEST(MxlContainer, HoldsTheMusicXmlScoreAsTheContainerRulesSay) {
  REQUIRE_TOOLS("xmllint");
  struct Case {
    const char* Name;
    std::string Document;
    bool Readable;
  };
  const Case cases[] = {
      {"default form", Tune(1), false},
      {"readable form", Tune(2), true},
      // Many chunks of text: the writer waits for the deflating thread.
      {"a score longer than the chunks in flight", Tune(400), false},
  };
  const test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string mxl = Convert(c.Document, ScoreFormat::Mxl, c.Readable);
    const std::string text =
        Convert(c.Document, ScoreFormat::MusicXml, c.Readable);

    // The media type at a fixed offset: first, stored, no extra field.
    const std::vector<LocalHeader> headers = LocalHeaders(mxl);
    ASSERT_EQ(3u, headers.size());
    EXPECT_EQ("mimetype", headers[0].Name);
    EXPECT_EQ(0, headers[0].ExtraLength);
    EXPECT_EQ(38u, headers[0].DataOffset);
    EXPECT_EQ(std::string(kMxlMediaType), mxl.substr(38, kMxlMediaType.size()));
    // MuseScore 3 refuses an entry that needs ZIP 4.5 (Zip64).
    for (const LocalHeader& header : headers)
      EXPECT_LE(header.VersionNeeded, 20) << header.Name;

    const std::vector<test::ZipEntry> entries = test::ReadZip(mxl);
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("mimetype", entries[0].Name);
    EXPECT_FALSE(entries[0].Deflate);
    EXPECT_EQ(std::string(kMxlMediaType), entries[0].Data);
    EXPECT_EQ(std::string(kContainerXmlEntry), entries[1].Name);
    EXPECT_NE(std::string::npos,
              entries[1].Data.find(
                  "<rootfile full-path=\"score.musicxml\" media-type=\""
                  "application/vnd.recordare.musicxml+xml\"/>"))
        << entries[1].Data;
    EXPECT_EQ("score.musicxml", entries[2].Name);
    EXPECT_TRUE(entries[2].Deflate);
    // The same score, its lines not indented.
    std::string unindented;
    for (size_t start = 0; start < text.size();) {
      const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
      const size_t first = text.find_first_not_of(' ', start);
      unindented.append(text, first, end - first);
      start = end;
    }
    EXPECT_TRUE(entries[2].Data == unindented)
        << "the score differs from --format musicxml's";

    const fs::path container = dir.Path() / "container.xml";
    const fs::path score = dir.Path() / "score.musicxml";
    test::WriteFile(container, entries[1].Data);
    test::WriteFile(score, entries[2].Data);
    EXPECT_EQ("", test::SchemaProblems(container, "container.xsd"));
    EXPECT_EQ("", test::SchemaProblems(score));
  }
}

TEST(MxlContainer, AFailureEndsTheRunWithItsOwnError) {
  // The second voice's row at line 8 claims a negative line index: writing
  // fails after the first voice filled many chunks.
  std::string malformed = Tune(400);
  const size_t secondTrack = malformed.rfind("<Line index=\"10\"");
  malformed.replace(secondTrack, 16, "<Line index=\"-10\"");
  try {
    Convert(malformed, ScoreFormat::Mxl, false);
    FAIL() << "a negative line index went unnoticed";
  } catch (const SongDocumentError& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what()).find("negative line index"))
        << error.what();
  }

  // The archive cannot be written: the reason comes through whether the
  // writer or the end of the score meets it first.
  for (const int times : {1, 400}) {
    SCOPED_TRACE(std::to_string(times) + " patterns");
    RunChoices choices = OpenRun({}, {}).Choices;
    choices.Format = ScoreFormat::Mxl;
    std::ofstream full("/dev/full", std::ios::binary);
    try {
      ConvertDocument(
          Tune(times), choices, {2026, "x"},
          {"full.mxl", [&full]() -> std::ostream& { return full; }});
      FAIL() << "a full disk went unnoticed";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string::npos,
                std::string(error.what()).find("cannot write full.mxl: "))
          << error.what();
      EXPECT_NE(std::string::npos,
                std::string(error.what()).find("No space left on device"))
          << error.what();
    }
  }
}

}  // namespace
}  // namespace morvel
