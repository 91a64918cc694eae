#include "run/musicxml_container.h"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <thread>
#include <vector>

#include "notation/xml_writer.h"

namespace morvel {
namespace {

// The score reaches libzip in chunks of this size, at most a few of them
// waiting: the writer and the deflating thread each keep going while the
// other works, and memory stays small whatever the score's length.
constexpr size_t kChunkSize = size_t{1} << 16;
constexpr size_t kChunksWaiting = 4;

// The score's text between the thread that writes it and the thread in
// which libzip deflates it.
struct Channel {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::string> Full;    // written, not yet read
  std::vector<std::string> Spare;  // read, for the writer to fill again
  bool Ended = false;              // the score is complete
  bool Abandoned = false;          // the writer gave up: the archive fails
  bool Closed = false;             // libzip is done with the archive
  std::string Failure;             // why the archive failed, once Closed
};

// The writer's end: fills a chunk and hands it over when full.
class ChannelBuffer : public std::streambuf {
 public:
  ChannelBuffer(Channel& channel, const std::string& name)
      : channel_(channel), name_(name) {
    Restart();
  }

  // Hands over what the current chunk holds; throws naming the target when
  // libzip gave up.
  void Hand() {
    const auto used = static_cast<size_t>(pptr() - pbase());
    if (used == 0) return;
    chunk_.resize(used);
    {
      std::unique_lock lock(channel_.Mutex);
      channel_.Changed.wait(lock, [this] {
        return channel_.Full.size() < kChunksWaiting || channel_.Closed;
      });
      if (channel_.Closed)
        throw std::runtime_error("cannot write " + name_ + ": " +
                                 channel_.Failure);
      channel_.Full.push_back(std::move(chunk_));
      chunk_.clear();
      if (!channel_.Spare.empty()) {
        chunk_ = std::move(channel_.Spare.back());
        channel_.Spare.pop_back();
      }
    }
    channel_.Changed.notify_all();
    Restart();
  }

 protected:
  int_type overflow(int_type c) override {
    Hand();
    if (traits_type::eq_int_type(c, traits_type::eof()))
      return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  int sync() override {
    Hand();
    return 0;
  }

 private:
  void Restart() {
    chunk_.resize(kChunkSize);
    setp(chunk_.data(), chunk_.data() + chunk_.size());
  }

  Channel& channel_;
  const std::string& name_;
  std::string chunk_;
};

// With libzip's default level a run on a large song took three times as
// long as writing the text alone. Level 3, zlib's fastest kind of search,
// deflates in half the time of zlib's default level 6; the score then takes
// about 3% of its text instead of 2%.
constexpr zip_uint32_t kDeflateLevel = 3;

// A ZIP entry holds at most this many bytes without Zip64.
constexpr uint64_t kZip32Limit = 0xFFFFFFFFu;

// libzip's end of the channel: the score entry's data, read as it comes.
struct ScoreSource {
  Channel& From;
  std::string Chunk;
  size_t At = 0;
  uint64_t Read = 0;     // bytes handed to libzip so far
  bool Opened = false;   // the score can be read once only
  bool TooLong = false;  // the score outgrew kZip32Limit
  zip_error_t Error{};
};

zip_int64_t ReadScore(ScoreSource& source, void* data, zip_uint64_t length) {
  Channel& channel = source.From;
  if (source.At == source.Chunk.size()) {
    std::unique_lock lock(channel.Mutex);
    if (source.Chunk.capacity() > 0)
      channel.Spare.push_back(std::move(source.Chunk));
    source.Chunk.clear();
    source.At = 0;
    channel.Changed.wait(lock, [&channel] {
      return !channel.Full.empty() || channel.Ended || channel.Abandoned;
    });
    if (channel.Abandoned) {
      zip_error_set(&source.Error, ZIP_ER_CANCELLED, 0);
      return -1;
    }
    if (channel.Full.empty()) return 0;  // ended
    source.Chunk = std::move(channel.Full.front());
    channel.Full.pop_front();
    lock.unlock();
    channel.Changed.notify_all();
  }
  const size_t count =
      std::min<size_t>(length, source.Chunk.size() - source.At);
  if (source.Read + count > kZip32Limit) {
    source.TooLong = true;
    zip_error_set(&source.Error, ZIP_ER_INCONS, 0);
    return -1;
  }
  std::memcpy(data, source.Chunk.data() + source.At, count);
  source.At += count;
  source.Read += count;
  return static_cast<zip_int64_t>(count);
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

// The archive's own bytes go to a seekable stream: libzip writes each
// entry's header, its data, then goes back to complete the header.
struct StreamTarget {
  std::ostream& Out;
  zip_error_t Error{};
};

zip_int64_t Failed(StreamTarget& target) {
  zip_error_set(&target.Error, ZIP_ER_WRITE, errno != 0 ? errno : EIO);
  return -1;
}

zip_int64_t TargetCallback(void* user, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
  auto& target = *static_cast<StreamTarget*>(user);
  std::ostream& out = target.Out;
  errno = 0;
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
          ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
          ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
          ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE, ZIP_SOURCE_TELL_WRITE,
          ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
      // No archive stands there yet: libzip makes a new one.
      zip_error_set(&target.Error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:  // the caller discards the target
    case ZIP_SOURCE_REMOVE:
      return 0;
    case ZIP_SOURCE_WRITE:
      out.write(static_cast<const char*>(data),
                static_cast<std::streamsize>(length));
      if (!out) return Failed(target);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length,
                                       &target.Error);
      if (args == nullptr) return -1;
      const std::ios::seekdir from = args->whence == SEEK_CUR ? std::ios::cur
                                     : args->whence == SEEK_END
                                         ? std::ios::end
                                         : std::ios::beg;
      out.seekp(args->offset, from);
      if (!out) return Failed(target);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      const std::streamoff at = out.tellp();
      if (at < 0) return Failed(target);
      return at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      out.flush();
      if (!out) return Failed(target);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&target.Error, data, length);
    default:
      zip_error_set(&target.Error, ZIP_ER_OPNOTSUPP, 0);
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
std::string WriteArchive(std::ostream& out, Channel& channel) {
  StreamTarget target{out, {}};
  ScoreSource score{channel, {}, 0, 0, false, false, {}};
  zip_error_init(&target.Error);
  zip_error_init(&score.Error);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_function_create(TargetCallback, &target, &error);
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
      AddEntry(archive, std::string(kContainerXmlEntry).c_str(),
               zip_source_buffer(archive, container.data(), container.size(),
                                 0),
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
  zip_error_fini(&target.Error);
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

struct MxlWriter::State {
  State(std::ostream& out, std::string name)
      : Name(std::move(name)), Buffer(Lane, Name), Score(&Buffer) {
    // A failed hand-over throws its own text through the stream.
    Score.exceptions(std::ios::badbit);
    Worker = std::thread([this, &out] {
      std::string failure = WriteArchive(out, Lane);
      {
        const std::lock_guard lock(Lane.Mutex);
        Lane.Closed = true;
        Succeeded = failure.empty();
        Lane.Failure = Succeeded ? "the container is already complete"
                                 : std::move(failure);
      }
      Lane.Changed.notify_all();
    });
  }

  std::string Name;
  Channel Lane;
  ChannelBuffer Buffer;
  std::ostream Score;
  std::thread Worker;
  bool Succeeded = false;  // guarded by Lane.Mutex until Worker is joined
};

MxlWriter::MxlWriter(std::ostream& out, std::string name)
    : state_(std::make_unique<State>(out, std::move(name))) {}

MxlWriter::~MxlWriter() {
  if (!state_->Worker.joinable()) return;
  {
    const std::lock_guard lock(state_->Lane.Mutex);
    state_->Lane.Abandoned = true;
  }
  state_->Lane.Changed.notify_all();
  state_->Worker.join();
}

std::ostream& MxlWriter::Score() { return state_->Score; }

void MxlWriter::Finish() {
  State& state = *state_;
  std::exception_ptr unsent;
  try {
    state.Buffer.Hand();
  } catch (...) {
    unsent = std::current_exception();
  }
  {
    const std::lock_guard lock(state.Lane.Mutex);
    if (unsent) state.Lane.Abandoned = true;
    state.Lane.Ended = true;
  }
  state.Lane.Changed.notify_all();
  state.Worker.join();
  if (unsent) std::rethrow_exception(unsent);
  if (!state.Succeeded)
    throw std::runtime_error("cannot write " + state.Name + ": " +
                             state.Lane.Failure);
}

}  // namespace morvel
