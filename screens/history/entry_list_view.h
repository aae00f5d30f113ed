#pragma once

// The history screen's list of entry tiles. Virtualised: only the rows in
// view are painted, and only the hovered row has widgets (its buttons), so
// 10,000 entries cost what the visible rows cost. Rows of new entries grow
// in and rows of removed entries shrink away over 500 ms on the injected
// clock; a shrinking row takes no hover and no clicks.

#include "history/clipboard_entry.h"
#include "platform/clock.h"
#include "screens/history/entry_list_model.h"
#include "screens/history/entry_tile.h"
#include "screens/previews/preview_image.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace quorvane {

class EntryTileButton;
class TileDrag;

class EntryListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit EntryListView(QWidget* parent = nullptr);
  // Animations and fades run on `clock` (a manual one in tests).
  explicit EntryListView(Clock& clock, QWidget* parent = nullptr);
  ~EntryListView() override;

  void setEntries(const FilteredEntries& shown);  // help entries (id < 0) included
  void setContext(const EntryTileContext& context);
  void setTopInset(int px);     // room for the pinned top bar laid over the list
  void setBottomInset(int px);  // 126 while the filter panel is open, else 0
  int scrollOffset() const;
  void scrollToTopAnimated();  // 250 ms, cubic (0.25, 0.1, 0.25, 1.0), on the injected clock

  const EntryTileContext& context() const { return context_; }
  const EntryListModel& model() const { return *model_; }
  PreviewImageCache& images() { return *images_; }
  // The entry under the pointer, when its tile is hovered.
  std::optional<qint64> hoveredId() const { return hoveredId_; }
  // The card of the entry's row in viewport coordinates; empty when the row
  // is not laid out.
  QRect cardRect(qint64 id) const;
  // The look the entry's tile has now.
  EntryTileLook lookOf(qint64 id) const;
  // The content height of all rows with the insets.
  int contentHeight() const;
  // Drags of tiles out of the list; its draggingChanged tells when one
  // starts and ends.
  TileDrag& tileDrag() { return *tileDrag_; }
  // The entry whose tile is being dragged out (drawn at half opacity).
  std::optional<qint64> draggingOutId() const { return draggingOutId_; }
  // How many rows the last paint drew: what a paint costs.
  int lastPaintedRows() const { return lastPaintedRows_; }

 Q_SIGNALS:
  void scrolled(int offset, int minimum, int maximum);
  void entryActivated(const ClipboardEntry& entry);  // card click
  void copyRequested(const ClipboardEntry& entry);   // copy button (page hides panel first)
  void shareRequested(const ClipboardEntry& entry, const QRect& globalBox);
  void clearOrDeleteRequested(const ClipboardEntry& entry);
  void favouriteToggleRequested(const ClipboardEntry& entry);
  void appChipClicked(const ClipboardEntry& entry);
  void kindChipClicked(const ClipboardEntry& entry, int kindIndex);

 protected:
  // A press on a card moved past the drag distance: drags the entry out
  // (tileDrag()) with a picture of its card. The click is cancelled.
  virtual void entryDragStarted(const ClipboardEntry& entry, const QPoint& viewportPos);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void changeEvent(QEvent* event) override;

 private:
  enum class Part { star, copy, share, clearOrDelete, chip, kind, count_ };

  void relayout();
  void updateScrollRange();
  int rowAtViewportY(int y) const;
  // The row's box in viewport coordinates at full height, and the band of
  // it that shows while the row grows or shrinks.
  QRect rowBox(int row) const;
  QRect visibleBand(int row) const;
  void setHover(std::optional<qint64> id);
  void hoverAt(const QPoint& viewportPos);
  void placeButtons();
  void updateRow(qint64 id);
  const EntryTilePreview& previewOf(const ClipboardEntry& entry) const;
  EntryTileLook lookOfRow(int row) const;
  QFont bodyFont() const;
  std::optional<ClipboardEntry> actionableAt(const QPoint& viewportPos) const;
  std::optional<ClipboardEntry> hoveredEntry() const;
  void onButton(Part part);
  void imageDecoded(const QString& path);
  qreal pictureOpacity(const QString& path) const;
  void startFadeTimer();
  void scrollStep();

  Clock& clock_;
  std::unique_ptr<EntryListModel> model_;
  std::unique_ptr<PreviewImageCache> images_;
  EntryTileContext context_;
  int topInset_ = 0;
  int bottomInset_ = 0;
  int rowHeight_ = 0;
  std::vector<double> tops_;  // tops_[i]: content top of row i; tops_[n]: their height
  std::optional<qint64> hoveredId_;
  std::optional<QPoint> pointer_;  // last known pointer position over the viewport
  std::optional<qint64> pressedId_;
  QPoint pressPos_;
  bool dragging_ = false;
  EntryTileButton* buttons_[int(Part::count_)] = {};
  TileDrag* tileDrag_ = nullptr;
  std::optional<qint64> draggingOutId_;
  mutable QHash<qint64, std::pair<ClipboardEntry, EntryTilePreview>> previews_;
  QHash<QString, qint64> fadeStart_;
  std::unique_ptr<TimerHandle> fadeTimer_;
  std::unique_ptr<TimerHandle> scrollTimer_;
  qint64 scrollStartMs_ = 0;
  int scrollFrom_ = 0;
  QEasingCurve scrollCurve_;
  int lastPaintedRows_ = 0;
};

}  // namespace quorvane
