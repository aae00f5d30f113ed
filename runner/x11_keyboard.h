#pragma once

// The paste keyboard on X11: key states from the server's keymap, events
// through the XTest extension.

#include "platform/x11_display.h"
#include "runner/paste_synthesis.h"

namespace quorvane {

class X11Keyboard : public PasteKeyboard {
 public:
  explicit X11Keyboard(const X11Display& display);

  // Whether the server offers XTest; without it no event can be made.
  bool hasXTest() const { return hasXTest_; }

  bool isDown(PasteKey key) override;
  KeyFlags currentFlags() override;
  bool otherKeysDown() override;
  bool canMake(const PasteKeyEvent& event) override;
  // XTest events carry no flags of their own: the server derives them from
  // the keys that are down, which is why the paste first waits for the hot
  // key's keys to be released.
  void post(const QList<PasteKeyEvent>& events) override;

 private:
  unsigned int keycode(PasteKey key) const;
  bool keymapHas(const char keys[32], unsigned int code) const;

  const X11Display& display_;
  bool hasXTest_ = false;
  unsigned int controlLeft_ = 0, controlRight_ = 0, shift_ = 0, v_ = 0;
};

}  // namespace quorvane
