#pragma once

#include <QPointF>

#include <optional>

namespace quorvane {

// Where the pointer is on the screen, in logical coordinates. X11 gives no
// motion events for pointer moves made by other programs or by absolute
// input devices unless one selects raw input, so the edge monitor asks.
class PointerSource {
 public:
  virtual ~PointerSource() = default;
  // Connects to the display; false when the pointer cannot be read there.
  virtual bool open() = 0;
  // None when the pointer is on no screen of ours or the display is gone.
  virtual std::optional<QPointF> position() = 0;
};

}  // namespace quorvane
