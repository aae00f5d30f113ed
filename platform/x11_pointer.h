#pragma once

#include "platform/pointer_source.h"

#include <memory>

namespace quorvane {

// The pointer read with XQueryPointer on the root window of the default
// screen, on the program's display connection (looked up on open()).
class X11PointerSource final : public PointerSource {
 public:
  X11PointerSource();
  ~X11PointerSource() override;
  bool open() override;
  std::optional<QPointF> position() override;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace quorvane
