#include "music/drum_names.h"

#include "core/text.h"
#include "music/name_words.h"

namespace morvel {
namespace {

// Long words may stand inside others ("Bassdrum", "Hihats"); short ones only
// as whole words, so that "Ride" does not hide in "Override".
struct Key {
  std::string_view Word;
  bool InsideWords;
  std::string_view Drum;  ///< empty: drums, but no particular one
};

// Order matters: the first key found names the drum. Old sample names drop
// vowels ("OPNHIHAT", "CRSHCYM1").
constexpr Key kKeys[] = {
    {"openhat", true, "hho"},     {"openhh", true, "hho"},
    {"opnhihat", true, "hho"},    {"openhihat", true, "hho"},
    {"opnhat", true, "hho"},      {"opnhh", true, "hho"},
    {"crsh", true, "cymc"},       {"ohh", false, "hho"},
    {"bassdrum", true, "bd"},     {"kick", true, "bd"},
    {"bd", false, "bd"},          {"snare", true, "sn"},
    {"sd", false, "sn"},          {"snr", false, "sn"},
    {"clap", true, "hc"},         {"rim", false, "ss"},
    {"rimshot", true, "ss"},      {"hihat", true, "hhc"},
    {"hat", false, "hhc"},        {"hats", false, "hhc"},
    {"hh", false, "hhc"},         {"chh", false, "hhc"},
    {"crash", true, "cymc"},      {"ride", false, "cymr"},
    {"cymbal", true, "cymc"},     {"cym", false, "cymc"},
    {"china", false, "cymch"},    {"splash", true, "cyms"},
    {"tom", false, "tommh"},      {"toms", false, "tommh"},
    {"shaker", true, "mar"},      {"tamb", true, "tamb"},
    {"tambourine", true, "tamb"}, {"cowbell", true, "cb"},
    {"conga", true, "cgh"},       {"bongo", true, "boh"},
    {"perc", true, ""},           {"percussion", true, ""},
    {"drum", true, ""},           {"drums", true, ""},
};

const Key* FirstKey(std::string_view name) {
  const std::vector<std::string> words = NameWords(name);
  const std::string lower = LowerCase(name);
  for (const Key& key : kKeys) {
    for (const std::string& word : words)
      if (word == key.Word) return &key;
    if (key.InsideWords && lower.find(key.Word) != std::string::npos)
      return &key;
  }
  return nullptr;
}

}  // namespace

bool SaysDrums(std::string_view name) { return FirstKey(name) != nullptr; }

std::string DrumNameFor(std::string_view name) {
  const std::vector<std::string> words = NameWords(name);
  const auto has = [&words](std::string_view w) {
    for (const std::string& word : words)
      if (word == w) return true;
    return false;
  };
  const Key* key = FirstKey(name);
  if (key == nullptr || key->Drum.empty()) return {};
  if (key->Drum == "tommh") {
    if (has("high") || has("hi") || has("h")) return "tomh";
    if (has("low") || has("lo") || has("l") || has("floor")) return "toml";
  }
  if (key->Drum == "hhc" && has("open")) return "hho";
  return std::string(key->Drum);
}

const std::vector<std::string>& NeutralDrumNames() {
  static const std::vector<std::string> kNames = {
      "wbh",  "wbl",  "cab", "guis", "cl",   "tri",  "cgl",  "bol",
      "timh", "timl", "agh", "agl",  "cuim", "cuio", "vibs", "whs"};
  return kNames;
}

}  // namespace morvel
