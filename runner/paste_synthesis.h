#pragma once

#include "platform/clock.h"

// The key events of a synthesized paste. The paste shortcut is Control+V
// (the place the Command key has on other desktops), and Control+Shift+V
// for terminal emulators, which read Control+V as a character to insert.

#include <QList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

namespace quorvane {

enum class PasteKey { Control, Shift, V };

// Modifier flags an event carries, as the X11 core protocol numbers them.
using KeyFlags = unsigned int;
inline constexpr KeyFlags kShiftFlag = 1u << 0;
inline constexpr KeyFlags kControlFlag = 1u << 2;
inline constexpr KeyFlags kAltFlag = 1u << 3;
inline constexpr KeyFlags kSuperFlag = 1u << 6;

struct PasteKeyEvent {
  PasteKey key;
  bool down;
  KeyFlags flags;

  bool operator==(const PasteKeyEvent&) const = default;
};

// The keyboard a paste is typed on.
class PasteKeyboard {
 public:
  virtual ~PasteKeyboard() = default;

  // The physical state of a key (either Control key for Control).
  virtual bool isDown(PasteKey key) = 0;
  // The modifier flags in effect now.
  virtual KeyFlags currentFlags() = 0;
  // Whether any key other than the Control keys is physically down.
  virtual bool otherKeysDown() = 0;
  // Whether the event can be made; nothing is sent yet.
  virtual bool canMake(const PasteKeyEvent& event) = 0;
  // Sends the events back to back, in order. Every one of them could be made.
  virtual void post(const QList<PasteKeyEvent>& events) = 0;
};

// How long a paste waits for the keys of the hot key that triggered it.
struct PasteKeyWait {
  std::chrono::milliseconds limit{1000};
  std::chrono::milliseconds pollInterval{10};
  // The clock of the wait; none: the system clock.
  Clock* clock = nullptr;
};

// The events of one paste, given the keyboard's state: Control+V as four
// events (Control down, V down, V up, Control up) or, while Control is held
// already, as two (V down, V up). All carry the Control flag alone except
// the final Control up, which carries none. With `shift` (a terminal),
// Shift goes down after Control and up before it, and the events between
// carry the Shift flag too.
QList<PasteKeyEvent> pasteEvents(bool controlHeld, bool shift = false);

// Types one paste. First waits, without blocking the event loop and for at
// most `wait.limit`, until every key other than Control is released, so that
// the keys of the triggering hot key do not mix into the shortcut. Then a V
// still held is released (an up event with the current flags, skipped when
// it cannot be made), and the paste events are made and posted. All events
// are made before the first is posted: false means that none was posted.
// `toTerminal`, asked once the keys are released, says whether the window
// that will receive the paste is a terminal (Control+Shift+V).
QCoro::Task<bool> synthesizePaste(PasteKeyboard& keyboard, PasteKeyWait wait = {},
                                  std::function<bool()> toTerminal = {});

}  // namespace quorvane
