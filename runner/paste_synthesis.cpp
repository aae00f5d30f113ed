/*
 * Builds the key events of a paste and types them. The coroutine sleeps between looks at the
 * keyboard until the other keys are up or time is out. It then reads V and Control afresh.
 */
#include "runner/paste_synthesis.h"

namespace quorvane {

QList<PasteKeyEvent> pasteEvents(bool controlHeld, bool shift) {
  const KeyFlags flags = kControlFlag | (shift ? kShiftFlag : 0);
  QList<PasteKeyEvent> events;
  if (!controlHeld) events.append({PasteKey::Control, true, kControlFlag});
  if (shift) events.append({PasteKey::Shift, true, flags});
  events.append({PasteKey::V, true, flags});
  events.append({PasteKey::V, false, flags});
  // A release carries the flags left after it, here Control alone.
  if (shift) events.append({PasteKey::Shift, false, kControlFlag});
  if (!controlHeld) events.append({PasteKey::Control, false, 0});
  return events;
}

QCoro::Task<bool> synthesizePaste(PasteKeyboard& keyboard, PasteKeyWait wait, std::function<bool()> toTerminal) {
  Clock& clock = wait.clock ? *wait.clock : systemClock();
  const qint64 end = clock.nowMs() + wait.limit.count();
  while (keyboard.otherKeysDown() && clock.nowMs() < end) {
    ClockSleep pause(clock, static_cast<int>(wait.pollInterval.count()));
    co_await pause;
  }

  // Sent before the paste is checked, so it can go out even when the result is false.
  if (keyboard.isDown(PasteKey::V)) {
    const PasteKeyEvent release{PasteKey::V, false, keyboard.currentFlags()};
    if (keyboard.canMake(release)) keyboard.post({release});
  }

  const bool terminal = toTerminal && toTerminal();
  const QList<PasteKeyEvent> events = pasteEvents(keyboard.isDown(PasteKey::Control), terminal);
  // A sequence cut short could leave Control down.
  for (const PasteKeyEvent& event : events) {
    if (!keyboard.canMake(event)) co_return false;
  }
  keyboard.post(events);
  co_return true;
}

}  // namespace quorvane
