// A libzip source that writes a new archive to a stream that allows seeking
// back: AtomicFile's temporary file, or a string stream. libzip's own file
// source would write a temporary file of its own and rename it over the
// path, beside the temporary file and rename of AtomicFile.
#pragma once

#include <zip.h>

#include <ostream>

namespace morvel {

/// A source for zip_open_from_source with ZIP_CREATE | ZIP_TRUNCATE that
/// writes the archive to `out`, which must outlive it. Write errors carry
/// the system's reason. nullptr, with `error` set, when libzip cannot make
/// the source.
zip_source_t* CreateStreamTarget(std::ostream& out, zip_error_t* error);

}  // namespace morvel
