#include "run/musicxml_container.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "notation/xml_writer.h"
#include "run/byte_channel.h"
#include "run/zip_stream_target.h"

namespace morvel {
namespace {

// With libzip's default level a run on a large song took three times as
// long as writing the text alone. Level 3, zlib's fastest kind of search,
// deflates in half the time of zlib's default level 6; the score then takes
// about 3% of its text instead of 2%.
constexpr zip_uint32_t kDeflateLevel = 3;

// A ZIP entry holds at most this many bytes without Zip64.
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;

// libzip's end of the channel: the score entry's data, read as it comes.
struct ScoreSource {
  ByteChannel& From;
  uint64_t Read = 0;     // bytes handed to libzip so far
  bool Opened = false;   // the score can be read once only
  bool TooLong = false;  // the score outgrew kZip32Limit
  zip_error_t Error;
};

zip_int64_t ReadScore(ScoreSource& source, void* data, zip_uint64_t length) {
  const std::optional<size_t> count =
      source.From.Read(static_cast<char*>(data), length);
  if (!count) {
    zip_error_set(&source.Error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  source.Read += *count;
  if (source.Read > kZip32Limit) {
    source.TooLong = true;
    zip_error_set(&source.Error, ZIP_ER_INCONS, 0);
    return -1;
  }
  return static_cast<zip_int64_t>(*count);
}

zip_int64_t ScoreCallback(void* user, void* data, zip_uint64_t length,
                          zip_source_cmd_t command) {
  auto& source = *static_cast<ScoreSource*>(user);
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT: {
      // libzip marks an entry of unknown size as Zip64 (ZIP 4.5), which
      // MuseScore 3 refuses to read. The true size is known only at the
      // score's end, when libzip writes the entry's header again with it:
      // until then a size within 32 bits stands in, and a score that
      // outgrows 32 bits fails.
      auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.Error);
      if (stat == nullptr) return -1;
      zip_stat_init(stat);
      stat->valid |= ZIP_STAT_SIZE;
      stat->size = std::max<uint64_t>(source.Read, 1);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_OPEN:
      if (source.Opened) {
        zip_error_set(&source.Error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
      }
      source.Opened = true;
      return 0;
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_READ:
      try {
        return ReadScore(source, data, length);
      } catch (const std::exception&) {  // out of memory; nothing else throws
        zip_error_set(&source.Error, ZIP_ER_MEMORY, 0);
        return -1;
      }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source.Error, data, length);
    default:
      zip_error_set(&source.Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

std::string ErrorText(zip_error_t& error) { return zip_error_strerror(&error); }

// Adds an entry of `source`, compressed by `method`; libzip owns the source
// from here on.
void AddEntry(zip_t* archive, const char* name, zip_source_t* source,
              zip_int32_t method) {
  if (source == nullptr) throw std::runtime_error(zip_strerror(archive));
  const zip_int64_t index = zip_file_add(archive, name, source, 0);
  if (index < 0) {
    zip_source_free(source);
    throw std::runtime_error(zip_strerror(archive));
  }
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                               method, kDeflateLevel) < 0)
    throw std::runtime_error(zip_strerror(archive));
}

// Writes the whole archive to `out`, reading the score from `channel` as
// it comes; returns why it failed, empty on success.
std::string WriteArchive(std::ostream& out, ByteChannel& channel) {
  ScoreSource score{channel, 0, false, false, {}};
  zip_error_init(&score.Error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = CreateStreamTarget(out, &error);
  zip_t* archive =
      source == nullptr
          ? nullptr
          : zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
  std::string failure;
  if (archive == nullptr) {
    if (source != nullptr) zip_source_free(source);
    failure = ErrorText(error);
  } else {
    const std::string container = ContainerXml(kMxlRootfile);
    try {
      // The media type first and stored, so that it can be recognised at a
      // fixed offset of the file.
      AddEntry(archive, "mimetype",
               zip_source_buffer(archive, kMxlMediaType.data(),
                                 kMxlMediaType.size(), 0),
               ZIP_CM_STORE);
      AddEntry(
          archive, std::string(kContainerXmlEntry).c_str(),
          zip_source_buffer(archive, container.data(), container.size(), 0),
          ZIP_CM_DEFLATE);
      AddEntry(archive, std::string(kMxlRootfile).c_str(),
               zip_source_function(archive, ScoreCallback, &score),
               ZIP_CM_DEFLATE);
      if (zip_close(archive) < 0)
        throw std::runtime_error(zip_strerror(archive));
      archive = nullptr;
    } catch (const std::exception& problem) {
      failure = score.TooLong
                    ? "the score's text outgrows the 4 GB a ZIP entry holds "
                      "without Zip64, which MuseScore 3 cannot read; write it "
                      "as .musicxml instead"
                    : problem.what();
    }
    if (archive != nullptr) zip_discard(archive);
  }
  zip_error_fini(&error);
  zip_error_fini(&score.Error);
  return failure;
}

}  // namespace

std::string ContainerXml(std::string_view rootfile) {
  std::ostringstream text;
  XmlWriter xml(text, "container.xml");
  xml.Declaration();
  xml.Open("container");
  xml.Open("rootfiles");
  xml.Empty("rootfile", {{"full-path", std::string(rootfile)},
                         {"media-type", std::string(kMusicXmlMediaType)}});
  xml.Close();
  xml.Close();
  xml.Finish();
  return std::move(text).str();
}

MxlWriter::MxlWriter(std::ostream& out, std::string name)
    : archive_(out, std::move(name), &WriteArchive,
               "the container is complete") {}

}  // namespace morvel
