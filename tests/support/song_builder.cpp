/*
 * Makes the input of the tests: song documents written as XML text, the zip archives that hold
 * them, and temporary directories and files to keep them in. MakeSongDocument writes a plain song,
 * which OneTrackSong and SongWithHead build on; MakePlayedSong writes a fuller one with effects,
 * mutes and sections through WriteRows. The resulting text goes through WriteSong or WriteZip into
 * an archive, and ReadZip turns an archive's bytes back into entries. Failures of the archive and
 * file helpers are thrown as std::runtime_error.
 */
#include "support/song_builder.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace morvel::test {

// Names, notes and numbers go into the text as given, with no XML escaping and no check that a
// sequence entry names an existing pattern. The exact spacing matters: SongWithHead looks for the
// root line and EmptyTracksAsOneTag for an empty track, both byte for byte.
std::string MakeSongDocument(const std::vector<FixturePattern>& patterns,
                             const std::vector<int>& sequence) {
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<RenoiseSong doc_version=\"63\">\n"
      << "  <PatternPool>\n    <Patterns>\n";
  for (const FixturePattern& pattern : patterns) {
    out << "      <Pattern>\n"
        << "        <NumberOfLines>" << pattern.Lines << "</NumberOfLines>\n"
        << "        <Tracks>\n";
    for (const FixtureTrack& track : pattern.Tracks) {
      out << "          <PatternTrack type=\"PatternTrack\">\n"
          << "            <Lines>\n";
      for (const FixtureRow& row : track.Rows) {
        out << "              <Line index=\"" << row.Line << "\">\n"
            << "                <NoteColumns>\n";
        // The whole cell becomes the note here; only WriteRows splits a cell into note, volume and
        // delay.
        for (const std::string& cell : row.Cells)
          out << "                  <NoteColumn>\n"
              << "                    <Note>" << cell << "</Note>\n"
              << "                    <Instrument>00</Instrument>\n"
              << "                  </NoteColumn>\n";
        out << "                </NoteColumns>\n"
            << "              </Line>\n";
      }
      out << "            </Lines>\n"
          << "          </PatternTrack>\n";
    }
    out << "          <PatternMasterTrack type=\"PatternMasterTrack\">\n"
        << "          </PatternMasterTrack>\n"
        << "        </Tracks>\n"
        << "      </Pattern>\n";
  }
  out << "    </Patterns>\n  </PatternPool>\n"
      << "  <PatternSequence>\n    <SequenceEntries>\n";
  for (const int pattern : sequence)
    out << "      <SequenceEntry>\n"
        << "        <Pattern>" << pattern << "</Pattern>\n"
        << "      </SequenceEntry>\n";
  out << "    </SequenceEntries>\n  </PatternSequence>\n</RenoiseSong>\n";
  return out.str();
}

std::string OneTrackSong(const std::vector<FixtureRow>& rows, int lines) {
  // One pattern of the given length with a single track, played once as pattern 0.
  return MakeSongDocument({{lines, {{rows}}}}, {0});
}

std::string SongWithHead(const SongHead& head,
                         const std::vector<FixtureTrack>& tracks, int lines) {
  std::ostringstream out;
  out << "  <GlobalSongData>\n    <BeatsPerMin>" << head.Tempo
      << "</BeatsPerMin>\n    <LinesPerBeat>" << head.LinesPerBeat
      << "</LinesPerBeat>\n    <SignatureNumerator>4</SignatureNumerator>\n"
      << "    <SignatureDenominator>4</SignatureDenominator>\n    <SongName>"
      << head.Name << "</SongName>\n    <Artist>" << head.Artist
      << "</Artist>\n  </GlobalSongData>\n  <Instruments>\n";
  for (const std::string& name : head.Instruments)
    out << "    <Instrument>\n      <Name>" << name
        << "</Name>\n      <Samples>\n        <Sample>\n          "
           "<Name>x</Name>"
           "\n        </Sample>\n      </Samples>\n    </Instrument>\n";
  out << "  </Instruments>\n  <Tracks>\n";
  // The track list comes from the head alone and is not matched against the tracks of the pattern,
  // so a caller who wants the two to agree has to pass as many names as tracks.
  for (const std::string& name : head.Tracks)
    out << "    <SequencerTrack type=\"SequencerTrack\">\n      <Name>" << name
        << "</Name>\n    </SequencerTrack>\n";
  out << "    <SequencerMasterTrack type=\"SequencerMasterTrack\">\n"
         "      <Name>Master</Name>\n    </SequencerMasterTrack>\n  "
         "</Tracks>\n";
  std::string document = MakeSongDocument({{lines, tracks}}, {0});
  const std::string root = "<RenoiseSong doc_version=\"63\">\n";
  // The head goes in directly after the root's opening line. That line has to equal what
  // MakeSongDocument writes, version and line end included; otherwise find would miss it and the
  // head would land in the wrong place.
  document.insert(document.find(root) + root.size(), out.str());
  return document;
}

std::string EmptyTracksAsOneTag(std::string document, const std::string& tag) {
  // Starts at the tag itself, so the indentation before it stays in front of the replacement. A
  // track with any line does not match, because its Line elements stand between the two Lines
  // tags.
  const std::string empty =
      "<PatternTrack type=\"PatternTrack\">\n            <Lines>\n"
      "            </Lines>\n          </PatternTrack>";
  // The search resumes after the inserted tag, so a tag that itself contained the searched text
  // would not be replaced again and again.
  for (size_t at = 0; (at = document.find(empty, at)) != std::string::npos;
       at += tag.size())
    document.replace(at, empty.size(), tag);
  return document;
}

namespace {

void WriteRows(std::ostream& out, const std::vector<FixtureRow>& rows,
               const std::vector<FixtureEffect>& effects, int track) {
  std::map<int, std::pair<std::vector<std::string>,
                          std::vector<const FixtureEffect*>>>
      lines;
  for (const FixtureRow& row : rows) lines[row.Line].first = row.Cells;
  for (const FixtureEffect& effect : effects)
    if (effect.Track == track) lines[effect.Line].second.push_back(&effect);
  out << "            <Lines>\n";
  for (const auto& [line, content] : lines) {
    out << "              <Line index=\"" << line << "\">\n";
    // A line that has only effects gets no NoteColumns element, and one without effects gets no
    // EffectColumns.
    if (!content.first.empty()) {
      out << "                <NoteColumns>\n";
      for (const std::string& cell : content.first) {
        if (cell.empty()) {  // as Renoise writes a column left empty
          out << "                  <NoteColumn/>\n";
          continue;
        }
        // A cell has fixed positions: the note in characters 0 to 2, the volume in 4 and 5, the
        // delay in 7 and 8. "C-4 40 80" gives note C-4, volume 40 and delay 80; "C-4 40" is six
        // characters long and stops after the volume.
        out << "                  <NoteColumn>\n"
            << "                    <Note>" << cell.substr(0, 3) << "</Note>\n"
            << "                    <Instrument>00</Instrument>\n";
        if (cell.size() >= 6)
          out << "                    <Volume>" << cell.substr(4, 2)
              << "</Volume>\n";
        if (cell.size() >= 9)
          out << "                    <Panning>..</Panning>\n"
              << "                    <Delay>" << cell.substr(7, 2)
              << "</Delay>\n";
        out << "                  </NoteColumn>\n";
      }
      out << "                </NoteColumns>\n";
    }
    if (!content.second.empty()) {
      out << "                <EffectColumns>\n";
      for (const FixtureEffect* effect : content.second)
        out << "                  <EffectColumn>\n"
            << "                    <Value>" << effect->Value << "</Value>\n"
            << "                    <Number>" << effect->Number << "</Number>\n"
            << "                  </EffectColumn>\n";
      out << "                </EffectColumns>\n";
    }
    out << "              </Line>\n";
  }
  out << "            </Lines>\n";
}

}  // namespace

// The widest pattern sets the number of tracks for the whole song, and narrower patterns are
// filled up with empty ones. With patterns of one and three tracks, the song lists T1 to T3 and
// both patterns hold three tracks, so positions agree throughout.
std::string MakePlayedSong(const PlayedSong& song) {
  std::ostringstream out;
  size_t tracks = 0;
  for (const FixturePattern& pattern : song.Patterns)
    tracks = std::max(tracks, pattern.Tracks.size());
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<RenoiseSong doc_version=\"" << song.DocumentVersion << "\">\n"
      << "  <GlobalSongData>\n    <BeatsPerMin>" << song.Tempo
      << "</BeatsPerMin>\n";
  // Zero leaves the element out altogether, as an unset value does for the two settings that
  // follow.
  if (song.LinesPerBeat != 0)
    out << "    <LinesPerBeat>" << song.LinesPerBeat << "</LinesPerBeat>\n";
  if (song.TicksPerLine)
    out << "    <TicksPerLine>" << *song.TicksPerLine << "</TicksPerLine>\n";
  if (song.EngineVersion)
    out << "    <PlaybackEngineVersion>" << *song.EngineVersion
        << "</PlaybackEngineVersion>\n";
  out << "    <SignatureNumerator>4</SignatureNumerator>\n"
      << "    <SignatureDenominator>4</SignatureDenominator>\n"
      << "  </GlobalSongData>\n  <Tracks>\n";
  for (size_t track = 1; track <= tracks; ++track)
    out << "    <SequencerTrack type=\"SequencerTrack\">\n      <Name>T"
        << track << "</Name>\n      <State>Active</State>\n"
        << "    </SequencerTrack>\n";
  out << "    <SequencerMasterTrack type=\"SequencerMasterTrack\">\n"
         "      <Name>Master</Name>\n    </SequencerMasterTrack>\n"
         "  </Tracks>\n  <PatternPool>\n    <Patterns>\n";
  for (size_t p = 0; p < song.Patterns.size(); ++p) {
    const FixturePattern& pattern = song.Patterns[p];
    const std::vector<FixtureEffect> none;
    // Effects may be shorter than Patterns; the patterns past its end have no effects. The empty
    // list is a named object because the reference has to stay valid for the whole pattern.
    const std::vector<FixtureEffect>& effects =
        p < song.Effects.size() ? song.Effects[p] : none;
    out << "      <Pattern>\n"
        << "        <NumberOfLines>" << pattern.Lines << "</NumberOfLines>\n"
        << "        <Tracks>\n";
    for (size_t track = 0; track < tracks; ++track) {
      out << "          <PatternTrack type=\"PatternTrack\">\n";
      // Effects count the note tracks from 1, hence the added one; number 0 is left for the master
      // track, written after this loop.
      WriteRows(out,
                track < pattern.Tracks.size() ? pattern.Tracks[track].Rows
                                              : std::vector<FixtureRow>{},
                effects, static_cast<int>(track) + 1);
      out << "          </PatternTrack>\n";
    }
    out << "          <PatternMasterTrack type=\"PatternMasterTrack\">\n";
    WriteRows(out, {}, effects, 0);
    out << "          </PatternMasterTrack>\n"
        << "        </Tracks>\n"
        << "      </Pattern>\n";
  }
  out << "    </Patterns>\n  </PatternPool>\n"
      << "  <PatternSequence>\n    <SequenceEntries>\n";
  for (size_t entry = 0; entry < song.Sequence.size(); ++entry) {
    out << "      <SequenceEntry>\n";
    // Muted may be shorter than the sequence, and an entry with nothing muted gets no MutedTracks
    // element.
    if (entry < song.Muted.size() && !song.Muted[entry].empty()) {
      out << "        <MutedTracks>\n";
      for (const int slot : song.Muted[entry])
        out << "          <MutedTrack>" << slot << "</MutedTrack>\n";
      out << "        </MutedTracks>\n";
    }
    out << "        <Pattern>" << song.Sequence[entry] << "</Pattern>\n";
    // Renoise names an entry's section whether it starts one or not.
    const bool starts =
        entry < song.Sections.size() && song.Sections[entry].has_value();
    // An entry past the end of Sections, or one with no value there, starts no section. An empty
    // string is still a value, so it starts a section with an empty name.
    out << "        <IsSectionStart>" << (starts ? "true" : "false")
        << "</IsSectionStart>\n        <SectionName>"
        << (starts ? *song.Sections[entry] : "Untitled Section")
        << "</SectionName>\n      </SequenceEntry>\n";
  }
  out << "    </SequenceEntries>\n  </PatternSequence>\n</RenoiseSong>\n";
  return out.str();
}

void WriteZip(const std::filesystem::path& path,
              const std::vector<ZipEntry>& entries) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr)
    throw std::runtime_error("cannot create " + path.string());
  for (const ZipEntry& entry : entries) {
    // A name ending in a slash makes a directory entry, whose data is ignored; the test for an
    // empty name keeps back() from being called on an empty string.
    const bool isDirectory = !entry.Name.empty() && entry.Name.back() == '/';
    zip_int64_t index = -1;
    if (isDirectory) {
      index = zip_dir_add(archive, entry.Name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // libzip keeps a pointer to the data and reads it only in zip_close, so the entries must
      // stay alive and unchanged until then. The last argument, 0, leaves the buffer's memory with
      // the caller.
      zip_source_t* source =
          zip_source_buffer(archive, entry.Data.data(), entry.Data.size(), 0);
      // With the overwrite flag, a later entry of the same name replaces the earlier one instead
      // of failing.
      index = zip_file_add(archive, entry.Name.c_str(), source,
                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
      // The archive owns the source once it has been added; after a failure it is still ours to
      // free.
      if (index < 0) zip_source_free(source);
    }
    if (index < 0) {
      zip_discard(archive);
      throw std::runtime_error("cannot add " + entry.Name);
    }
    if (!isDirectory)
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                               entry.Deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                               0);
  }
  // The archive is written here, not while entries are added. A failed close leaves the handle
  // open, so it has to be discarded.
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::vector<ZipEntry> ReadZip(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source =
      zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  // The consistency check makes libzip reject an archive whose headers disagree, not just one it
  // cannot find its way in. The source passes to the archive only on success, which is why the
  // failure path frees it.
  zip_t* archive =
      source == nullptr
          ? nullptr
          : zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == nullptr) {
    if (source != nullptr) zip_source_free(source);
    // Copied into a string first, because the text belongs to the error that is released next.
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw std::runtime_error("libzip cannot open the archive: " + reason);
  }
  zip_error_fini(&error);
  std::vector<ZipEntry> entries;
  for (zip_uint64_t i = 0;
       i < static_cast<zip_uint64_t>(zip_get_num_entries(archive, 0)); ++i) {
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    if (zip_stat_index(archive, i, 0, &stat) != 0 || file == nullptr) {
      const std::string reason = zip_strerror(archive);
      if (file != nullptr) zip_fclose(file);
      zip_discard(archive);
      throw std::runtime_error("cannot read entry " + std::to_string(i) + ": " +
                               reason);
    }
    // The buffer takes the size the archive states, and the name is copied because the archive
    // owns it. Deflate is true for every method other than plain storage.
    ZipEntry entry{stat.name, std::string(stat.size, '\0'),
                   stat.comp_method != ZIP_CM_STORE};
    const zip_int64_t got = zip_fread(file, entry.Data.data(), stat.size);
    zip_fclose(file);
    // Catches both an error, reported as -1, and data shorter than the stated size.
    if (got != static_cast<zip_int64_t>(stat.size)) {
      zip_discard(archive);
      throw std::runtime_error("cannot inflate " + entry.Name);
    }
    entries.push_back(std::move(entry));
  }
  zip_discard(archive);
  return entries;
}

void WriteSong(const std::filesystem::path& path, const std::string& document) {
  WriteZip(path, {{"Song.xml", document, true}});
}

TempDir::TempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "morvel-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable string, which then
  // holds the real path.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may have made parts read-only; give them back before removing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // Errors are dropped, since an exception leaving a destructor would end the whole test program.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  // An empty file inserts nothing and sets the buffer's fail state, but the result is still an
  // empty string, so only a file that cannot be opened throws.
  buffer << in.rdbuf();
  return buffer.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  // A file that could not be opened is noticed here too, as the stream stays failed through the
  // write.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace morvel::test
