// A small streaming XML writer: elements go straight to the stream as they
// are opened and closed, each text and attribute value escaped, so that a
// score of any length never stands whole in memory.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvel {

/// Name and value of one attribute, in the order written.
using XmlAttributes = std::vector<std::pair<std::string_view, std::string>>;

class XmlWriter {
 public:
  /// `name` names the target in error texts.
  XmlWriter(std::ostream& out, std::string name);

  /// The XML declaration and, when given, a document type line.
  void Declaration(std::string_view doctype = {});
  /// Opens `tag`; its content follows on the next lines, indented.
  void Open(std::string_view tag, const XmlAttributes& attributes = {});
  /// Closes the element opened last; std::logic_error when none is open.
  void Close();
  /// `<tag>text</tag>` on one line.
  void Text(std::string_view tag, std::string_view text,
            const XmlAttributes& attributes = {});
  /// `<tag/>`.
  void Empty(std::string_view tag, const XmlAttributes& attributes = {});
  /// Flushes; std::logic_error when an element is still open. Every write
  /// throws std::runtime_error naming the target when the stream fails.
  void Finish();

 private:
  void StartTag(std::string_view tag, const XmlAttributes& attributes);
  void WriteLine();
  void Check();
  std::ostream& out_;
  std::string name_;
  std::vector<std::string> open_;
  std::string line_;  // the line being made, its capacity kept
};

/// `text` with &, <, >, " and ' escaped; a byte that is no UTF-8 or a
/// control character XML cannot hold becomes U+FFFD.
std::string XmlEscape(std::string_view text);

}  // namespace morvel
