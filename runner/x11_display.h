#pragma once

// The runner's own connection to the X server, for the services Qt does not
// offer. Every X11 call of the runner goes through one of these.

#include <QString>

#include <optional>

typedef struct _XDisplay Display;
typedef unsigned long Window;
typedef unsigned long Atom;

namespace quorvane {

class X11Display {
 public:
  // Opens $DISPLAY; isOpen() is false when there is no X server.
  X11Display();
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  Display* get() const { return display_; }
  Window root() const;
  Atom atom(const char* name) const;

 private:
  Display* display_ = nullptr;
};

// While alive, X errors on any connection of this process are counted
// instead of ending the process (a window may vanish between two requests).
// Nested traps are fine; the previous handler is restored.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  // Waits for the server, then tells whether an error arrived since the trap
  // was set (or since the last call).
  bool failed();

 private:
  Display* display_;
  int (*previous_)(Display*, void*);
  int errorsBefore_;
};

}  // namespace quorvane
