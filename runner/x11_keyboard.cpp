/*
 * Reports which keys are down and sends synthesized key events over a display connection it only
 * borrows, so that connection must outlive it. The constructor looks up the keycodes once; 0
 * stands for a key the mapping lacks, and keymapHas and canMake both take it as absent. The state
 * queries answer false or 0 on a closed display, while post checks nothing and relies on canMake
 * having accepted each event.
 */
#include "runner/x11_keyboard.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvane {

X11Keyboard::X11Keyboard(const X11Display& display) : display_(display) {
  if (!display_.isOpen()) return;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  hasXTest_ = XTestQueryExtension(display_.get(), &eventBase, &errorBase, &major, &minor);
  controlLeft_ = XKeysymToKeycode(display_.get(), XK_Control_L);
  controlRight_ = XKeysymToKeycode(display_.get(), XK_Control_R);
  shift_ = XKeysymToKeycode(display_.get(), XK_Shift_L);
  v_ = XKeysymToKeycode(display_.get(), XK_v);
}

// The keymap holds one bit per keycode: code 55 is bit 7 of byte 6.
bool X11Keyboard::keymapHas(const char keys[32], unsigned int code) const {
  return code != 0 && code < 256 && (keys[code / 8] & (1 << (code % 8)));
}

bool X11Keyboard::isDown(PasteKey key) {
  if (!display_.isOpen()) return false;
  char keys[32] = {};
  XQueryKeymap(display_.get(), keys);
  if (key == PasteKey::V) return keymapHas(keys, v_);
  if (key == PasteKey::Shift) return keymapHas(keys, shift_);
  return keymapHas(keys, controlLeft_) || keymapHas(keys, controlRight_);
}

KeyFlags X11Keyboard::currentFlags() {
  if (!display_.isOpen()) return 0;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  XQueryPointer(display_.get(), display_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
  // Pressed mouse buttons are masked out; Shift with Control gives 1 | 4 = 5.
  return mask & (ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
}

bool X11Keyboard::otherKeysDown() {
  if (!display_.isOpen()) return false;
  char keys[32] = {};
  XQueryKeymap(display_.get(), keys);
  for (unsigned int code = 8; code < 256; ++code) {
    // A held Control on either side is ignored, but a held Shift counts.
    if (code == controlLeft_ || code == controlRight_) continue;
    if (keymapHas(keys, code)) return true;
  }
  return false;
}

unsigned int X11Keyboard::keycode(PasteKey key) const {
  switch (key) {
    case PasteKey::V: return v_;
    case PasteKey::Shift: return shift_;
    case PasteKey::Control: return controlLeft_;
  }
  return 0;
}

bool X11Keyboard::canMake(const PasteKeyEvent& event) { return hasXTest_ && keycode(event.key) != 0; }

void X11Keyboard::post(const QList<PasteKeyEvent>& events) {
  for (const PasteKeyEvent& event : events) {
    XTestFakeKeyEvent(display_.get(), keycode(event.key), event.down ? True : False, CurrentTime);
  }
  // Xlib buffers requests; without the flush the events could stay unsent.
  XFlush(display_.get());
}

}  // namespace quorvane
