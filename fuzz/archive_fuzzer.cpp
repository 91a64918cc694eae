// Fuzzes archive extraction: the input is written as an archive file and
// unpacked into a fresh target directory. Besides crashes and hangs, a
// finding is anything written outside the target, a symbolic link or other
// special file created, or the archive itself changed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "song/song_archive.h"

namespace fs = std::filesystem;

namespace {

// Per-process places: <base>/song.xrns, <base>/target/, and a sentinel file
// beside the target that must survive every input.
struct Places {
  fs::path Base;
  fs::path Archive;
  fs::path Target;
  fs::path Sentinel;
  // The error_code overload keeps a failed removal from throwing out of the destructor. A finding
  // ends in abort, which runs no destructor, so the directory stays behind then.
  ~Places() {
    std::error_code ignored;
    fs::remove_all(Base, ignored);
  }
};

// Set up once, on the first input, and shared by all later ones; the change of working directory
// holds for the whole process.
const Places& GetPlaces() {
  static const Places places = [] {
    std::string pattern =
        (fs::temp_directory_path() / "morvel-fuzz-archive-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path base = pattern;
    std::ofstream(base / "sentinel") << "keep";
    // Relative entry names must not land in the working directory either.
    fs::create_directory(base / "cwd");
    fs::current_path(base / "cwd");
    // Built directly in the static variable; a temporary copy would delete the directory when
    // destroyed.
    return Places{base, base / "song.xrns", base / "target", base / "sentinel"};
  }();
  return places;
}

[[noreturn]] void Finding(const std::string& text) {
  std::fprintf(stderr, "finding: %s\n", text.c_str());
  std::abort();
}

void CheckOutside(const Places& places, size_t archiveSize) {
  std::error_code error;
  size_t count = 0;
  for (const auto& item : fs::directory_iterator(places.Base, error)) {
    ++count;
    const fs::path name = item.path().filename();
    if (name != "song.xrns" && name != "target" && name != "sentinel" &&
        name != "cwd")
      Finding("written beside the target: " + item.path().string());
  }
  // With only the four known names let through above, a count of 4 means all of them still exist.
  if (count != 4) Finding("the base directory lost an entry");
  if (!fs::is_empty(places.Base / "cwd", error))
    Finding("written into the working directory");
  // file_size returns the largest value on an error, so a missing archive is reported here too.
  if (fs::file_size(places.Archive, error) != archiveSize)
    Finding("the archive was changed");
  std::ifstream sentinel(places.Sentinel);
  std::string kept;
  sentinel >> kept;
  if (kept != "keep") Finding("the sentinel beside the target was changed");
}

void CheckInside(const Places& places) {
  std::error_code error;
  for (auto item = fs::recursive_directory_iterator(places.Target, error);
       item != fs::recursive_directory_iterator(); item.increment(error)) {
    if (error) Finding("cannot walk the target: " + error.message());
    // symlink_status looks at the entry itself; status would follow a link and could report its
    // target as a plain file.
    const fs::file_status status = item->symlink_status(error);
    if (status.type() != fs::file_type::regular &&
        status.type() != fs::file_type::directory)
      Finding("not a plain file or directory: " + item->path().string());
    if (item->path().filename().string().rfind(".morvel-", 0) == 0)
      Finding("a temporary file was left: " + item->path().string());
  }
}

}  // namespace

// Each input runs through extraction into an emptied target and then through ReadSongDocument, and
// the checks come last so that they cover both calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Places& places = GetPlaces();
  std::error_code error;
  fs::remove_all(places.Target, error);
  fs::create_directory(places.Target, error);
  {
    // The block ends the stream's life, so the bytes are in the file before extraction opens it.
    std::ofstream archive(places.Archive, std::ios::binary | std::ios::trunc);
    archive.write(reinterpret_cast<const char*>(data),
                  static_cast<std::streamsize>(size));
  }
  const morvel::Extraction extraction =
      morvel::ExtractEntries(places.Archive.string(), places.Target);
  for (const std::string& problem : extraction.Problems)
    if (problem.empty()) Finding("a problem without a text");
  if (extraction.SongDocument &&
      extraction.SongDocument->parent_path() != places.Target)
    Finding("the song document is not at the target's root");
  // Only std::runtime_error is an accepted refusal; any other exception leaves this function
  // uncaught and stops the run. ExtractEntries stands outside the try, so even a runtime_error
  // from it does.
  try {
    morvel::ReadSongDocument(places.Archive.string());
  } catch (const std::runtime_error& failure) {
    if (*failure.what() == '\0') Finding("an error without a text");
  }
  CheckOutside(places, size);
  CheckInside(places);
  return 0;
}
