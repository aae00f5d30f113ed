#pragma once

// The system-wide hot-key facility: a key combination held for this program
// whatever window has the focus, and a handler run once per press.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// Modifier flags of a chord.
enum HotkeyModifierFlag : unsigned {
  kHotkeyAlt = 1u << 0,
  kHotkeyCapsLock = 1u << 1,
  kHotkeyControl = 1u << 2,
  kHotkeyFn = 1u << 3,
  kHotkeyMeta = 1u << 4,
  kHotkeyShift = 1u << 5,
};

// A physical key by its USB HID usage code and the modifiers held with it.
struct HotkeyChord {
  qint64 usageCode = 0;
  unsigned modifiers = 0;

  bool operator==(const HotkeyChord&) const = default;
};

// Readable form for log lines: "meta+shift+0x70006".
QString describeChord(const HotkeyChord& chord);

class GlobalHotkeys {
 public:
  virtual ~GlobalHotkeys() = default;

  // Holds `chord` for this program; `handler` then runs on the event loop
  // once per press (a held key does not repeat it). Registering a chord this
  // program holds already replaces its handler. Gives the reason when the
  // chord cannot be held (another program holds it, the key is not on the
  // keyboard); nothing is held then.
  virtual std::optional<QString> registerHotkey(const HotkeyChord& chord, std::function<void()> handler) = 0;
  // Lets the chord go. The handler is detached in every case, also when the
  // system refuses to release the chord (the reason is given then).
  virtual std::optional<QString> unregisterHotkey(const HotkeyChord& chord) = 0;
  // Lets every chord of this program go.
  virtual std::optional<QString> unregisterAll() = 0;
};

// The facility of the running desktop: X11 key grabs on the application's
// own display connection; on a platform without one, a facility whose
// registrations fail with the reason.
std::unique_ptr<GlobalHotkeys> makeSystemGlobalHotkeys();

}  // namespace quorvane
