// The parts of a readable score in a table the user edits: each part's
// tracks, name, instrument and octave. An edit is kept at once in the
// song's arrangement file, which the next readable run follows. A song whose
// folder cannot take the file keeps its edits in the program's folder for
// this session, and the panel says so; an arrangement file that cannot be
// read is shown with its error and never written over.
#pragma once

#include <QGroupBox>
#include <QString>
#include <string>
#include <vector>

#include "core/readable_request.h"
#include "core/settings.h"
#include "run/song_parts.h"

class QLabel;
class QTableWidget;

namespace morvel {

class PartsPanel : public QGroupBox {
  Q_OBJECT

 public:
  /// `workFolder` ends with '/': where a session keeps its edits when the
  /// song's folder cannot take them.
  PartsPanel(std::string workFolder, QWidget* parent);
  ~PartsPanel() override;

  /// Shows the parts a readable run of the song at `songPath` with these
  /// choices has, read anew only when the song, its arrangement file or the
  /// choices changed since they were last read. A song of its own drops the
  /// last song's session edits.
  void Follow(const std::string& songPath, const ConversionSettings& settings,
              const TrackSettings& tracks, const ReadableRequest& readable);

  /// The arrangement file a readable run is to read: empty for the one
  /// beside the song, the session's when the song's folder could not take
  /// the edits.
  std::string ArrangementFile() const { return session_; }

 protected:
  /// A wheel turned over a row's instrument or octave scrolls the table
  /// unless that control has the focus: scrolling never edits a part.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Reading {
    std::string Song;
    ConversionSettings Settings;
    TrackSettings Tracks;
    ReadableRequest Readable;
    QString Stamp;  ///< the song's and the arrangement file's

    bool operator==(const Reading&) const = default;
  };

  void Fill();
  void AddRow(int row, const PartRow& part);
  /// The rows as the table now has them.
  std::vector<PartRow> EditedRows() const;
  /// Keeps an edit: beside the song, else for the session.
  void Keep();
  void ShowSource();
  void Note(const QString& text, bool problem);
  QString StampOf(const Reading& reading) const;

  std::string workFolder_;
  std::string session_;  ///< the session's arrangement file, or empty
  Reading read_;
  bool everRead_ = false;
  SongParts shown_;
  std::vector<std::string> instruments_;
  QTableWidget* table_ = nullptr;
  QLabel* note_ = nullptr;
};

/// The file a session keeps its edits in, in `workFolder`.
inline constexpr char kSessionArrangementName[] =
    "morvel_session.arrangement.toml";

}  // namespace morvel
