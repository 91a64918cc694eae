/*
 * Builds ZIP archives through a temporary file and edits chosen bytes of them in memory. The
 * builders return the whole archive as a string, and the editing functions change such a string in
 * place. An edit finds the entry's central header first, and those that need the local header
 * follow the offset stored there. Fields are reached by fixed offsets from these headers, so a
 * central header whose signature is already broken can no longer be found by a later edit.
 */
#include "robustness/archive_bytes.h"

#include <zip.h>

#include <stdexcept>

namespace morvel::test {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;

// ZIP numbers have the low byte first, so the loop starts at the highest address: the bytes 50 4B
// 03 04 give 0x04034b50.
uint32_t Read(const std::string& bytes, size_t at, int width) {
  if (at + static_cast<size_t>(width) > bytes.size())
    throw std::out_of_range("archive field past the end");
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i)
    value =
        (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}

void Write16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Offset of the central header of `name`, or of the first one when `name`
// is empty.
size_t FindCentral(const std::string& bytes, std::string_view name) {
  // The fixed part of a central header takes 46 bytes; requiring them all keeps the length field
  // at offset 28 in range.
  for (size_t at = 0; at + 46 <= bytes.size(); ++at) {
    if (Read(bytes, at, 4) != kCentralSignature) continue;
    const size_t length = Read(bytes, at + 28, 2);
    if (name.empty() || std::string_view(bytes).substr(at + 46, length) == name)
      return at;
  }
  throw std::runtime_error("no central header for " + std::string(name));
}

size_t LocalHeaderOf(const std::string& bytes, size_t central) {
  const size_t local = Read(bytes, central + 42, 4);
  if (Read(bytes, local, 4) != kLocalSignature)
    throw std::runtime_error("no local header where the directory points");
  return local;
}

std::string WriteAndRead(const std::vector<ZipEntry>& entries,
                         zip_int32_t method) {
  const TempDir folder;
  const std::filesystem::path path = folder.Path() / "made.zip";
  WriteZip(path, entries);
  // The archive is reopened to change the method of its entries; zip_close does the actual
  // rewriting, and when it fails the handle is still open and has to be discarded.
  if (method != ZIP_CM_DEFLATE) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), 0, &error);
    if (archive == nullptr) throw std::runtime_error("cannot reopen archive");
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(i), method,
                               0);
    if (zip_close(archive) != 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot rewrite archive");
    }
  }
  return ReadFile(path);
}

}  // namespace

std::string ZipBytes(const std::vector<ZipEntry>& entries) {
  return WriteAndRead(entries, ZIP_CM_DEFLATE);
}

std::string Bzip2ZipBytes(const std::vector<ZipEntry>& entries) {
  // The second argument asks whether the method can be written, not merely read.
  if (!zip_compression_method_supported(ZIP_CM_BZIP2, 1)) return {};
  return WriteAndRead(entries, ZIP_CM_BZIP2);
}

void SetMethod(std::string& archive, std::string_view name, uint16_t method) {
  const size_t central = FindCentral(archive, name);
  Write16(archive, central + 10, method);
  Write16(archive, LocalHeaderOf(archive, central) + 8, method);
}

void DamageData(std::string& archive, std::string_view name) {
  const size_t local = LocalHeaderOf(archive, FindCentral(archive, name));
  // The data follows 30 fixed bytes, the name and the extra field: for "Song.xml" without an extra
  // field it starts at local + 38.
  const size_t data =
      local + 30 + Read(archive, local + 26, 2) + Read(archive, local + 28, 2);
  const size_t size = Read(archive, local + 18, 4);
  // With no data the flipped byte would belong to whatever follows the entry.
  if (size == 0) throw std::runtime_error("entry has no data to damage");
  archive[data + size / 2] ^= 0x20;
}

void DamageCentralDirectory(std::string& archive) {
  archive[FindCentral(archive, "")] ^= 0x7F;
}

}  // namespace morvel::test
