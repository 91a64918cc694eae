// The compressed MusicXML container (.mxl): a ZIP archive whose first entry
// is "mimetype", stored, holding the container's media type; then
// META-INF/container.xml naming the score; then the score, deflated while it
// is written, so that it never stands whole in memory.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "run/write_behind.h"

namespace morvel {

/// The media type of a compressed MusicXML file: the "mimetype" entry's
/// whole content.
inline constexpr std::string_view kMxlMediaType =
    "application/vnd.recordare.musicxml";
/// The media type container.xml gives the score inside.
inline constexpr std::string_view kMusicXmlMediaType =
    "application/vnd.recordare.musicxml+xml";
inline constexpr std::string_view kContainerXmlEntry = "META-INF/container.xml";
/// The score's name inside every container this program writes.
inline constexpr std::string_view kMxlRootfile = "score.musicxml";

/// The text of META-INF/container.xml naming `rootfile`.
std::string ContainerXml(std::string_view rootfile);

class MxlWriter {
 public:
  /// Starts a container on `out`, which must allow seeking back (a file or
  /// a string stream) and is not to be touched until Finish returns or the
  /// writer is gone: libzip writes it from a thread of its own while the
  /// score comes in. `name` names the target in error texts.
  /// Gone unfinished, it abandons the container; what reached `out` is
  /// then no archive, and the caller discards it.
  MxlWriter(std::ostream& out, std::string name);

  /// Where the score's text goes. A write after the container failed throws
  /// std::runtime_error naming the target and the reason.
  std::ostream& Score() { return archive_.Stream(); }

  /// Ends the score and completes the container on `out`; throws
  /// std::runtime_error naming the target and the reason when it fails.
  void Finish() { archive_.Finish(); }

 private:
  WriteBehind archive_;
};

}  // namespace morvel
