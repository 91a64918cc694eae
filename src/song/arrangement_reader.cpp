/*
 * Turns TOML text into an Arrangement, throwing ArrangementError at the first check that fails.
 * ReadArrangement parses the text, checks the version and the top-level keys, then reads song,
 * parts and drums in that fixed order, whatever their order in the file. The Read functions fetch
 * values through Reader, whose accessors return a checked value or throw by way of Fail. Rules
 * that span parts, one owner for each track and a single lead, rest on state that ReadParts keeps
 * while it goes through the list.
 */
#include "song/arrangement_reader.h"

// The only file that includes toml++: it costs every file that does.
#include <toml++/toml.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "core/choices.h"
#include "core/song_document_error.h"
#include "core/text.h"

namespace morvel {
namespace {

using Keys = std::initializer_list<std::string_view>;

// The line where the region starts: an array over several lines gives the line of its opening
// bracket, while an element inside it gives its own.
int32_t LineOf(const toml::source_region& region) {
  return static_cast<int32_t>(region.begin.line);
}

// A key as a message shows it: bare when TOML would take it so, else quoted.
std::string KeyText(std::string_view key) {
  // all_of is true for an empty range, so without the first test an empty key would show as
  // nothing instead of as a quoted empty string.
  const bool bare =
      !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        // These ranges are ASCII in any locale. Bytes from 0x80 up fall outside them whether char
        // is signed or not, so a key that holds one is quoted.
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9') || c == '_' || c == '-';
      });
  return bare ? std::string(key) : QuoteForError(ShownText(key));
}

// Only `key` is put into message form here, so `prefix` must have that form already: "song" and
// the key "ti tle" give song."ti tle". The root has an empty prefix and shows the key alone.
std::string Joined(std::string_view prefix, std::string_view key) {
  return prefix.empty() ? KeyText(key)
                        : std::string(prefix) + "." + KeyText(key);
}

// What a value is, for "got ..." in messages.
std::string Described(const toml::node& node) {
  // The type picks the matching as_ call, so none of the pointers dereferenced below can be null.
  switch (node.type()) {
    case toml::node_type::string:
      return QuoteForError(ShownText(node.as_string()->get()));
    case toml::node_type::integer:
      return std::to_string(node.as_integer()->get());
    // Streaming the value shows 1.5 as "1.5", where std::to_string would give "1.500000".
    case toml::node_type::floating_point: {
      std::ostringstream text;
      text << *node.as_floating_point();
      return text.str();
    }
    case toml::node_type::boolean:
      return node.as_boolean()->get() ? "true" : "false";
    case toml::node_type::array:
      // An empty array is told apart because "expected one or more track numbers, got an array"
      // would not show what is wrong.
      return node.as_array()->empty() ? "[]" : "an array";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time";
    default:
      return "a date and time";
  }
}

using Entry = std::pair<const toml::key*, const toml::node*>;

// The entries of `table` as the file has them: toml++ keeps them sorted by
// key, and a message should name the first fault a reader of the file meets.
std::vector<Entry> InFileOrder(const toml::table& table) {
  // The entries point into `table` and are valid only while it lives.
  std::vector<Entry> entries;
  for (const auto& [key, value] : table) entries.emplace_back(&key, &value);
  std::stable_sort(
      entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const toml::source_position& x = a.first->source().begin;
        const toml::source_position& y = b.first->source().begin;
        // The column decides within a line: in the inline table {b = 1, a = 2} the key b comes
        // first, though a sorts before it.
        return x.line != y.line ? x.line < y.line : x.column < y.column;
      });
  return entries;
}

// Keeps a view of the file name, not a copy, so the name must outlive the reader. The `key` its
// methods take is the full path for the message, such as "parts[2].octave", and is not used to
// look anything up.
struct Reader {
  std::string_view File;

  [[noreturn]] void Fail(int32_t line, std::string_view key,
                         std::string_view problem) const {
    throw ArrangementError(File, line, key, problem);
  }
  [[noreturn]] void Expected(const toml::node& node, std::string_view key,
                             std::string_view what) const {
    Fail(LineOf(node.source()), key,
         "expected " + std::string(what) + ", got " + Described(node));
  }

  // Refuses the first key of `table` that is not one of `known`.
  void CheckKeys(const toml::table& table, std::string_view prefix,
                 Keys known) const {
    for (const auto& [key, value] : InFileOrder(table)) {
      // Keys are matched exactly, case included, so "Title" is refused where "title" is known.
      if (std::find(known.begin(), known.end(), key->str()) != known.end())
        continue;
      std::string list;
      size_t at = 0;
      for (const std::string_view name : known) {
        // `at` is already one higher when it is compared with the size, so the last name gets " or
        // ": four names give "version, song, parts or drums", two give "title or composer".
        if (at++ > 0) list += at == known.size() ? " or " : ", ";
        list += name;
      }
      Fail(LineOf(key->source()), Joined(prefix, key->str()),
           "unknown key (expected " + list + ")");
    }
  }

  const toml::table& Table(const toml::node& node, std::string_view key) const {
    if (!node.is_table()) Expected(node, key, "a table");
    return *node.as_table();
  }

  std::string Text(const toml::node& node, std::string_view key,
                   std::string_view what = "a string") const {
    if (!node.is_string()) Expected(node, key, what);
    // The result is what ArrangementName makes of the string, not the raw value. ReadDrumSamples
    // puts its keys through the same function.
    return ArrangementName(node.as_string()->get());
  }

  std::string Name(const toml::node& node, std::string_view key,
                   std::string_view what) const {
    std::string name = Text(node, key, what);
    // Tested after Text has converted the string, so the emptiness of the final name counts. A
    // title or a part's name goes through Text alone and may be empty.
    if (name.empty()) Expected(node, key, what);
    return name;
  }

  int32_t Integer(const toml::node& node, std::string_view key, int64_t low,
                  int64_t high, std::string_view what) const {
    const auto* value = node.as_integer();
    // A fraction such as 1.5 gives a null pointer and is refused, not rounded. The range is tested
    // in 64 bits before the cast, since 4294967297 cut to 32 bits would pass as 1. Callers must
    // give bounds that fit in an int32_t.
    if (value == nullptr || value->get() < low || value->get() > high)
      Expected(node, key, what);
    return static_cast<int32_t>(value->get());
  }

  bool Boolean(const toml::node& node, std::string_view key) const {
    if (!node.is_boolean()) Expected(node, key, "true or false");
    return node.as_boolean()->get();
  }
};

void ReadVersion(const Reader& reader, const toml::table& root) {
  const toml::node* version = root.get("version");
  // A file without a version is read as the current one.
  if (version == nullptr) return;
  const auto* number = version->as_integer();
  if (number == nullptr || number->get() != kArrangementVersion)
    reader.Expected(*version, "version",
                    std::to_string(kArrangementVersion) +
                        ", the version this program reads");
}

void ReadSong(const Reader& reader, const toml::node& node,
              Arrangement& arrangement) {
  // Here and in the functions below, a key that is absent gives a null pointer and leaves its
  // field as it was.
  const toml::table& song = reader.Table(node, "song");
  reader.CheckKeys(song, "song", {"title", "composer"});
  if (const toml::node* title = song.get("title"))
    arrangement.Title = reader.Text(*title, "song.title");
  if (const toml::node* composer = song.get("composer"))
    arrangement.Composer = reader.Text(*composer, "song.composer");
}

// Which part (by index) took each track so far.
using TrackOwners = std::map<int32_t, size_t>;

void ReadTrack(const Reader& reader, const toml::node& node,
               const std::string& key, size_t index, TrackOwners& owners,
               ArrangementPart& part) {
  const int32_t track = reader.Integer(
      node, key, 1, kMaxArrangementTrack,
      "track numbers from 1 to " + std::to_string(kMaxArrangementTrack));
  // emplace leaves an existing entry alone, so after a repeat owner->second is still the part that
  // took the track first. The tracks [5, 5] in one part give "track 5 twice"; a track 2 met again
  // in the third part gives "track 2 is in parts[1] already".
  const auto [owner, added] = owners.emplace(track, index);
  if (!added) {
    const std::string problem =
        "track " + std::to_string(track) +
        (owner->second == index
             ? " twice"
             : " is in " + ArrangementPartKey(owner->second) + " already");
    reader.Fail(LineOf(node.source()), key, problem);
  }
  // The file's order is kept: [3, 1] stays 3, 1.
  part.Tracks.push_back(track);
}

void ReadTracks(const Reader& reader, const toml::table& table, size_t index,
                TrackOwners& owners, ArrangementPart& part) {
  const std::string key = ArrangementPartKey(index, "tracks");
  const toml::node* tracks = table.get("tracks");
  // Tracks are the one thing a part must have. With no value to point at, the message gives the
  // line of the part itself.
  if (tracks == nullptr)
    reader.Fail(LineOf(table.source()), ArrangementPartKey(index),
                "no tracks (expected tracks = [N, ...])");
  const toml::array* list = tracks->as_array();
  if (list == nullptr) {
    // A lone integer is short for a list of one, so tracks = 2 means [2]. Any other single value
    // is told that an array is expected.
    if (!tracks->is_integer())
      reader.Expected(*tracks, key, "an array of track numbers");
    ReadTrack(reader, *tracks, key, index, owners, part);
    return;
  }
  if (list->empty()) reader.Expected(*tracks, key, "one or more track numbers");
  for (const toml::node& track : *list)
    ReadTrack(reader, track, key, index, owners, part);
}

void ReadLayout(const Reader& reader, const toml::table& table, size_t index,
                ArrangementPart& part) {
  if (const toml::node* octave = table.get("octave"))
    part.Octave =
        reader.Integer(*octave, ArrangementPartKey(index, "octave"),
                       kMinOctaveShift, kMaxOctaveShift,
                       "an integer from " + std::to_string(kMinOctaveShift) +
                           " to " + std::to_string(kMaxOctaveShift));
  // Must be read before the clef, whose check looks at part.Staves. The order of the two keys in
  // the file makes no difference.
  if (const toml::node* staves = table.get("staves"))
    part.Staves = reader.Integer(*staves, ArrangementPartKey(index, "staves"),
                                 1, 2, "1 or 2");
  if (const toml::node* clef = table.get("clef")) {
    const std::string key = ArrangementPartKey(index, "clef");
    const std::string name = reader.Text(*clef, key, "a clef's name");
    // The name is checked before the staves, so an unknown clef on a part with two staves is
    // reported as unknown.
    if (std::find(kArrangementClefs.begin(), kArrangementClefs.end(), name) ==
        kArrangementClefs.end())
      reader.Expected(*clef, key,
                      "a clef (treble, bass, alto or tenor, with ^8, _8, ^15 "
                      "or _15 for an octave clef, or percussion)");
    // Two staves take the clefs their notes want, as --clef keeps one.
    if (part.Staves == 2)
      reader.Fail(LineOf(clef->source()), key,
                  "a clef goes with one staff; this part has staves = 2");
    part.Clef = name;
  }
  if (const toml::node* transposed = table.get("transposed"))
    part.Transposed =
        reader.Boolean(*transposed, ArrangementPartKey(index, "transposed"));
}

// Reads the part at the zero-based `index`; messages count from one, so index 0 shows as parts[1].
ArrangementPart ReadPart(const Reader& reader, const toml::node& node,
                         size_t index, TrackOwners& owners) {
  const toml::table& table = reader.Table(node, ArrangementPartKey(index));
  // Done before the tracks are read, so that a misspelt "track = [1]" is reported as an unknown
  // key and not as a part without tracks.
  reader.CheckKeys(table, ArrangementPartKey(index),
                   {"tracks", "name", "short_name", "instrument", "octave",
                    "staves", "clef", "transposed", "lead"});
  ArrangementPart part;
  part.Where.Line = LineOf(table.source());
  ReadTracks(reader, table, index, owners, part);
  if (const toml::node* name = table.get("name"))
    part.Name = reader.Text(*name, ArrangementPartKey(index, "name"));
  if (const toml::node* name = table.get("short_name"))
    part.ShortName =
        reader.Text(*name, ArrangementPartKey(index, "short_name"));
  if (const toml::node* instrument = table.get("instrument")) {
    part.Instrument =
        reader.Name(*instrument, ArrangementPartKey(index, "instrument"),
                    "an instrument's name");
    // Only an empty instrument name is refused here. The line is kept beside the name, apart from
    // the line of the part.
    part.InstrumentWhere.Line = LineOf(instrument->source());
  }
  ReadLayout(reader, table, index, part);
  if (const toml::node* lead = table.get("lead"))
    part.Lead = reader.Boolean(*lead, ArrangementPartKey(index, "lead"));
  return part;
}

void ReadParts(const Reader& reader, const toml::node& node,
               Arrangement& arrangement) {
  const toml::array* parts = node.as_array();
  // Any array passes, so parts = [{tracks = [1]}] works as well as [[parts]]. An element that is
  // no table is refused in ReadPart.
  if (parts == nullptr) reader.Expected(node, "parts", "[[parts]] tables");
  TrackOwners owners;
  std::optional<size_t> lead;
  for (size_t index = 0; index < parts->size(); ++index) {
    // The reference is used only within this turn of the loop, because the next emplace_back may
    // move the parts.
    const ArrangementPart& part = arrangement.Parts.emplace_back(
        ReadPart(reader, *parts->get(index), index, owners));
    // A lead of false counts like none at all. Past this line the entry is known to be a table
    // with a "lead" key, so the lookup for its line below cannot meet a null pointer.
    if (!part.Lead.value_or(false)) continue;
    // A lead sheet has one melody.
    if (lead)
      reader.Fail(LineOf(parts->get(index)->as_table()->get("lead")->source()),
                  ArrangementPartKey(index, "lead"),
                  ArrangementPartKey(*lead) + " leads already");
    lead = index;
  }
}

void ReadDrumInstruments(const Reader& reader, const toml::table& table,
                         Arrangement& arrangement) {
  for (const auto& [key, value] : InFileOrder(table)) {
    const std::string name = Joined("drums.instruments", key->str());
    const int32_t line = LineOf(key->source());
    const std::optional<int32_t> number = ParseHexNumber(key->str());
    // The number is hexadecimal, so the bare key 10 is instrument 16. Exactly two characters are
    // asked for, which refuses "00A" though its value is in range. `number` is tested before it is
    // dereferenced.
    if (key->str().size() != 2 || !number ||
        *number > kMaxArrangementInstrument)
      reader.Fail(line, name, "expected an instrument number from 00 to FE");
    DrumChoice choice{
        reader.Name(*value, name, "a kit piece's name"), {line}, name};
    // Keys differ in TOML's eyes when only their case does.
    if (!arrangement.DrumsByInstrument.emplace(*number, choice).second)
      reader.Fail(line, name, "instrument mapped twice");
  }
}

void ReadDrumSamples(const Reader& reader, const toml::table& table,
                     Arrangement& arrangement) {
  for (const auto& [key, value] : InFileOrder(table)) {
    const std::string name = Joined("drums.samples", key->str());
    const int32_t line = LineOf(key->source());
    DrumChoice choice{
        reader.Name(*value, name, "a kit piece's name"), {line}, name};
    // Any key will do as a sample's name. TOML has already refused identical keys, but two
    // different ones are refused here if ArrangementName makes them equal.
    if (!arrangement.DrumsBySample.emplace(ArrangementName(key->str()), choice)
             .second)
      reader.Fail(line, name, "sample mapped twice");
  }
}

void ReadDrums(const Reader& reader, const toml::node& node,
               Arrangement& arrangement) {
  const toml::table& drums = reader.Table(node, "drums");
  reader.CheckKeys(drums, "drums", {"instruments", "samples"});
  if (const toml::node* instruments = drums.get("instruments"))
    ReadDrumInstruments(reader, reader.Table(*instruments, "drums.instruments"),
                        arrangement);
  if (const toml::node* samples = drums.get("samples"))
    ReadDrumSamples(reader, reader.Table(*samples, "drums.samples"),
                    arrangement);
}

toml::table Parse(const Reader& reader, std::string_view text) {
  // Tested before parsing, so oversized text never reaches toml++. A text of exactly the limit is
  // accepted.
  if (text.size() > kMaxArrangementBytes)
    reader.Fail(0, {},
                std::to_string(text.size()) + " bytes, more than the " +
                    std::to_string(kMaxArrangementBytes) +
                    " an arrangement file may hold");
  try {
    return toml::parse(text, std::string_view(reader.File));
  } catch (const toml::parse_error& error) {
    // Turned into an ArrangementError so that callers have one type to catch. A syntax error has
    // no key path, so the column helps to find the place instead.
    reader.Fail(LineOf(error.source()), {},
                std::string(error.description()) + " (column " +
                    std::to_string(error.source().begin.column) + ")");
  }
}

}  // namespace

Arrangement ReadArrangement(std::string_view text, std::string_view fileName) {
  const Reader reader{fileName};
  const toml::table root = Parse(reader, text);
  // The version first: a later format's new keys are no typos.
  ReadVersion(reader, root);
  // Runs before any section is read, so an unknown key at the top is reported ahead of a fault
  // inside the song, the parts or the drums.
  reader.CheckKeys(root, {}, {"version", "song", "parts", "drums"});
  Arrangement arrangement;
  if (const toml::node* song = root.get("song"))
    ReadSong(reader, *song, arrangement);
  if (const toml::node* parts = root.get("parts"))
    ReadParts(reader, *parts, arrangement);
  if (const toml::node* drums = root.get("drums"))
    ReadDrums(reader, *drums, arrangement);
  return arrangement;
}

}  // namespace morvel
