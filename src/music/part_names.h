// The names parts are shown by: a name the track (or its instrument) gives,
// else the part's instrument's; never two parts of one name or short name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvel::music {

struct Instrument;  // music/instruments.h

/// What a part may be named after.
struct PartNameSource {
  /// Names in the order they are tried (the track's, its main
  /// instrument's); the first that is a name names the part.
  std::vector<std::string> Names;
  /// The part's instrument, named where none of Names is a name; null: the
  /// default instrument.
  const Instrument* Plays = nullptr;
};

struct PartName {
  std::string Name;
  std::string ShortName;

  bool operator==(const PartName&) const = default;
};

/// Whether `name` names nothing a reader would know a part by: empty or
/// blank, a tracker's default ("Track 01", "Sample 03"), a plugin and its
/// patch ("VST: surge (Default)", "Clinkster (Basic)"), a credit ("Tracker
/// used: Renoise", "zenon66@gmail.com"), or mostly signs ("|||| ZENON
/// ||||").
bool IsNoName(std::string_view name);

/// A name and a short name for each part, in order: names that are the
/// same (in any letter case) numbered from 1 in order ("Synth 1", "Synth
/// 2"), each number one no other part is called by; short names the
/// instrument's (numbered alike) or a short track name's, else the first
/// word of a long one, and the whole name where two would be alike.
std::vector<PartName> DistinctPartNames(
    const std::vector<PartNameSource>& parts);

}  // namespace morvel::music
