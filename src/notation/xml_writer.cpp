/*
 * Builds each tag and text in a string buffer and passes it to the stream in large pieces.
 * StartTag writes a tag up to its last attribute, and Open, Text and Empty each add their own
 * ending; open_ holds the names still to be closed, and its size sets the indentation. Finish must
 * come last, as it writes what is left in the buffer. Stream errors show up when the buffer is
 * handed on, often later than the call that filled it.
 */
#include "notation/xml_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "core/text.h"

namespace morvel {

// Cleans first, then escapes in a single pass, so an & it inserts is not escaped again, while
// "&amp;" in the input becomes "&amp;amp;".
std::string XmlEscape(std::string_view text) {
  const std::string clean = CleanText(text);
  std::string escaped;
  escaped.reserve(clean.size());
  for (const char c : clean) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

namespace {

constexpr size_t kDrainSize = size_t{1} << 16;

// Bytes XmlEscape keeps as they are; anything else takes the slow path.
bool IsPlain(char c) {
  // Bytes from 0x80 up need CleanText to judge whole UTF-8 sequences; the unsigned cast keeps them
  // from comparing as negative. Tabs and line breaks also go the slow way, though they come out
  // unchanged.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte < 0x80 && c != '&' && c != '<' && c != '>' &&
         c != '"' && c != '\'';
}

}  // namespace

XmlWriter::XmlWriter(std::ostream& out, std::string name, XmlIndent indent)
    : out_(out), name_(std::move(name)), indent_(indent) {
  // Room beyond the threshold, since a piece is appended before Drain looks at the size.
  buffer_.reserve(kDrainSize + 256);
}

size_t XmlWriter::Indentation() const {
  return indent_ == XmlIndent::TwoSpaces ? 2 * open_.size() : 0;
}

void XmlWriter::Check() {
  if (out_) return;
  const int error = errno;
  throw std::runtime_error(
      "cannot write " + name_ +
      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

void XmlWriter::Drain(bool all) {
  if (buffer_.empty() || (!all && buffer_.size() < kDrainSize)) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  buffer_.clear();
  Check();
}

void XmlWriter::AppendEscaped(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), IsPlain))
    buffer_ += text;
  else
    buffer_ += XmlEscape(text);
}

void XmlWriter::Declaration(std::string_view doctype) {
  buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (!doctype.empty()) {
    buffer_ += doctype;
    buffer_ += '\n';
  }
  Drain(false);
}

void XmlWriter::StartTag(std::string_view tag,
                         const XmlAttributes& attributes) {
  buffer_.append(Indentation(), ' ');
  buffer_ += '<';
  buffer_ += tag;
  for (const auto& [name, value] : attributes) {
    buffer_ += ' ';
    buffer_ += name;
    buffer_ += "=\"";
    AppendEscaped(value);
    buffer_ += '"';
  }
}

void XmlWriter::Open(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += ">\n";
  open_.emplace_back(tag);
  Drain(false);
}

void XmlWriter::Close() {
  if (open_.empty()) throw std::logic_error("no element is open in " + name_);
  const std::string tag = std::move(open_.back());
  // Popped before indenting, so the end tag lines up with its start tag: with two elements open,
  // the inner one closes at 2 spaces.
  open_.pop_back();
  buffer_.append(Indentation(), ' ');
  buffer_ += "</";
  buffer_ += tag;
  buffer_ += ">\n";
  Drain(false);
}

void XmlWriter::Text(std::string_view tag, std::string_view text,
                     const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += '>';
  AppendEscaped(text);
  buffer_ += "</";
  buffer_ += tag;
  buffer_ += ">\n";
  Drain(false);
}

void XmlWriter::Empty(std::string_view tag, const XmlAttributes& attributes) {
  StartTag(tag, attributes);
  buffer_ += "/>\n";
  Drain(false);
}

void XmlWriter::Finish() {
  if (!open_.empty())
    throw std::logic_error("<" + open_.back() + "> is still open in " + name_);
  Drain(true);
  out_.flush();
  Check();
}

}  // namespace morvel
