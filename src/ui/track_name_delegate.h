// Draws each item of the track list with the song's name for its track
// beside the item's own text ("Track 3" and "Bass"), leaving that text as
// the form gives it for everything that reads the list.
#pragma once

#include <QStyledItemDelegate>

namespace morvel {

/// The item data role that holds the song's name for the track.
inline constexpr int kTrackNameRole = Qt::UserRole + 1;

class TrackNameDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  /// What the list shows for `index`: its text, then the track's name.
  static QString ShownText(const QModelIndex& index);

 protected:
  void initStyleOption(QStyleOptionViewItem* option,
                       const QModelIndex& index) const override;
};

}  // namespace morvel
