/*
 * Covers a window with one child widget that carries its popup and its stack of dialogs, and hides
 * it when neither is left. Opening and closing both go through updateVisibility, which shows or
 * hides the layer, raises the top widget and moves the focus. showDialog suspends its caller until
 * closeDialog emits dialogClosed for that dialog. Opening a popup or a dialog first closes the
 * popup already there.
 */
#include "screens/common/overlay_host.h"

#include "screens/common/screen_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <qcoro/qcorosignal.h>

namespace quorvane {
namespace {

constexpr auto kHostName = "quorvaneOverlayHost";
constexpr int kEdgeMargin = 8;

}  // namespace

// The window owns the host and the object name identifies it, so later calls for any widget in
// that window find the same one.
OverlayHost* OverlayHost::of(QWidget* context) {
  if (!context) return nullptr;
  QWidget* window = context->window();
  if (auto* host = window->findChild<OverlayHost*>(QLatin1String(kHostName), Qt::FindDirectChildrenOnly)) return host;
  return new OverlayHost(window);
}

OverlayHost::OverlayHost(QWidget* window) : QWidget(window) {
  setObjectName(QLatin1String(kHostName));
  setFocusPolicy(Qt::StrongFocus);
  window->installEventFilter(this);
  relayout();
  hide();
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() &&
      (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange)) {
    relayout();
  }
  // Placing it again at an unchanged size sends no further resize, so this settles.
  if (watched == popup_ && event->type() == QEvent::Resize) placePopup();
  return QWidget::eventFilter(watched, event);
}

void OverlayHost::relayout() {
  setGeometry(parentWidget()->rect());
  for (const auto& dialog : dialogs_) {
    if (!dialog) continue;
    const QSize room = rect().size() - QSize(2 * kEdgeMargin, 2 * kEdgeMargin);
    QSize size = dialog->sizeHint();
    // Narrowed to the window, a dialog whose texts wrap grows taller.
    if (size.width() > room.width() && dialog->hasHeightForWidth())
      size.setHeight(dialog->heightForWidth(room.width()));
    size = size.boundedTo(room);
    // In a window of 400 by 300 the room is 384 by 284, and a dialog of 300 by 200 lands at 50,
    // 50.
    dialog->setGeometry(QRect(QPoint(0, 0), size).translated(rect().center() - QRect(QPoint(0, 0), size).center()));
  }
  placePopup();
}

void OverlayHost::placePopup() {
  if (!popup_) return;
  const QSize size = popup_->sizeHint().boundedTo(rect().size() - QSize(2 * kEdgeMargin, 2 * kEdgeMargin));
  QPoint origin(kEdgeMargin, kEdgeMargin);
  if (anchor_) {
    // The host fills the window from its origin, so window coordinates serve as the host's own.
    const QRect a(anchor_->mapTo(parentWidget(), QPoint(0, 0)), anchor_->size());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect::right() is the last pixel inside, hence the + 1. For an anchor at x 100, 40 wide, and
    // a popup 120 wide, x is 100 left-to-right and 20 right-to-left.
    origin = QPoint(rtl ? a.right() + 1 - size.width() : a.left(), a.bottom() + 1);
    // Open upwards when there is no room below.
    if (origin.y() + size.height() > height() - kEdgeMargin && a.top() - size.height() >= kEdgeMargin) {
      origin.setY(a.top() - size.height());
    }
  }
  // The qMax keeps the upper bound from dropping below the lower one when the popup fills the
  // room.
  origin.setX(qBound(kEdgeMargin, origin.x(), qMax(kEdgeMargin, width() - kEdgeMargin - size.width())));
  origin.setY(qBound(kEdgeMargin, origin.y(), qMax(kEdgeMargin, height() - kEdgeMargin - size.height())));
  popup_->setGeometry(QRect(origin, size));
}

void OverlayHost::updateVisibility() {
  const bool needed = popup_ || !dialogs_.empty();
  if (needed && !isVisible()) {
    // Noted only on the change from hidden to shown, before the focus moves, so that it can go
    // back when the layer hides.
    focusBefore_ = parentWidget()->focusWidget();
    show();
  }
  if (needed) {
    raise();
    QWidget* top = !dialogs_.empty() && dialogs_.back() ? dialogs_.back().data() : popup_.data();
    if (top) {
      top->raise();
      // Focus already on a child of the top widget is left where it is.
      if (!top->isAncestorOf(focusWidget())) top->setFocus(Qt::PopupFocusReason);
    }
  } else if (isVisible()) {
    hide();
    if (focusBefore_) focusBefore_->setFocus(Qt::PopupFocusReason);
  }
  update();
}

void OverlayHost::showPopup(QWidget* popup, QWidget* anchor, std::function<void()> closed) {
  // Must come first: it runs the earlier popup's callback before popupClosed_ is overwritten.
  closePopup();
  popup->setParent(this);
  popup_ = popup;
  anchor_ = anchor;
  popupClosed_ = std::move(closed);
  popup->installEventFilter(this);
  placePopup();
  popup->show();
  updateVisibility();
}

void OverlayHost::closePopup() {
  if (!popup_) return;
  QWidget* popup = popup_;
  // Cleared before the rest, so updateVisibility no longer counts it and a nested call returns at
  // once.
  popup_ = nullptr;
  popup->hide();
  popup->deleteLater();
  updateVisibility();
  // Emptied before it runs, so the callback fires once and may itself open another popup.
  if (auto closed = std::exchange(popupClosed_, {})) closed();
}

QCoro::Task<QVariant> OverlayHost::showDialog(QWidget* dialog) {
  closePopup();
  dialog->setParent(this);
  dialogs_.push_back(dialog);
  relayout();
  dialog->show();
  updateVisibility();
  QPointer<QWidget> watched = dialog;
  QPointer<OverlayHost> self = this;
  while (true) {
    // The host outlives its dialogs; if the window goes, so does the host.
    auto closed = co_await qCoro(this, &OverlayHost::dialogClosed);
    if (!self) co_return QVariant();
    // The signal reports any dialog of this host. With B on top of A, closing B wakes both waits,
    // and A's goes round again.
    if (std::get<0>(closed) == watched.data() || !watched) co_return std::get<1>(closed);
  }
}

// Entries whose dialog was destroyed elsewhere have become null and are dropped first.
bool OverlayHost::closeDialog(const QVariant& result) {
  while (!dialogs_.empty() && !dialogs_.back()) dialogs_.pop_back();
  if (dialogs_.empty()) return false;
  QWidget* dialog = dialogs_.back();
  dialogs_.pop_back();
  dialog->hide();
  dialog->deleteLater();
  updateVisibility();
  // Comes last, since the awaiting caller may open another dialog and needs the stack already
  // updated. Deferred deletion keeps `dialog` valid for the comparison in showDialog.
  emit dialogClosed(dialog, result);
  return true;
}

bool closeDialog(QWidget* context, const QVariant& result) {
  OverlayHost* host = OverlayHost::of(context);
  return host && host->closeDialog(result);
}

void OverlayHost::paintEvent(QPaintEvent*) {
  // A popup alone leaves the window undimmed.
  if (dialogs_.empty()) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 82));
}

void OverlayHost::mousePressEvent(QMouseEvent* event) {
  // A press outside the popup or the top dialog dismisses it.
  if (!dialogs_.empty()) {
    closeDialog({});
  } else {
    closePopup();
  }
  event->accept();
}

void OverlayHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (!dialogs_.empty()) {
      closeDialog({});
    } else {
      closePopup();
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool OverlayHost::event(QEvent* event) {
  // Escape belongs to the overlay while one is up, before any window shortcut.
  if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // Accepting the override makes Qt deliver Escape as an ordinary key press, which keyPressEvent
    // handles.
    event->accept();
    return true;
  }
  // A dialog whose content changed asks for a new size.
  if (event->type() == QEvent::LayoutRequest) relayout();
  return QWidget::event(event);
}

}  // namespace quorvane
