/*
 * Passes each choice made on the settings screen to a SettingsSetters object, in coroutines that
 * await the setter and convert the value where it takes another type. The tasks carry no result,
 * so a caller learns only that the setter has finished.
 */
#pragma once

// The settings screen's controls over the program's setters.

#include "screens/settings/settings_controls.h"

namespace quorvane {

class SettingsSetters;

class SetterControls : public SettingsControls {
 public:
  // `setters` must outlive the controls.
  explicit SetterControls(SettingsSetters& setters) : setters_(setters) {}

  QCoro::Task<void> setThemeMode(ThemeMode mode) override;
  QCoro::Task<void> setPrimaryColor(std::optional<quint32> argb) override;
  // None is passed on as no tag at all, not as an empty one.
  QCoro::Task<void> setLocale(std::optional<AppLocale> locale) override;
  // The setter takes text: 50 goes on as "50".
  QCoro::Task<void> setHistoryDepth(qint64 depth) override;
  QCoro::Task<void> setHistoryEncryption(bool on) override;
  QCoro::Task<void> setAutostart(bool on) override;
  QCoro::Task<void> setShowNotifications(bool on) override;
  QCoro::Task<void> setNotificationSound(bool on) override;
  QCoro::Task<void> setPreserveFormatting(bool on) override;
  QCoro::Task<void> setIgnoreImages(bool on) override;
  QCoro::Task<void> setIgnoreFiles(bool on) override;
  QCoro::Task<void> setEdgeTrigger(bool on) override;
  QCoro::Task<void> setSlideAnimation(bool on) override;
  QCoro::Task<void> setWindowOnRight(bool onRight) override;
  // An action other than ShowMain and PastePrevious goes to the paste-sequential setter.
  QCoro::Task<void> setHotkey(HotkeyAction action, HotKey hotKey) override;

 private:
  SettingsSetters& setters_;
};

}  // namespace quorvane
