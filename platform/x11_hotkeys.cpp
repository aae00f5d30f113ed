/*
 * Turns chords of usage codes and modifier flags into passive key grabs on the root window, and
 * calls a chord's handler when its key goes down. A registration translates the chord through the
 * cached keymap, grabs it under the lock combinations and only then stores it. The native event
 * filter matches key events against the stored grabs and queues the handler on the event loop. The
 * lock masks read from the server decide both what is grabbed and which bits of a key event are
 * ignored, so a keymap change has to renew grabs and masks together.
 */
#include "platform/x11_hotkeys.h"

#include "platform/hid_usage.h"
#include "platform/logging.h"
#include "platform/x11_display.h"

#include <QtGui/qguiapplication_platform.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvane {
namespace {

constexpr std::uint32_t kNumLockKeysym = 0xff7f;
constexpr std::uint32_t kScrollLockKeysym = 0xff14;
// The XKB event kinds that tell of a new keymap.
constexpr std::uint8_t kXkbNewKeyboardNotify = 0;
constexpr std::uint8_t kXkbMapNotify = 1;

Logger& log() { return Logger::get(QStringLiteral("HotkeyHelper")); }

QString xErrorText(const xcb_generic_error_t* error) {
  if (error->error_code == XCB_ACCESS) {
    return QStringLiteral("the key combination is held by another program (BadAccess)");
  }
  return QStringLiteral("X error %1").arg(error->error_code);
}

// A platform without X11 key grabs.
class NoGlobalHotkeys final : public GlobalHotkeys {
 public:
  std::optional<QString> registerHotkey(const HotkeyChord&, std::function<void()>) override {
    return QStringLiteral("global hot keys need an X11 display");
  }
  // Nothing can be held here, so there is nothing to release and no failure to report.
  std::optional<QString> unregisterHotkey(const HotkeyChord&) override { return std::nullopt; }
  std::optional<QString> unregisterAll() override { return std::nullopt; }
};

}  // namespace

// The order of the table, not of the flags, fixes the text: shift and meta with usage 0x70006 give
// "meta+shift+0x70006".
QString describeChord(const HotkeyChord& chord) {
  static const std::pair<unsigned, const char*> names[] = {{kHotkeyMeta, "meta"},         {kHotkeyControl, "control"},
                                                           {kHotkeyAlt, "alt"},           {kHotkeyShift, "shift"},
                                                           {kHotkeyCapsLock, "capsLock"}, {kHotkeyFn, "fn"}};
  QStringList parts;
  for (const auto& [flag, name] : names) {
    if (chord.modifiers & flag) parts.append(QString::fromLatin1(name));
  }
  parts.append(QStringLiteral("0x%1").arg(chord.usageCode, 0, 16));
  return parts.join(QLatin1Char('+'));
}

std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys() {
  const X11Display x11;
  if (x11.connection() == nullptr) return std::make_unique<NoGlobalHotkeys>();
  xcb_connection_t* connection = x11.connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
  if (screen == nullptr) return std::make_unique<NoGlobalHotkeys>();
  return std::make_unique<X11GlobalHotkeys>(connection, screen->root);
}

X11GlobalHotkeys::X11GlobalHotkeys(xcb_connection_t* connection, std::uint32_t root)
    : connection_(connection), root_(root) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  minKeycode_ = setup->min_keycode;
  maxKeycode_ = setup->max_keycode;
  static const char kXkb[] = "XKEYBOARD";
  xcb_query_extension_reply_t* xkb =
      xcb_query_extension_reply(connection_, xcb_query_extension(connection_, sizeof kXkb - 1, kXkb), nullptr);
  if (xkb) {
    // The base stays 0 when the server lacks the extension, and the event filter takes 0 to mean
    // that no XKB events are expected.
    if (xkb->present) xkbEventBase_ = xkb->first_event;
    std::free(xkb);
  }
  // Comes before any registration, since keyFor() and lockVariants() work from what this stores.
  readKeymap();
  QCoreApplication::instance()->installNativeEventFilter(this);
}

X11GlobalHotkeys::~X11GlobalHotkeys() {
  // The application object may be gone by now, and then there is no filter left to remove.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
  unregisterAll();
}

// Rebuilds the set of keycodes that carry a symbol and the two lock masks. When the server gives
// no mapping all of them stay empty, and keyFor() then refuses every chord.
void X11GlobalHotkeys::readKeymap() {
  keycodesWithSymbols_.clear();
  numLockMask_ = scrollLockMask_ = 0;
  // Both ends are included: keycodes 8 to 255 make 248, which still fits the request's 8-bit
  // count.
  const int count = maxKeycode_ - minKeycode_ + 1;
  xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, minKeycode_, static_cast<std::uint8_t>(count)), nullptr);
  if (mapping == nullptr) return;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
  const int perKeycode = mapping->keysyms_per_keycode;
  // The reply is one flat array with a fixed number of symbols per key: with 7 per key and a
  // lowest keycode of 8, keycode 10 starts at index 14.
  const auto symbolsOf = [&](std::uint8_t keycode) { return keysyms + (keycode - minKeycode_) * perKeycode; };
  for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
    const xcb_keysym_t* symbols = symbolsOf(static_cast<std::uint8_t>(keycode));
    for (int i = 0; i < perKeycode; ++i) {
      if (symbols[i] != 0) {
        keycodesWithSymbols_.append(static_cast<std::uint8_t>(keycode));
        break;
      }
    }
  }

  xcb_get_modifier_mapping_reply_t* modifiers =
      xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
  if (modifiers) {
    const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers);
    const int perModifier = modifiers->keycodes_per_modifier;
    // Each of the eight modifiers has a row of keycodes, and the row number is its bit: Num Lock
    // in row 4 gives 1 << 4 = 0x10, which is Mod2.
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int i = 0; i < perModifier; ++i) {
        const xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
        // Unused places in a row hold keycode 0; looking those up would read before the start of
        // the symbol array.
        if (keycode < minKeycode_ || keycode > maxKeycode_) continue;
        const xcb_keysym_t* symbols = symbolsOf(keycode);
        for (int s = 0; s < perKeycode; ++s) {
          if (symbols[s] == kNumLockKeysym) numLockMask_ |= static_cast<std::uint16_t>(1u << modifier);
          if (symbols[s] == kScrollLockKeysym) scrollLockMask_ |= static_cast<std::uint16_t>(1u << modifier);
        }
      }
    }
    std::free(modifiers);
  }
  // Freed last, because symbolsOf() points into this reply while the modifier rows are read.
  std::free(mapping);
}

// Translates a chord into the keycode and modifier mask the server understands. The two outputs
// are written only on success; otherwise the returned text tells why the chord cannot be grabbed.
std::optional<QString> X11GlobalHotkeys::keyFor(const HotkeyChord& chord, std::uint8_t* keycode,
                                                std::uint16_t* modifiers) const {
  const std::optional<int> x11Code = x11KeycodeOfUsage(chord.usageCode);
  if (!x11Code) return QStringLiteral("no key has the usage code 0x%1").arg(chord.usageCode, 0, 16);
  const int code = *x11Code;
  if (code < minKeycode_ || code > maxKeycode_ || !keycodesWithSymbols_.contains(static_cast<std::uint8_t>(code))) {
    return QStringLiteral("the keyboard map has no key for the usage code 0x%1").arg(chord.usageCode, 0, 16);
  }
  if (chord.modifiers & kHotkeyFn) return QStringLiteral("the Fn key cannot be part of a hot key on X11");
  std::uint16_t mask = 0;
  if (chord.modifiers & kHotkeyShift) mask |= XCB_MOD_MASK_SHIFT;
  if (chord.modifiers & kHotkeyCapsLock) mask |= XCB_MOD_MASK_LOCK;
  if (chord.modifiers & kHotkeyControl) mask |= XCB_MOD_MASK_CONTROL;
  // Alt and Meta are fixed to Mod1 and Mod4, unlike Num Lock and Scroll Lock, whose bits are
  // looked up in the modifier map.
  if (chord.modifiers & kHotkeyAlt) mask |= XCB_MOD_MASK_1;
  if (chord.modifiers & kHotkeyMeta) mask |= XCB_MOD_MASK_4;
  *keycode = static_cast<std::uint8_t>(code);
  *modifiers = mask;
  return std::nullopt;
}

// Lists every combination of the lock bits in use, starting with none. With Caps Lock 0x02, Num
// Lock 0x10 and no Scroll Lock these are 0, 0x02, 0x10 and 0x12. Absent or shared bits are left
// out first, so that no mask appears twice.
QList<std::uint16_t> X11GlobalHotkeys::lockVariants() const {
  QList<std::uint16_t> locks;
  for (std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), numLockMask_, scrollLockMask_}) {
    if (lock != 0 && !locks.contains(lock)) locks.append(lock);
  }
  QList<std::uint16_t> variants;
  for (unsigned subset = 0; subset < (1u << locks.size()); ++subset) {
    std::uint16_t mask = 0;
    for (int i = 0; i < locks.size(); ++i) {
      if (subset & (1u << i)) mask |= locks[i];
    }
    variants.append(mask);
  }
  return variants;
}

// A passive grab matches one exact modifier state, so meta+shift (0x41) is grabbed as 0x41, 0x43,
// 0x51 and 0x53 when the locks are 0x02 and 0x10. Each request is checked before the next, and the
// first refusal ends the loop.
std::optional<QString> X11GlobalHotkeys::grab(std::uint8_t keycode, std::uint16_t modifiers) {
  QList<std::uint16_t> done;
  std::optional<QString> failure;
  for (std::uint16_t lock : lockVariants()) {
    if ((modifiers & lock) != 0 && lock != 0) continue;  // a lock the chord names itself
    const std::uint16_t mask = modifiers | lock;
    xcb_void_cookie_t cookie =
        xcb_grab_key_checked(connection_, 0, root_, mask, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      failure = xErrorText(error);
      std::free(error);
      break;
    }
    done.append(mask);
  }
  if (failure) {
    // Nothing half-held: the variants grabbed before the refusal go again.
    for (std::uint16_t mask : done) xcb_ungrab_key(connection_, keycode, root_, mask);
    // The ungrabs are unchecked and would otherwise wait in the output buffer.
    xcb_flush(connection_);
  }
  return failure;
}

// Unlike grab(), this carries on after an error, so one failing variant does not keep the others
// held; the first error is the one reported.
std::optional<QString> X11GlobalHotkeys::ungrab(std::uint8_t keycode, std::uint16_t modifiers) {
  std::optional<QString> failure;
  for (std::uint16_t lock : lockVariants()) {
    if ((modifiers & lock) != 0 && lock != 0) continue;
    xcb_void_cookie_t cookie = xcb_ungrab_key_checked(connection_, keycode, root_, modifiers | lock);
    if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
      if (!failure) failure = xErrorText(error);
      std::free(error);
    }
  }
  return failure;
}

std::optional<QString> X11GlobalHotkeys::registerHotkey(const HotkeyChord& chord, std::function<void()> handler) {
  // A chord already held just gets the new handler; its grabs stay as they are and the server is
  // not asked.
  for (Grab& g : grabs_) {
    if (g.chord == chord) {
      g.handler = std::move(handler);
      return std::nullopt;
    }
  }
  Grab g;
  g.chord = chord;
  if (std::optional<QString> error = keyFor(chord, &g.keycode, &g.modifiers)) return error;
  if (std::optional<QString> error = grab(g.keycode, g.modifiers)) return error;
  g.handler = std::move(handler);
  grabs_.append(std::move(g));
  return std::nullopt;
}

std::optional<QString> X11GlobalHotkeys::unregisterHotkey(const HotkeyChord& chord) {
  for (qsizetype i = 0; i < grabs_.size(); ++i) {
    if (!(grabs_[i].chord == chord)) continue;
    // Detached first: whatever the server says, no press reaches it again.
    const Grab g = grabs_.takeAt(i);
    return ungrab(g.keycode, g.modifiers);
  }
  // A chord that is not registered counts as released.
  return std::nullopt;
}

std::optional<QString> X11GlobalHotkeys::unregisterAll() {
  std::optional<QString> failure;
  const QList<Grab> all = std::exchange(grabs_, {});
  for (const Grab& g : all) {
    std::optional<QString> error = ungrab(g.keycode, g.modifiers);
    if (error && !failure) failure = error;
  }
  return failure;
}

void X11GlobalHotkeys::refreshKeymap() {
  // Taken before readKeymap() overwrites the masks: the existing grabs can be released only with
  // the lock combinations they were made with.
  const QList<std::uint16_t> oldVariants = lockVariants();
  const std::uint16_t oldNum = numLockMask_, oldScroll = scrollLockMask_;
  const QList<std::uint8_t> oldSymbols = keycodesWithSymbols_;
  readKeymap();
  // Nothing the grabs depend on has changed, so they stay in place, along with their press state.
  if (oldNum == numLockMask_ && oldScroll == scrollLockMask_ && oldSymbols == keycodesWithSymbols_) return;

  QList<Grab> all = std::exchange(grabs_, {});
  for (const Grab& g : all) {
    for (std::uint16_t lock : oldVariants) {
      if ((g.modifiers & lock) == 0 || lock == 0) xcb_ungrab_key(connection_, g.keycode, root_, g.modifiers | lock);
    }
  }
  xcb_flush(connection_);
  for (Grab& g : all) {
    std::optional<QString> error = keyFor(g.chord, &g.keycode, &g.modifiers);
    if (!error) error = grab(g.keycode, g.modifiers);
    // A chord the new map or the server refuses leaves the list, so registering it later makes a
    // fresh grab instead of merely replacing a handler.
    if (error) {
      log().warning(QStringLiteral("Failed to register hotkey: ") + describeChord(g.chord) +
                    QStringLiteral(" after a keyboard map change: ") + *error);
      continue;
    }
    // The release of a key held across the change may not be seen, and a leftover true would
    // swallow the next press.
    g.pressed = false;
    grabs_.append(std::move(g));
  }
}

void X11GlobalHotkeys::onKey(bool press, std::uint8_t keycode, std::uint16_t state, std::uint32_t time) {
  for (Grab& g : grabs_) {
    if (g.keycode != keycode) continue;
    if (!press) {
      // The key goes up with whatever modifiers are left; it ends the press.
      if (g.pressed) {
        g.pressed = false;
        g.lastReleaseTime = time;
      }
      // The search goes on because several chords may share this key with different modifiers.
      continue;
    }
    std::uint16_t ignored = XCB_MOD_MASK_LOCK | numLockMask_ | scrollLockMask_;
    // A chord that names Caps Lock needs it on, so for that chord the bit is compared like the
    // others.
    ignored &= static_cast<std::uint16_t>(~(g.modifiers & XCB_MOD_MASK_LOCK));
    // The low eight bits are the modifiers; those above hold mouse buttons and the keyboard group.
    // With Num Lock on, meta+shift arrives as 0x51, and without the lock bits 0x12 it is 0x41
    // again, which matches.
    if ((state & 0xff & ~ignored) != g.modifiers) continue;
    // A held key repeats either as further presses (detectable repeat) or as
    // a release and a press with the same time stamp: neither is a new press.
    const bool repeat = g.pressed || (g.lastReleaseTime != 0 && g.lastReleaseTime == time);
    // Set for repeats as well, so that the next release is recorded and the repeat after it is
    // recognised too.
    g.pressed = true;
    if (repeat) return;
    std::function<void()> handler = g.handler;
    // Queued so that the handler runs after this loop has ended: it may register or unregister
    // chords, which changes the list being walked here.
    if (handler) QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(handler), Qt::QueuedConnection);
    return;
  }
}

// Returns false on every path, so Qt goes on to process these events itself.
bool X11GlobalHotkeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The top bit only marks events sent by another client.
  const std::uint8_t type = event->response_type & 0x7f;
  if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Grabbed keys are reported on the root window; key events for other windows are ordinary
    // typing.
    if (key->event != root_) return false;
    onKey(type == XCB_KEY_PRESS, key->detail, key->state, key->time);
    return false;
  }
  if (type == XCB_MAPPING_NOTIFY) {
    auto* mapping = reinterpret_cast<xcb_mapping_notify_event_t*>(event);
    if (mapping->request != XCB_MAPPING_POINTER) refreshKeymap();
    return false;
  }
  // XKB sends all its events under one event code and tells them apart by the second byte, which
  // the generic event structure calls pad0.
  if (xkbEventBase_ != 0 && type == xkbEventBase_ &&
      (event->pad0 == kXkbNewKeyboardNotify || event->pad0 == kXkbMapNotify)) {
    refreshKeymap();
  }
  return false;
}

}  // namespace quorvane
