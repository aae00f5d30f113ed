#include "app/hotkey_helper.h"

#include "platform/logging.h"

namespace quorvane {
namespace {

Logger& log() { return Logger::get(QStringLiteral("HotkeyHelper")); }

bool same(const std::optional<HotKey>& a, const std::optional<HotKey>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || *a == *b;
}

}  // namespace

HotkeyChord chordForHotkey(const HotKey& hotKey) {
  HotkeyChord chord{hotKey.usageCode, 0};
  for (HotKeyModifier m : hotKey.modifiers) {
    switch (m) {
      case HotKeyModifier::Alt: chord.modifiers |= kHotkeyAlt; break;
      case HotKeyModifier::CapsLock: chord.modifiers |= kHotkeyCapsLock; break;
      case HotKeyModifier::Control: chord.modifiers |= kHotkeyControl; break;
      case HotKeyModifier::Fn: chord.modifiers |= kHotkeyFn; break;
      case HotKeyModifier::Meta: chord.modifiers |= kHotkeyMeta; break;
      case HotKeyModifier::Shift: chord.modifiers |= kHotkeyShift; break;
    }
  }
  return chord;
}

QString describeHotkey(const HotKey& hotKey) { return hotkeyToJson(hotKey); }

HotkeyHelper::HotkeyHelper(GlobalHotkeys& hotkeys, Actions actions) : hotkeys_(hotkeys), actions_(std::move(actions)) {}

QCoro::Task<void> HotkeyHelper::swapRegistration(std::optional<HotKey> current, std::function<void()> handler,
                                                 std::optional<HotKey> next,
                                                 std::function<void(std::optional<HotKey>)> store) {
  if (current && !same(current, next)) {
    // The facility detaches the handler even when the grab stays: the
    // action has no hot key from here on either way.
    if (std::optional<QString> error = hotkeys_.unregisterHotkey(chordForHotkey(*current))) {
      log().warning(QStringLiteral("Failed to unregister hotkey: ") + describeHotkey(*current), *error);
    }
    store(std::nullopt);
  }
  if (next && !same(current, next)) {
    if (std::optional<QString> error = hotkeys_.registerHotkey(chordForHotkey(*next), std::move(handler))) {
      log().warning(QStringLiteral("Failed to register hotkey: ") + describeHotkey(*next), *error);
    } else {
      log().fine(QStringLiteral("Registered hotkey: ") + describeHotkey(*next));
      store(next);
    }
  }
  co_return;
}

void HotkeyHelper::releaseAll() {
  if (std::optional<QString> error = hotkeys_.unregisterAll()) {
    log().warning(QStringLiteral("Failed to unregister hotkeys"), *error);
  }
  showMain_.reset();
  pastePrevious_.reset();
  pasteSequential_.reset();
}

QCoro::Task<void> HotkeyHelper::registerGlobalHotkeys(QString showMainJson, QString pastePreviousJson,
                                                      QString pasteSequentialJson) {
  if (!cleanedUp_) {
    cleanedUp_ = true;
    if (std::optional<QString> error = hotkeys_.unregisterAll()) {
      log().warning(QStringLiteral("Failed to unregister hotkeys on init"), *error);
    }
  }

  const HotKey showMain = parseHotkey(showMainJson, defaultShowHotkeyMain());
  const HotKey pastePrevious = parseHotkey(pastePreviousJson, defaultPastePreviousHotkey());
  const HotKey pasteSequential = parseHotkey(pasteSequentialJson, fallbackPasteSequentialHotkey());

  // What each action should hold.
  const std::optional<HotKey> wantShow = showMain;
  const std::optional<HotKey> wantPrevious =
      pastePrevious == showMain ? std::nullopt : std::optional<HotKey>(pastePrevious);
  const bool sequentialClashes = pasteSequential == showMain || (wantPrevious && pasteSequential == *wantPrevious);
  const std::optional<HotKey> wantSequential =
      sequentialClashes ? std::nullopt : std::optional<HotKey>(pasteSequential);

  // A key that moves from one action to another is let go by the action
  // that leaves it before the other takes it; otherwise the later release
  // would take it from the new holder.
  const auto storeShow = [this](std::optional<HotKey> k) { showMain_ = std::move(k); };
  const auto storePrevious = [this](std::optional<HotKey> k) { pastePrevious_ = std::move(k); };
  const auto storeSequential = [this](std::optional<HotKey> k) { pasteSequential_ = std::move(k); };
  struct Slot {
    std::optional<HotKey>* current;
    const std::optional<HotKey>* want;
    std::function<void(std::optional<HotKey>)> store;
  };
  const Slot actionSlots[] = {{&showMain_, &wantShow, storeShow},
                              {&pastePrevious_, &wantPrevious, storePrevious},
                              {&pasteSequential_, &wantSequential, storeSequential}};
  for (const Slot& leaving : actionSlots) {
    if (!*leaving.current || same(*leaving.current, *leaving.want)) continue;
    for (const Slot& taking : actionSlots) {
      if (&taking == &leaving || !*taking.want || !(**taking.want == **leaving.current)) continue;
      QCoro::Task<void> releasing = swapRegistration(*leaving.current, {}, std::nullopt, leaving.store);
      co_await releasing;
      break;
    }
  }

  QCoro::Task<void> show = swapRegistration(showMain_, actions_.toggleWindow, wantShow, storeShow);
  co_await show;
  QCoro::Task<void> previous = swapRegistration(pastePrevious_, actions_.pastePrevious, wantPrevious, storePrevious);
  co_await previous;
  // Compared with paste previous as it is now registered.
  const bool clashesNow = pasteSequential == showMain || (pastePrevious_ && pasteSequential == *pastePrevious_);
  const std::optional<HotKey> sequentialNow = clashesNow ? std::nullopt : std::optional<HotKey>(pasteSequential);
  QCoro::Task<void> sequential =
      swapRegistration(pasteSequential_, actions_.pasteSequentially, sequentialNow, storeSequential);
  co_await sequential;
}

}  // namespace quorvane
