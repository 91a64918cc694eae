// Conversion choices taken from the first bytes of a fuzz input, limited to
// what the window and morvel-convert offer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/settings.h"

namespace morvel::fuzz {

/// Bytes at the start of an input that choose the settings.
inline constexpr size_t kSettingsBytes = 22;

/// Fills `settings` and `tracks` from `bytes` (kSettingsBytes of them);
/// every byte value maps to a choice the window offers.
void TakeSettings(const uint8_t* bytes, ConversionSettings& settings,
                  TrackSettings& tracks);

/// The kSettingsBytes that give the window's defaults, for seed inputs.
std::string DefaultSettingsBytes();

}  // namespace morvel::fuzz
