#pragma once

// What the settings screen and its dialogs ask of the settings: one request
// per setting. A request never changes what a control shows by itself; the
// controls follow the settings notifier's state, which changes only when a
// setter succeeded.

#include "i18n/app_locale.h"
#include "screens/dialogs/hotkey_recording.h"
#include "settings/settings_state.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class SettingsControls {
 public:
  virtual ~SettingsControls() = default;

  virtual QCoro::Task<void> setThemeMode(ThemeMode mode) = 0;
  virtual QCoro::Task<void> setPrimaryColor(std::optional<quint32> argb) = 0;
  // None follows the device's language.
  virtual QCoro::Task<void> setLocale(std::optional<AppLocale> locale) = 0;
  // Already clamped to 10..10000.
  virtual QCoro::Task<void> setHistoryDepth(qint64 depth) = 0;
  // Asks for the confirmation itself, and empties the history on a yes.
  virtual QCoro::Task<void> setHistoryEncryption(bool on) = 0;
  virtual QCoro::Task<void> setAutostart(bool on) = 0;
  virtual QCoro::Task<void> setShowNotifications(bool on) = 0;
  virtual QCoro::Task<void> setNotificationSound(bool on) = 0;
  virtual QCoro::Task<void> setPreserveFormatting(bool on) = 0;
  virtual QCoro::Task<void> setIgnoreImages(bool on) = 0;
  virtual QCoro::Task<void> setIgnoreFiles(bool on) = 0;
  virtual QCoro::Task<void> setEdgeTrigger(bool on) = 0;
  virtual QCoro::Task<void> setSlideAnimation(bool on) = 0;
  virtual QCoro::Task<void> setWindowOnRight(bool onRight) = 0;
  virtual QCoro::Task<void> setHotkey(HotkeyAction action, HotKey hotKey) = 0;
};

}  // namespace quorvane
