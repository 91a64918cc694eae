/*
 * Answers libzip's source commands by writing to a caller's std::ostream, so that a new archive
 * can go to any stream that can seek. CreateStreamTarget allocates the state, and libzip then
 * hands it to TargetCallback with each command. A step that fails stores its reason in that state
 * and returns -1; libzip fetches the reason with ZIP_SOURCE_ERROR. ZIP_SOURCE_FREE ends the
 * state's life.
 */
#include "run/zip_stream_target.h"

#include <cerrno>
#include <cstdio>

namespace morvel {
namespace {

// Holds the stream by reference and does not own it; the error is kept from the failing command
// until libzip asks for it.
struct StreamTarget {
  std::ostream& Out;
  zip_error_t Error;
};

// A stream can fail without setting errno, for instance when it had already failed before, so EIO
// stands in for a missing reason.
zip_int64_t Failed(StreamTarget& target) {
  zip_error_set(&target.Error, ZIP_ER_WRITE, errno != 0 ? errno : EIO);
  return -1;
}

// libzip writes each entry's header, its data, then goes back to complete
// the header, and reads nothing of an archive it makes anew.
zip_int64_t TargetCallback(void* user, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
  auto* target = static_cast<StreamTarget*>(user);
  std::ostream& out = target->Out;
  // Cleared so that Failed cannot report an errno left over from earlier, unrelated work.
  errno = 0;
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      // The list ends at -1; a command handled below but missing here would not be announced to
      // libzip.
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
          ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
          ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
          ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
          ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT:
      // No archive stands there yet: libzip makes a new one.
      zip_error_set(&target->Error, ZIP_ER_READ, ENOENT);
      return -1;
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:  // the owner of the stream discards it
    case ZIP_SOURCE_REMOVE:
      return 0;
    case ZIP_SOURCE_WRITE:
      out.write(static_cast<const char*>(data),
                static_cast<std::streamsize>(length));
      // A write counts as whole or failed, never as partial, so success returns the full length.
      if (!out) return Failed(*target);
      return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_SEEK_WRITE: {
      // Gives nullptr and sets the error when `length` is too small for the arguments.
      auto* args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length,
                                       &target->Error);
      if (args == nullptr) return -1;
      const std::ios::seekdir from = args->whence == SEEK_CUR   ? std::ios::cur
                                     : args->whence == SEEK_END ? std::ios::end
                                                                : std::ios::beg;
      out.seekp(args->offset, from);
      if (!out) return Failed(*target);
      return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
      // tellp() gives -1 on a failed stream, which must not pass for a position.
      const std::streamoff at = out.tellp();
      if (at < 0) return Failed(*target);
      return at;
    }
    case ZIP_SOURCE_COMMIT_WRITE:
      // Buffered bytes may fail only now, so flushing lets the commit report it.
      out.flush();
      if (!out) return Failed(*target);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&target->Error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&target->Error);
      delete target;
      return 0;
    default:
      zip_error_set(&target->Error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_source_t* CreateStreamTarget(std::ostream& out, zip_error_t* error) {
  auto* target = new StreamTarget{out, {}};
  zip_error_init(&target->Error);
  zip_source_t* source =
      zip_source_function_create(TargetCallback, target, error);
  // No source took over the state, so it is freed here; after success only ZIP_SOURCE_FREE may
  // delete it.
  if (source == nullptr) {
    zip_error_fini(&target->Error);
    delete target;
  }
  return source;
}

}  // namespace morvel
