#pragma once

// One setter per setting, for the settings screen. Each writes its
// preference first; a failed write changes nothing (the state stays, no side
// effect runs, the error is handed back). After the write the state is
// replaced by a copy with the one field changed, and then the setter's side
// effects run. A value equal to the current one is written all the same,
// except for the window side and the history encryption, which do nothing
// then.

#include "platform/result.h"
#include "settings/settings_dialogs.h"
#include "settings/settings_notifier.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

class Clock;

// Which history store a reset ended with.
enum class HistoryStoreMode { Encrypted, Plain, InMemory };

// What the setters reach beyond the settings. Empty members do nothing (or
// answer the neutral value).
struct SettingsEffects {
  std::function<QCoro::Task<void>(SettingsState)> registerHotkeys;
  std::function<QCoro::Task<void>(std::optional<QString> tag)> applyLocale;
  std::function<void()> rebuildTray;
  // Applies the resulting brightness to the window, when it exists.
  std::function<void()> applyWindowBrightness;
  // Notifications: the permission (true when allowed; Linux asks nobody),
  // opening the system's settings, whether they were initialised at start,
  // and closing every notification shown.
  std::function<QCoro::Task<bool>(bool sound)> requestNotificationPermission;
  std::function<void()> openNotificationSettings;
  std::function<bool()> notificationsInitialised;
  std::function<QCoro::Task<void>()> cancelAllNotifications;
  // The edge monitor on the given side, or stopped; the window re-fitted.
  std::function<QCoro::Task<void>(bool enabled, bool onRight)> applyEdgeTrigger;
  std::function<void()> refitWindow;
  // Start at login through the runner: whether it is on now (none when
  // unknown), and a change; both throw on a failed call.
  std::function<QCoro::Task<std::optional<bool>>()> launchAtLoginIsEnabled;
  std::function<QCoro::Task<void>(bool enable)> setLaunchAtLogin;
  // The encryption switch: the source application of the clipboard's
  // entry (none when the clipboard holds none), removing every entry,
  // switching the store, and the forced re-read of the clipboard into the
  // new store.
  std::function<std::optional<QString>()> clipboardEntrySourceApp;
  std::function<QCoro::Task<Result<void>>()> removeAllEntries;
  std::function<QCoro::Task<HistoryStoreMode>(bool encrypt)> resetHistoryStore;
  std::function<QCoro::Task<void>(std::optional<QString> sourceApp)> recaptureClipboard;
};

inline constexpr qint64 kMinHistoryDepth = 10;
inline constexpr qint64 kMaxHistoryDepth = 10000;
inline constexpr int kBrightnessDelayMs = 500;

class SettingsSetters {
 public:
  // Everything given must outlive the setters; `clock` times the brightness
  // step.
  SettingsSetters(SettingsNotifier& settings, SettingsDialogs& dialogs, SettingsEffects effects, Clock& clock);
  ~SettingsSetters();

  // Each setter succeeds when it did what was asked; otherwise it fails
  // with why not (the notice the user saw, or the failed write).
  QCoro::Task<Result<void>> setKeepOnTop(bool value);
  QCoro::Task<Result<void>> setIgnoreFiles(bool value);
  QCoro::Task<Result<void>> setIgnoreImages(bool value);
  QCoro::Task<Result<void>> setPreserveFormatting(bool value);
  QCoro::Task<Result<void>> setNotificationSound(bool value);
  QCoro::Task<Result<void>> setSlideAnimation(bool value);
  // The depth dialog's text, read as an integer and clamped to 10..10000;
  // an empty or non-numeric text changes nothing.
  QCoro::Task<Result<void>> setHistoryDepth(QString text);
  QCoro::Task<Result<void>> setShowHotkeyMain(HotKey hotKey);
  QCoro::Task<Result<void>> setPastePreviousHotkey(HotKey hotKey);
  QCoro::Task<Result<void>> setPasteSequentialHotkey(HotKey hotKey);
  // None follows the device language.
  QCoro::Task<Result<void>> setLocale(std::optional<QString> tag);
  QCoro::Task<Result<void>> setPrimaryColor(std::optional<quint32> argb);
  QCoro::Task<Result<void>> setThemeMode(ThemeMode mode);
  QCoro::Task<Result<void>> setShowNotifications(bool value);
  QCoro::Task<Result<void>> setEdgeTrigger(bool value);
  QCoro::Task<Result<void>> setWindowOnRight(bool value);
  QCoro::Task<Result<void>> setAutostart(bool value);
  QCoro::Task<Result<void>> setHistoryEncryption(bool value);

 private:
  QCoro::Task<Result<void>> setBool(const char* key, bool value, bool SettingsState::*field);
  void notice(const QString& message);

  SettingsNotifier& settings_;
  SettingsDialogs& dialogs_;
  SettingsEffects effects_;
  Clock& clock_;
  bool permissionPromptOpen_ = false;
  bool encryptionChanging_ = false;
  std::unique_ptr<class TimerHandle> brightnessTimer_;
};

// Brings start at login in line with `wanted` through the effects: asks
// whether it is on (none counts as off) and changes it only when it
// differs. Fails with the error of a failed call, logged as "Could not init
// auto start" on "AutoStartHelper".
QCoro::Task<Result<void>> syncLaunchAtLogin(const SettingsEffects& effects, bool wanted);

}  // namespace quorvane
