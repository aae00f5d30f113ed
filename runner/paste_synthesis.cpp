#include "runner/paste_synthesis.h"

#include <qcoro/qcorotimer.h>

#include <QDeadlineTimer>

namespace quorvane {

QList<PasteKeyEvent> pasteEvents(bool controlHeld) {
  if (controlHeld) {
    return {{PasteKey::V, true, kControlFlag}, {PasteKey::V, false, kControlFlag}};
  }
  return {{PasteKey::Control, true, kControlFlag},
          {PasteKey::V, true, kControlFlag},
          {PasteKey::V, false, kControlFlag},
          {PasteKey::Control, false, 0}};
}

QCoro::Task<bool> synthesizePaste(PasteKeyboard& keyboard, PasteKeyWait wait) {
  const QDeadlineTimer deadline(wait.limit);
  while (keyboard.otherKeysDown() && !deadline.hasExpired()) {
    QCoro::Task<> pause = QCoro::sleepFor(wait.pollInterval);
    co_await pause;
  }

  if (keyboard.isDown(PasteKey::V)) {
    const PasteKeyEvent release{PasteKey::V, false, keyboard.currentFlags()};
    if (keyboard.canMake(release)) keyboard.post({release});
  }

  const QList<PasteKeyEvent> events = pasteEvents(keyboard.isDown(PasteKey::Control));
  for (const PasteKeyEvent& event : events) {
    if (!keyboard.canMake(event)) co_return false;
  }
  keyboard.post(events);
  co_return true;
}

}  // namespace quorvane
