#pragma once

// Dragging a tile's entry out of the panel into another application, through
// the toolkit's drag and drop (XDND on X11). Only the copy operation is
// offered, so a file manager can never move or delete a file the entry names,
// least of all the program's own stored image.
//
// The toolkit runs a drag in a loop of its own until the button is released,
// and the list goes on changing meanwhile (new copies arrive, the dragged
// entry may be deleted or trimmed away). So the drag holds copies of what it
// needs — the entry's data and a picture of its tile — and knows the tile
// only by its entry's id: no row, index or widget of the list is kept across
// the drag, and a tile whose entry left the list is simply no longer drawn.

#include "history/clipboard_entry.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace quorvane {

class TileDrag : public QObject {
  Q_OBJECT
 public:
  // `source` is the list that shows the tiles: the drag's source for the
  // toolkit. It must not be a widget of a single row.
  explicit TileDrag(QWidget* source);

  // Drags the entry, with `picture` (the tile as drawn) under the pointer at
  // `hotSpot`, and returns when the drag has ended: the operation the target
  // took (Qt::CopyAction), or Qt::IgnoreAction when it was refused or
  // cancelled. An entry with nothing to drag (see entry_drag.h) starts no
  // drag and gives Qt::IgnoreAction at once. One drag at a time; a call
  // during a drag gives Qt::IgnoreAction.
  Qt::DropAction start(const ClipboardEntry& entry, const QString& imagesFolder, const QPixmap& picture,
                       QPoint hotSpot);

  // The id of the entry being dragged, while a drag runs.
  std::optional<qint64> draggingId() const { return draggingId_; }

 signals:
  // A drag of the entry began (true) or ended (false). Tiles follow it with
  // their `draggingOut` look.
  void draggingChanged(qint64 id, bool dragging);

 private:
  QPointer<QWidget> source_;
  std::optional<qint64> draggingId_;
};

}  // namespace quorvane
