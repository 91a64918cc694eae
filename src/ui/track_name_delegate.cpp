/*
 * Joins an item's text and track name, "Track 3" and "Bass" into "Track 3: Bass", in the style
 * option only; the model's data stays as it is.
 */
#include "ui/track_name_delegate.h"

namespace morvel {

QString TrackNameDelegate::ShownText(const QModelIndex& index) {
  const QString text = index.data(Qt::DisplayRole).toString();
  const QString name = index.data(kTrackNameRole).toString();
  return name.isEmpty() ? text : text + QStringLiteral(": ") + name;
}

void TrackNameDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const {
  // The base call fills option->text too, so it has to come first.
  QStyledItemDelegate::initStyleOption(option, index);
  option->text = ShownText(index);
}

}  // namespace morvel
