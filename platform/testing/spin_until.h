#pragma once

#include <functional>

namespace quorvane {

// Runs the event loop until `done` holds or `ms` milliseconds pass; returns
// whether `done` held. The process keeps answering the X server meanwhile,
// which a clipboard owned here needs while another process reads it.
bool spinUntil(const std::function<bool()>& done, int ms = 20000);

}  // namespace quorvane
