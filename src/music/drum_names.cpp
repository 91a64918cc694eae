#include "music/drum_names.h"

#include <string>
#include <vector>

#include "core/text.h"
#include "music/name_words.h"

namespace morvel {
namespace {

// Long words may stand inside others ("Bassdrum", "Hihats"); short ones only
// as whole words, so that "Ride" does not hide in "Override". Old sample
// names drop vowels ("OPNHIHAT", "CRSHCYM1").
struct Key {
  std::string_view Word;
  bool InsideWords;
};

constexpr Key kKeys[] = {
    {"openhat", true},   {"openhh", true},     {"opnhihat", true},
    {"openhihat", true}, {"opnhat", true},     {"opnhh", true},
    {"crsh", true},      {"ohh", false},       {"bassdrum", true},
    {"kick", true},      {"bd", false},        {"snare", true},
    {"sd", false},       {"snr", false},       {"clap", true},
    {"rim", false},      {"rimshot", true},    {"hihat", true},
    {"hat", false},      {"hats", false},      {"hh", false},
    {"chh", false},      {"crash", true},      {"ride", false},
    {"cymbal", true},    {"cym", false},       {"china", false},
    {"splash", true},    {"tom", false},       {"toms", false},
    {"shaker", true},    {"tamb", true},       {"tambourine", true},
    {"cowbell", true},   {"conga", true},      {"bongo", true},
    {"perc", true},      {"percussion", true}, {"drum", true},
    {"drums", true},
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

}  // namespace morvel
