#pragma once

// The window facility on X11, over the program's one panel widget: a
// frameless tool window kept above the others on every workspace and out of
// task bars and pagers (the EWMH states STICKY, ABOVE, SKIP_TASKBAR and
// SKIP_PAGER, written before every map because window managers drop them on
// unmap), resizable by a grip on its inner edge.

#include "platform/window_facility.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace quorvane {

class X11WindowFacility final : public QObject, public WindowFacility {
  Q_OBJECT
 public:
  // `window` is the panel; the facility follows it and must not outlive it
  // (it is made a child of it).
  explicit X11WindowFacility(QWidget* window);
  ~X11WindowFacility() override;

  // The window flags the panel needs; the runner creates it with them.
  static Qt::WindowFlags panelWindowFlags();

  QRectF bounds() const override;
  void setBounds(const QRectF& bounds) override;
  void setPosition(const QPointF& topLeft) override;
  void setMinimumSize(const QSizeF& size) override;
  void setMaximumSize(const QSizeF& size) override;
  bool isVisible() const override;
  bool isMinimized() const override;
  void restore() override;
  void show() override;
  void hide() override;
  void focus() override;
  double devicePixelRatio() const override;
  std::optional<DisplayInfo> primaryDisplay() const override;
  QList<DisplayInfo> displays() const override;
  bool setPreventClose(bool on) override;
  bool focusIsOnOwnWindow() const override;
  void setInnerEdgeOnLeft(bool innerEdgeOnLeft) override;
  void setListener(std::function<void(WindowEvent)> listener) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void post(WindowEvent event);
  void writePanelStates();
  void placeGrip();

  QPointer<QWidget> window_;
  QWidget* grip_ = nullptr;
  bool innerEdgeOnLeft_ = true;
  bool preventClose_ = false;
  std::function<void(WindowEvent)> listener_;
};

}  // namespace quorvane
