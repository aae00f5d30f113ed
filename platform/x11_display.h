#pragma once

// The program's connection to the X server. There is one: the application
// object's own, which Qt opens with it and closes at its end. Every X11
// facility of platform/ and runner/ makes its requests on it, through an
// X11Display; none opens another.

typedef struct _XDisplay Display;
typedef struct xcb_connection_t xcb_connection_t;
typedef unsigned long Window;
typedef unsigned long Atom;

namespace quorvane {

// A view of the program's connection. isOpen() is false when the program
// does not run on X11 (the offscreen tests) or has no application object yet.
class X11Display {
 public:
  X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  bool isOpen() const { return display_ != nullptr; }
  Display* get() const { return display_; }
  // The same connection for XCB requests; null when !isOpen().
  xcb_connection_t* connection() const { return connection_; }
  Window root() const;
  Atom atom(const char* name) const;

 private:
  Display* display_ = nullptr;
  xcb_connection_t* connection_ = nullptr;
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
