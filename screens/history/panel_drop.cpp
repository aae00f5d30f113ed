/*
 * Turns the drag events of one page into an overlay signal and a callback with the dropped data.
 * The enter event works out the offer, and the moves and the drop answer from that stored offer
 * together with the actions the source permits. Leave and drop both reset it, so nothing carries
 * over into the next drag.
 */
#include "screens/history/panel_drop.h"

#include "clipboard/entry_actions.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

namespace quorvane {

PanelDrop::PanelDrop(QWidget* page, std::function<void(const QMimeData&)> onDrop)
    : QObject(page), page_(page), onDrop_(std::move(onDrop)) {
  page->setAcceptDrops(true);
  page->installEventFilter(this);
}

void PanelDrop::setDraggingOver(bool over) {
  // A repeated value emits nothing, so reset() after a drop has cleared the overlay is silent.
  if (draggingOver_ == over) return;
  draggingOver_ = over;
  emit draggingOverChanged(over);
}

bool PanelDrop::eventFilter(QObject* watched, QEvent* event) {
  if (watched != page_) return false;
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* enter = static_cast<QDragEnterEvent*>(event);
      if (!isAcceptedDrop(enter->mimeData())) {
        offered_ = Qt::IgnoreAction;
        enter->ignore();
        return true;
      }
      offered_ = offeredDropAction(enter->mimeData());
      // The enter is taken even when no operation is offered: the page then
      // hears the moves and the leave, and shows and hides the overlay.
      enter->setDropAction(offered_ == Qt::CopyAction ? Qt::CopyAction : Qt::IgnoreAction);
      enter->accept();
      setDraggingOver(true);
      return true;
    }
    case QEvent::DragMove: {
      auto* move = static_cast<QDragMoveEvent*>(event);
      // A source that permits only a move fails this mask even when the offer is a copy.
      if (offered_ == Qt::CopyAction && (move->possibleActions() & Qt::CopyAction)) {
        move->setDropAction(Qt::CopyAction);
        move->accept();
      } else {
        move->ignore();
      }
      return true;
    }
    case QEvent::DragLeave:
      offered_ = Qt::IgnoreAction;
      setDraggingOver(false);
      return true;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      // Read before the reset below, which would otherwise make each drop look refused. The
      // callback runs last, with the offer and the overlay already cleared.
      const bool take = offered_ == Qt::CopyAction && (drop->possibleActions() & Qt::CopyAction);
      offered_ = Qt::IgnoreAction;
      setDraggingOver(false);
      if (!take) {
        drop->ignore();
        return true;
      }
      drop->setDropAction(Qt::CopyAction);
      drop->accept();
      if (onDrop_) onDrop_(*drop->mimeData());
      return true;
    }
    default: return false;
  }
}

}  // namespace quorvane
