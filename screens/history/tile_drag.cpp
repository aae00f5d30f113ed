#include "screens/history/tile_drag.h"

#include "clipboard/entry_drag.h"

#include <QCoreApplication>
#include <QDrag>

namespace quorvane {

TileDrag::TileDrag(QWidget* source) : QObject(source), source_(source) {}

Qt::DropAction TileDrag::start(const ClipboardEntry& entry, const QString& imagesFolder, const QPixmap& picture,
                               QPoint hotSpot) {
  if (draggingId_ || !source_) return Qt::IgnoreAction;
  std::unique_ptr<QMimeData> data = mimeDataForEntryDrag(entry, imagesFolder);
  if (!data) return Qt::IgnoreAction;

  const qint64 id = entry.id();
  // The drag must outlive the list: the list may be torn down while the
  // drag's loop runs, and after a drop the target fetches the data when it
  // pleases (the toolkit deletes the drag once the target says it is done).
  // So the drag belongs to the application; a previous drag the toolkit did
  // not delete goes now, when nothing can be fetching from it any more.
  static QPointer<QDrag> previous;
  delete previous.data();
  auto* drag = new QDrag(QCoreApplication::instance());
  previous = drag;
  drag->setMimeData(data.release());
  if (!picture.isNull()) {
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot);
  }
  draggingId_ = id;
  QPointer<TileDrag> self(this);
  emit draggingChanged(id, true);
  const QPointer<QDrag> running(drag);
  const Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
  // Refused or cancelled: no drop took place and no target will fetch.
  if (action == Qt::IgnoreAction && running) running->deleteLater();
  if (!self) return action;
  draggingId_.reset();
  emit draggingChanged(id, false);
  return action;
}

}  // namespace quorvane
