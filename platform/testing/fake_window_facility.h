/*
 * Plays a window with plain public fields. Setters store what they are given, and some calls also
 * add a word to log, so that a test can check their order. The test sets fields such as ratio or
 * displayList to decide the answers, and calls raise() to hand an event to the listener.
 */
#pragma once

// A window facility without a window, for the offscreen tests: it keeps the
// state a window would have, records what was asked of it and lets the test
// raise the events a window manager would send.

#include "platform/window_facility.h"

#include <QString>
#include <QStringList>

namespace quorvane {

class FakeWindowFacility final : public WindowFacility {
 public:
  FakeWindowFacility() {
    DisplayInfo primary;
    primary.frame = QRectF(0, 0, 1920, 1080);
    primary.visibleFrame = primary.frame;
    displayList = {primary};
  }

  QRectF bounds() const override { return rect; }
  void setBounds(const QRectF& bounds) override {
    rect = bounds;
    log << QStringLiteral("bounds");
  }
  void setPosition(const QPointF& topLeft) override {
    // Moves the rectangle without resizing it, and is recorded in positions rather than in log.
    rect.moveTopLeft(topLeft);
    positions << topLeft;
  }
  void setMinimumSize(const QSizeF& size) override { minimumSize = size; }
  void setMaximumSize(const QSizeF& size) override { maximumSize = size; }

  bool isVisible() const override { return visible; }
  bool isMinimized() const override { return minimized; }
  void restore() override {
    minimized = false;
    log << QStringLiteral("restore");
  }
  void show() override {
    visible = true;
    log << QStringLiteral("show");
    // Plays a window whose pixel ratio changes on being shown: with ratio 1.0 and ratioAfterShow
    // 2.0, devicePixelRatio() gives 1.0 before show() and 2.0 after it.
    if (ratioAfterShow) ratio = *ratioAfterShow;
  }
  void hide() override {
    visible = false;
    log << QStringLiteral("hide");
  }
  void focus() override {
    ++focusCount;
    log << QStringLiteral("focus");
  }

  double devicePixelRatio() const override { return ratio; }
  std::optional<DisplayInfo> primaryDisplay() const override {
    if (displayList.isEmpty()) return std::nullopt;
    return displayList.first();
  }
  QList<DisplayInfo> displays() const override { return displayList; }

  bool setPreventClose(bool on) override {
    // Stored even when preventCloseWorks is false, so that a test can play a refusal and still see
    // what was asked.
    preventClose = on;
    return preventCloseWorks;
  }
  bool focusIsOnOwnWindow() const override { return ownWindowFocused; }
  void setInnerEdgeOnLeft(bool onLeft) override { innerEdgeOnLeft = onLeft; }
  void setListener(std::function<void(WindowEvent)> l) override { listener = std::move(l); }

  void raise(WindowEvent event) {
    if (listener) listener(event);
  }

  QRectF rect{0, 0, 400, 700};
  QSizeF minimumSize, maximumSize;
  bool visible = false;
  bool minimized = false;
  bool preventClose = false;
  bool preventCloseWorks = true;
  bool ownWindowFocused = false;
  // Empty until setInnerEdgeOnLeft() is called, which tells "not asked yet" apart from false.
  std::optional<bool> innerEdgeOnLeft;
  double ratio = 1.0;
  std::optional<double> ratioAfterShow;
  int focusCount = 0;
  QList<DisplayInfo> displayList;
  QList<QPointF> positions;
  QStringList log;
  std::function<void(WindowEvent)> listener;
};

}  // namespace quorvane
