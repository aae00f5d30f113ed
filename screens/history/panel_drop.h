#pragma once

// The history page as a drop target: the page shows its "drop to copy"
// overlay while a drag is over it, and a drop of files puts them on the
// clipboard (EntryActions::onFilesDropped).
//
// - The page takes drags of plain text, HTML, URI lists and images (see
//   isAcceptedDrop); the overlay shows for each of them.
// - The copy operation is offered only for a drag that carries file URLs:
//   nothing else is ever put on the clipboard by a drop, so promising a copy
//   of a text or an image would be a promise nothing keeps.
// - A drag of one of the panel's own tiles shows the overlay but is refused.
// - The toolkit sends no drag-leave after a drop, so the overlay is cleared
//   by the drop itself, as by a drag that leaves or is cancelled.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QMimeData;

namespace quorvane {

class PanelDrop : public QObject {
  Q_OBJECT
 public:
  // Makes `page` a drop target and handles its drag events; `onDrop` is
  // given the data of a drop that carries file URLs. Child widgets that
  // take drops of their own (a line edit) keep them: the page sets them
  // not to when the whole page is to be the target.
  PanelDrop(QWidget* page, std::function<void(const QMimeData&)> onDrop);

  bool draggingOver() const { return draggingOver_; }
  // Clears the overlay, e.g. when a drag of our own has ended anywhere.
  void reset() { setDraggingOver(false); }

 signals:
  void draggingOverChanged(bool over);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setDraggingOver(bool over);

  QPointer<QWidget> page_;
  std::function<void(const QMimeData&)> onDrop_;
  bool draggingOver_ = false;
  // What the drag over the page offers, worked out once when it enters:
  // reading a drag's data from another application is a round trip.
  Qt::DropAction offered_ = Qt::IgnoreAction;
};

}  // namespace quorvane
