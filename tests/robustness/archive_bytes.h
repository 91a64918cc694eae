// Damaged and unusual ZIP archives, made by editing the bytes of a correct
// archive the way broken tools and hostile senders do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/song_builder.h"

namespace morvel::test {

/// The bytes of a ZIP archive holding `entries` (written by libzip).
std::string ZipBytes(const std::vector<ZipEntry>& entries);

/// The same, with every file entry compressed with bzip2; empty when this
/// libzip cannot write bzip2.
std::string Bzip2ZipBytes(const std::vector<ZipEntry>& entries);

/// Sets the compression method of entry `name` in its local and central
/// headers, leaving the data as it is.
void SetMethod(std::string& archive, std::string_view name, uint16_t method);

/// Flips one byte in the middle of entry `name`'s data.
void DamageData(std::string& archive, std::string_view name);

/// Breaks the signature of the first central directory header.
void DamageCentralDirectory(std::string& archive);

}  // namespace morvel::test
