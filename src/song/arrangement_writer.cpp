/*
 * Builds the text of an arrangement file by appending to one string: the help block, the version,
 * the song table, a [[parts]] table for each part in its stored order, then the two drum tables.
 * An optional field gets a line just when it holds a value, so an unset field and an empty text
 * stay apart. Names and other texts go through TomlString, which passes them through
 * ArrangementName and then escapes quotes, backslashes and control characters.
 */
#include "song/arrangement_writer.h"

namespace morvel {
namespace {

constexpr std::string_view kHeader =
    R"(# Arrangement of a song for MORVEL-Converter: which tracks each player
# plays, and how each part is named and written. Edit it and convert the
# song with it. Every field is optional: a field left out keeps the
# converter's own choice, a track no part lists keeps a part of its own.
#
# version       the format of this file (1)
# [song]        title, composer
# [[parts]]     one for each player, in score order:
#   tracks        the song's tracks the part plays (1 to 999); several
#                 tracks make one part, and no track is in two parts
#   name          the part's name; short_name the name on later systems
#   instrument    the instrument the part is for
#   octave        whole octaves the notes move, -3 to 3
#   staves        1 or 2
#   clef          treble, bass, alto or tenor, with ^8, _8, ^15 or _15 for
#                 an octave clef, or percussion; a part of one staff only
#   transposed    true: written at the instrument's transposition;
#                 false: at sounding pitch
#   lead          true: the lead sheet's melody (one part at most)
# [drums.instruments]   instrument number ("00" to "FE") = kit piece
# [drums.samples]       sample name = kit piece
)";

constexpr char kHex[] = "0123456789ABCDEF";

std::string Escaped(unsigned char code) {
  return std::string("\\u00") + kHex[code >> 4] + kHex[code & 0xF];
}

// Writes the low eight bits alone, so the number must lie in 0 to 255; 10 gives the quoted key
// "0A".
std::string HexNumber(int32_t number) {
  return std::string{'"', kHex[(number >> 4) & 0xF], kHex[number & 0xF], '"'};
}

void WriteText(std::string& out, std::string_view key,
               const std::optional<std::string>& value) {
  if (value) out += std::string(key) + " = " + TomlString(*value) + "\n";
}

void WriteInteger(std::string& out, std::string_view key,
                  const std::optional<int32_t>& value) {
  if (value) out += std::string(key) + " = " + std::to_string(*value) + "\n";
}

void WritePart(std::string& out, const ArrangementPart& part) {
  out += "\n[[parts]]\n";
  out += "tracks = [";
  for (size_t at = 0; at < part.Tracks.size(); ++at)
    out += (at > 0 ? ", " : "") + std::to_string(part.Tracks[at]);
  out += "]\n";
  WriteText(out, "name", part.Name);
  WriteText(out, "short_name", part.ShortName);
  WriteText(out, "instrument", part.Instrument);
  WriteInteger(out, "octave", part.Octave);
  WriteInteger(out, "staves", part.Staves);
  WriteText(out, "clef", part.Clef);
  // Tests whether the field is set, not its value: a set false still gets its line.
  if (part.Transposed)
    out += std::string("transposed = ") +
           (*part.Transposed ? "true" : "false") + "\n";
  if (part.Lead)
    out += std::string("lead = ") + (*part.Lead ? "true" : "false") + "\n";
}

void WriteDrums(std::string& out, const Arrangement& arrangement) {
  out += "\n[drums.instruments]\n";
  for (const auto& [number, choice] : arrangement.DrumsByInstrument)
    out += HexNumber(number) + " = " + TomlString(choice.Piece) + "\n";
  out += "\n[drums.samples]\n";
  for (const auto& [sample, choice] : arrangement.DrumsBySample)
    out += TomlString(sample) + " = " + TomlString(choice.Piece) + "\n";
}

}  // namespace

std::string TomlString(std::string_view text) {
  std::string out = "\"";
  const std::string name = ArrangementName(text);
  for (size_t at = 0; at < name.size(); ++at) {
    // Where char is signed, 0xC2 would be negative and count as below 0x20 further down; the cast
    // keeps bytes in 0 to 255.
    const auto code = static_cast<unsigned char>(name[at]);
    // Each continue moves on to the next byte of the name; a break there would write the byte a
    // second time below.
    switch (code) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      default:
        break;
    }
    if (code < 0x20 || code == 0x7F) {
      out += Escaped(code);
    } else if (code == 0xC2 && at + 1 < name.size() &&
               static_cast<unsigned char>(name[at + 1]) < 0xA0) {
      // C1 controls are allowed bare in TOML, but show nothing in an editor.
      out += Escaped(static_cast<unsigned char>(name[++at]));
    } else {
      out += name[at];
    }
  }
  return out + "\"";
}

std::string WriteArrangement(const Arrangement& arrangement) {
  std::string out(kHeader);
  // Must come before the first table header, since TOML gives a key that follows a header to that
  // table.
  out += "\nversion = " + std::to_string(kArrangementVersion) + "\n";
  out += "\n[song]\n";
  WriteText(out, "title", arrangement.Title);
  WriteText(out, "composer", arrangement.Composer);
  for (const ArrangementPart& part : arrangement.Parts) WritePart(out, part);
  WriteDrums(out, arrangement);
  return out;
}

}  // namespace morvel
