#include "notation/xml_writer.h"

#include <array>
#include <cerrno>
#include <charconv>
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

// An escaped byte takes at most this many, as "&quot;"; one that XML cannot
// hold takes the three of U+FFFD.
constexpr size_t kEscapedBytes = 6;

// Bytes XmlEscape keeps as they are; anything else takes the slow path.
constexpr std::array<bool, 256> kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c)
    plain[static_cast<size_t>(c)] =
        c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
  return plain;
}();

// Most pieces are a few bytes: two loads and two stores that may overlap
// copy them, where a call of memcpy costs more than the copy. Inlined
// always: gcc calls it otherwise, from the score's millions of pieces.
[[gnu::always_inline]] inline char* Put(char* at, std::string_view text) {
  const char* from = text.data();
  const size_t n = text.size();
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(at, &head, 8);
    std::memcpy(at + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(at, &head, 4);
    std::memcpy(at + n - 4, &tail, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) at[i] = from[i];
  } else {
    std::memcpy(at, from, n);
  }
  return at + n;
}

char* Put(char* at, char c) {
  *at = c;
  return at + 1;
}

// Writes `text` escaped; at most kEscapedBytes a byte.
char* PutEscaped(char* at, std::string_view text) {
  size_t plain = 0;
  while (plain < text.size() && kPlain[static_cast<unsigned char>(text[plain])])
    ++plain;
  at = Put(at, text.substr(0, plain));
  // What follows the plain bytes begins a UTF-8 sequence, as the whole did.
  if (plain < text.size()) at = Put(at, XmlEscape(text.substr(plain)));
  return at;
}

constexpr std::string_view kSpaces = "                                ";

char* PutSpaces(char* at, size_t count) {
  if (count <= kSpaces.size()) {
    // A fixed length copies in a few stores; only `count` of them count.
    std::memcpy(at, kSpaces.data(), kSpaces.size());
    return at + count;
  }
  std::memset(at, ' ', count);
  return at + count;
}

}  // namespace

// The helpers below are inline: code built for a shared library would
// otherwise call each, as it might be replaced at load time.

XmlWriter::XmlWriter(std::ostream& out, std::string name, XmlIndent indent)
    : out_(out), name_(std::move(name)), indent_(indent) {
  buffer_.resize(2 * kDrainSize);
}

inline size_t XmlWriter::Indentation() const {
  return indent_ == XmlIndent::TwoSpaces ? 2 * openStarts_.size() : 0;
}

void XmlWriter::Check() {
  if (out_) return;
  const int error = errno;
  throw std::runtime_error(
      "cannot write " + name_ +
      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

void XmlWriter::Drain() {
  if (used_ == 0) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
  used_ = 0;
  Check();
}

inline char* XmlWriter::Room(size_t bytes) {
  // The spaces are copied a whole run at a time.
  bytes += kSpaces.size();
  if (buffer_.size() - used_ < bytes) {
    Drain();
    if (buffer_.size() < bytes) buffer_.resize(bytes);
  }
  return buffer_.data() + used_;
}

inline void XmlWriter::Done(char* at) {
  used_ = static_cast<size_t>(at - buffer_.data());
  if (used_ >= kDrainSize) Drain();
}

void XmlWriter::Declaration(std::string_view doctype) {
  constexpr std::string_view kDeclaration =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  char* at = Put(Room(kDeclaration.size() + doctype.size() + 1), kDeclaration);
  if (!doctype.empty()) at = Put(Put(at, doctype), '\n');
  Done(at);
}

inline size_t XmlWriter::StartTagBound(std::string_view tag,
                                       const XmlAttributes& attributes) const {
  size_t bytes = Indentation() + 1 + tag.size();
  for (const auto& [name, value] : attributes)
    bytes += name.size() + 4 + kEscapedBytes * value.size();
  return bytes;
}

inline char* XmlWriter::StartTag(char* at, std::string_view tag,
                                 const XmlAttributes& attributes) const {
  at = Put(PutSpaces(at, Indentation()), '<');
  at = Put(at, tag);
  for (const auto& [name, value] : attributes) {
    at = Put(Put(at, ' '), name);
    at = Put(PutEscaped(Put(at, "=\""), value), '"');
  }
  return at;
}

inline char* XmlWriter::EndTag(char* at, std::string_view tag) const {
  return Put(Put(Put(at, "</"), tag), ">\n");
}

void XmlWriter::Open(std::string_view tag, const XmlAttributes& attributes) {
  char* at = Room(StartTagBound(tag, attributes) + 2);
  Done(Put(StartTag(at, tag, attributes), ">\n"));
  openStarts_.push_back(openNames_.size());
  openNames_ += tag;
}

void XmlWriter::Close() {
  if (openStarts_.empty())
    throw std::logic_error("no element is open in " + name_);
  const size_t start = openStarts_.back();
  openStarts_.pop_back();
  const std::string_view tag = std::string_view(openNames_).substr(start);
  char* at = Room(Indentation() + tag.size() + 4);
  Done(EndTag(PutSpaces(at, Indentation()), tag));
  openNames_.resize(start);
}

void XmlWriter::Text(std::string_view tag, std::string_view text,
                     const XmlAttributes& attributes) {
  char* at = Room(StartTagBound(tag, attributes) + 1 +
                  kEscapedBytes * text.size() + tag.size() + 4);
  at = PutEscaped(Put(StartTag(at, tag, attributes), '>'), text);
  Done(EndTag(at, tag));
}

void XmlWriter::Number(std::string_view tag, int64_t number) {
  constexpr size_t kDigits = 20;  // and a sign
  char* at = Room(StartTagBound(tag, {}) + 1 + kDigits + tag.size() + 4);
  at = Put(StartTag(at, tag, {}), '>');
  at = std::to_chars(at, at + kDigits, number).ptr;
  Done(EndTag(at, tag));
}

void XmlWriter::Empty(std::string_view tag, const XmlAttributes& attributes) {
  char* at = Room(StartTagBound(tag, attributes) + 3);
  Done(Put(StartTag(at, tag, attributes), "/>\n"));
}

void XmlWriter::Finish() {
  if (!openStarts_.empty())
    throw std::logic_error("<" + openNames_.substr(openStarts_.back()) +
                           "> is still open in " + name_);
  Drain();
  out_.flush();
  Check();
}

}  // namespace morvel
