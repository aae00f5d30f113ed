#pragma once

// Global hot keys on X11: passive key grabs on the root window, made on the
// application's own connection to the X server (the toolkit's), whose key
// events reach us through the toolkit's native event filter.
//
// A chord is grabbed once for every combination of the lock modifiers (Caps
// Lock, Num Lock, Scroll Lock), so that it works whatever locks are on. The
// key is found through the keymap (USB HID usage -> input event code -> X
// key code) and grabbed again when the keymap changes. A grab another client
// holds fails with BadAccess; every grab is checked before the call returns.

#include "platform/global_hotkeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <cstdint>

struct xcb_connection_t;

namespace quorvane {

class X11GlobalHotkeys final : public GlobalHotkeys, private QAbstractNativeEventFilter {
 public:
  // `connection` must be the toolkit's (its events are what the filter sees)
  // and outlive this object. `root` is the window grabbed on.
  X11GlobalHotkeys(xcb_connection_t* connection, std::uint32_t root);
  ~X11GlobalHotkeys() override;

  std::optional<QString> registerHotkey(const HotkeyChord& chord, std::function<void()> handler) override;
  std::optional<QString> unregisterHotkey(const HotkeyChord& chord) override;
  std::optional<QString> unregisterAll() override;

  // Reads the keymap again and grabs every chord anew (the filter does this
  // when the server says the keymap changed).
  void refreshKeymap();

 private:
  struct Grab {
    HotkeyChord chord;
    std::uint8_t keycode = 0;
    std::uint16_t modifiers = 0;
    std::function<void()> handler;
    bool pressed = false;
    std::uint32_t lastReleaseTime = 0;
  };

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
  void readKeymap();
  std::optional<QString> keyFor(const HotkeyChord& chord, std::uint8_t* keycode, std::uint16_t* modifiers) const;
  QList<std::uint16_t> lockVariants() const;
  std::optional<QString> grab(std::uint8_t keycode, std::uint16_t modifiers);
  std::optional<QString> ungrab(std::uint8_t keycode, std::uint16_t modifiers);
  void onKey(bool press, std::uint8_t keycode, std::uint16_t state, std::uint32_t time);

  xcb_connection_t* connection_;
  std::uint32_t root_;
  std::uint8_t xkbEventBase_ = 0;
  std::uint8_t minKeycode_ = 8;
  std::uint8_t maxKeycode_ = 255;
  QList<std::uint8_t> keycodesWithSymbols_;
  std::uint16_t numLockMask_ = 0;
  std::uint16_t scrollLockMask_ = 0;
  QList<Grab> grabs_;
};

}  // namespace quorvane
