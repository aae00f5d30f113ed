#pragma once

// The layer above a window's content that holds its menus, drop-downs and
// dialogs. They live inside the panel window, never in windows of their
// own: a second window would take the focus and the panel hides on blur.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

namespace quorvane {

class OverlayHost : public QWidget {
  Q_OBJECT
 public:
  // The host of the window holding `context`, made on first use. Null
  // without a context.
  static OverlayHost* of(QWidget* context);

  // Shows `popup` (taken over) under `anchor`, aligned to the anchor's
  // leading edge and kept inside the window; a click outside it or Escape
  // closes it, and `closed` runs once it is gone. One popup at a time: a
  // new one closes the one before.
  void showPopup(QWidget* popup, QWidget* anchor, std::function<void()> closed = {});
  void closePopup();
  QWidget* popup() const { return popup_; }

  // Shows `dialog` (taken over) centred over a dimmed window and completes
  // with the value handed to closeDialog, or an invalid QVariant when it was
  // dismissed (Escape, a click beside it) or the window went away. Dialogs
  // stack: the newest is on top and is the one closeDialog closes.
  QCoro::Task<QVariant> showDialog(QWidget* dialog);
  // Closes the top dialog with `result`; false when no dialog is open.
  bool closeDialog(const QVariant& result);
  int dialogCount() const { return static_cast<int>(dialogs_.size()); }

 signals:
  void dialogClosed(QWidget* dialog, const QVariant& result);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  explicit OverlayHost(QWidget* window);
  void relayout();
  void updateVisibility();
  void placePopup();

  QPointer<QWidget> popup_;
  QPointer<QWidget> anchor_;
  std::function<void()> popupClosed_;
  std::vector<QPointer<QWidget>> dialogs_;
  QPointer<QWidget> focusBefore_;
};

// Closes the top dialog of the window holding `context`, handing `result`
// to the caller awaiting it.
bool closeDialog(QWidget* context, const QVariant& result = {});

}  // namespace quorvane
