/*
 * Checks the exact bytes XmlEscape and XmlWriter produce, using string streams as targets.
 * Escaping is tested alone first; the writer tests then cover layout, long pieces and deep
 * nesting, and last the exceptions for unbalanced elements and a failed stream. Since the writer
 * gathers text in a buffer of its own, a stream's text is compared only after Finish.
 */
#include "notation/xml_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>

namespace morvel {
namespace {

TEST(XmlEscape, EscapesMarkupKeepsUtf8AndReplacesWhatXmlCannotHold) {
  struct Case {
    const char* name;
    // A std::string, since a C string would end at the NUL of one case.
    std::string text;
    std::string expected;
  };
  // U+FFFD replaces each rejected byte, not each sequence: the two bytes E2 82 give two, the three
  // bytes ED A0 80 give three. Literals are split before a "b" because a hex escape would take
  // that letter as another digit.
  const Case cases[] = {
      {"plain", "Lift Off", "Lift Off"},
      {"markup", "a & b < c > d", "a &amp; b &lt; c &gt; d"},
      {"quotes", "\"x\" 'y'", "&quot;x&quot; &apos;y&apos;"},
      {"entity stays text", "&amp;", "&amp;amp;"},
      {"two and four byte UTF-8", "Caf\xC3\xA9 \xF0\x9F\x8E\xB5",
       "Caf\xC3\xA9 \xF0\x9F\x8E\xB5"},
      {"line breaks and tabs", "a\tb\nc", "a\tb\nc"},
      {"control character", std::string("a\x01", 2) + "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"nul", std::string("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"Latin-1 byte", "Caf\xE9", "Caf\xEF\xBF\xBD"},
      {"cut sequence", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, XmlEscape(c.text)) << c.name;
}

TEST(XmlWriter, NestsIndentsAsChosenAndEscapesAttributes) {
  struct Case {
    XmlIndent indent;
    // None drops only the leading spaces; the line ends stay, so both bodies have six lines.
    const char* body;
  };
  const Case cases[] = {
      {XmlIndent::TwoSpaces,
       "<a id=\"x&quot;&lt;\">\n  <b>1 &lt; 2</b>\n  <d>\n    <c "
       "type=\"start\"/>\n  </d>\n</a>\n"},
      {XmlIndent::None,
       "<a id=\"x&quot;&lt;\">\n<b>1 &lt; 2</b>\n<d>\n<c "
       "type=\"start\"/>\n</d>\n</a>\n"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    XmlWriter xml(out, "memory", c.indent);
    xml.Declaration("<!DOCTYPE a>");
    xml.Open("a", {{"id", "x\"<"}});
    xml.Text("b", "1 < 2");
    xml.Open("d");
    xml.Empty("c", {{"type", "start"}});
    xml.Close();
    xml.Close();
    xml.Finish();
    EXPECT_EQ(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE a>\n") +
                  c.body,
              out.str());
  }
}

TEST(XmlWriter, WritesNumbersAndTextsOfAnyLengthWhole) {
  std::ostringstream out;
  XmlWriter xml(out, "memory");
  // Longer than the writer gathers at once, escaped at its end only.
  const std::string longText = std::string(300000, 'x') + "&";
  const std::string longValue(70000, 'y');
  xml.Open("a");
  // INT64_MIN is the widest: 19 digits and a sign fill exactly the 20 characters Number allows
  // for.
  for (const int64_t number :
       {int64_t{0}, int64_t{-7}, int64_t{123456789}, INT64_MIN, INT64_MAX})
    xml.Number("n", number);
  xml.Text("t", longText);
  xml.Empty("e", {{"v", longValue}, {"w", "\xC3\xA9<"}});
  xml.Close();
  xml.Finish();
  EXPECT_EQ(
      "<a>\n"
      "  <n>0</n>\n  <n>-7</n>\n  <n>123456789</n>\n"
      "  <n>-9223372036854775808</n>\n  <n>9223372036854775807</n>\n"
      "  <t>" +
          std::string(300000, 'x') +
          "&amp;</t>\n"
          "  <e v=\"" +
          longValue +
          "\" w=\"\xC3\xA9&lt;\"/>\n"
          "</a>\n",
      out.str());

  // Deeper than the run of spaces the writer copies at once.
  std::ostringstream deep;
  XmlWriter nested(deep, "memory");
  for (int level = 0; level < 20; ++level) nested.Open("d");
  nested.Text("x", "1");
  for (int level = 0; level < 20; ++level) nested.Close();
  nested.Finish();
  // Twenty open levels make 40 spaces; Close drops its own level before it indents, so the first
  // end tag has 38.
  EXPECT_NE(std::string::npos,
            deep.str().find("\n" + std::string(40, ' ') + "<x>1</x>\n" +
                            std::string(38, ' ') + "</d>\n"));
}

TEST(XmlWriter, RefusesUnbalancedElementsAndNamesAFailedTarget) {
  std::ostringstream out;
  XmlWriter open(out, "memory");
  open.Open("a");
  EXPECT_THROW(open.Finish(), std::logic_error);
  XmlWriter closed(out, "memory");
  EXPECT_THROW(closed.Close(), std::logic_error);

  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  XmlWriter broken(failed, "score.musicxml");
  // These few bytes stay in the buffer until Finish drains them, and only then is the stream
  // checked. Finish looks for open elements first, so without the Close a std::logic_error would
  // pass this catch.
  try {
    broken.Open("a");
    broken.Close();
    broken.Finish();
    FAIL() << "a failed stream went unnoticed";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string::npos,
              std::string(error.what()).find("score.musicxml"));
  }
}

}  // namespace
}  // namespace morvel
