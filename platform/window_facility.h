#pragma once

// The window facility: what the application library needs of its one panel
// window and of the displays, behind one narrow interface. The X11
// implementation is x11_window; tests use FakeWindowFacility.
//
// Every rectangle and point is in logical (device-independent) coordinates,
// the unit Qt's screen geometry uses, so positions and sizes taken from
// different calls can be compared directly.

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace quorvane {

struct DisplayInfo {
  QRectF frame;         // the whole display
  QRectF visibleFrame;  // without docks, panels and other reserved struts
  double scaleFactor = 1.0;
};

enum class WindowEvent {
  Show,     // the window was mapped
  Moved,    // its position changed
  Resized,  // its size changed
  Blur,     // it lost the focus to a window of another program
  Focus,    // it gained the focus
  Close,    // the user or the system asked to close it
};

class WindowFacility {
 public:
  virtual ~WindowFacility() = default;

  // The window's frame: position and size from the same source.
  virtual QRectF bounds() const = 0;
  virtual void setBounds(const QRectF& bounds) = 0;
  virtual void setPosition(const QPointF& topLeft) = 0;
  virtual void setMinimumSize(const QSizeF& size) = 0;
  virtual void setMaximumSize(const QSizeF& size) = 0;

  virtual bool isVisible() const = 0;
  virtual bool isMinimized() const = 0;
  virtual void restore() = 0;
  // Maps the window at its bounds without taking the focus from anyone.
  virtual void show() = 0;
  virtual void hide() = 0;
  // Raises the window and gives it the keyboard focus.
  virtual void focus() = 0;

  virtual double devicePixelRatio() const = 0;
  virtual std::optional<DisplayInfo> primaryDisplay() const = 0;
  virtual QList<DisplayInfo> displays() const = 0;

  // While on, a close request from the user or the window manager is
  // turned into a Close event instead of closing the window; the program's
  // own quitting still closes it. Returns false when that could not be
  // arranged.
  virtual bool setPreventClose(bool on) = 0;

  // True while the keyboard focus is on another window of this program (a
  // popup, a menu, a dialog): losing the focus to it is no blur.
  virtual bool focusIsOnOwnWindow() const = 0;

  // Which side of the screen the panel is glued to; the resize grip sits on
  // the other, inner, edge.
  virtual void setInnerEdgeOnLeft(bool innerEdgeOnLeft) = 0;

  // One listener; an empty function removes it. Events arrive on the event
  // loop, never inside the call that caused them.
  virtual void setListener(std::function<void(WindowEvent)> listener) = 0;
};

}  // namespace quorvane
