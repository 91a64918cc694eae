// A small streaming XML writer: elements go to the stream as they are opened
// and closed, each text and attribute value escaped, so that a score of any
// length never stands whole in memory. Writes are gathered in a buffer of
// its own first: a score is millions of short pieces, too many for one
// stream call, or even one string append, each.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvel {

/// How nested elements are laid out: each on a line of its own, indented by
/// two spaces a level, or not indented, for a text only programs read.
enum class XmlIndent { TwoSpaces, None };

/// Name and value of each attribute, in the order written; views, so that
/// a score's millions of attributes cost no allocation. A value may be a
/// temporary of the call that writes it.
using XmlAttributes =
    std::initializer_list<std::pair<std::string_view, std::string_view>>;

class XmlWriter {
 public:
  /// `name` names the target in error texts.
  XmlWriter(std::ostream& out, std::string name,
            XmlIndent indent = XmlIndent::TwoSpaces);

  /// The XML declaration and, when given, a document type line.
  void Declaration(std::string_view doctype = {});
  /// Opens `tag`; its content follows on the next lines, one level deeper.
  void Open(std::string_view tag, const XmlAttributes& attributes = {});
  /// Closes the element opened last; std::logic_error when none is open.
  void Close();
  /// `<tag>text</tag>` on one line.
  void Text(std::string_view tag, std::string_view text,
            const XmlAttributes& attributes = {});
  /// `<tag>number</tag>` on one line, the number in decimal.
  void Number(std::string_view tag, int64_t number);
  /// `<tag/>`.
  void Empty(std::string_view tag, const XmlAttributes& attributes = {});
  /// Writes what is gathered and flushes; std::logic_error when an element
  /// is still open. A failed stream throws std::runtime_error naming the
  /// target, from the write that meets it or at the latest from here.
  void Finish();

 private:
  /// Room for `bytes` more bytes at the buffer's end; where they begin.
  char* Room(size_t bytes);
  /// The most bytes StartTag writes for these.
  size_t StartTagBound(std::string_view tag,
                       const XmlAttributes& attributes) const;
  char* StartTag(char* at, std::string_view tag,
                 const XmlAttributes& attributes) const;
  char* EndTag(char* at, std::string_view tag) const;
  /// Ends a write that reached `at`, handing the buffer on once it is full.
  void Done(char* at);
  void Check();
  void Drain();
  /// The spaces before a line at the current depth.
  size_t Indentation() const;
  std::ostream& out_;
  std::string name_;
  XmlIndent indent_;
  // The names of the open elements, one after the other, and where each
  // begins: no string of its own for each of a score's elements.
  std::string openNames_;
  std::vector<size_t> openStarts_;
  std::string buffer_;  // its first used_ bytes wait for the stream
  size_t used_ = 0;
};

/// `text` with &, <, >, " and ' escaped; a byte that is no UTF-8 or a
/// control character XML cannot hold becomes U+FFFD.
std::string XmlEscape(std::string_view text);

}  // namespace morvel
