/*
 * Changes one setting at a time in a fixed order: write the preference, replace the notifier's
 * state, then run the effects that carry the change to the desktop. A failed write returns its
 * error before state or effects are touched, so the state does not get ahead of the store. Effects
 * are optional functions and are tested before each call. Autostart and history encryption go
 * further: they ask what really happened and store that, even when it is not what was wanted.
 */
#include "settings/settings_setters.h"

#include "platform/clock.h"
#include "platform/logging.h"
#include "settings/settings_preferences.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace quorvane {
namespace {

QString key(const char* name) { return QString::fromLatin1(name); }

}  // namespace

SettingsSetters::SettingsSetters(SettingsNotifier& settings, SettingsDialogs& dialogs, SettingsEffects effects,
                                 Clock& clock)
    : settings_(settings), dialogs_(dialogs), effects_(std::move(effects)), clock_(clock) {}

SettingsSetters::~SettingsSetters() = default;

// Without the screen the message is dropped, so callers also return it in their Error.
void SettingsSetters::notice(const QString& message) {
  if (dialogs_.screenShown()) dialogs_.showNotice(message);
}

// Shared by the switches that have no effect to run. `name` and `field` must belong to the same
// setting, or the store and the state would disagree after the next start.
QCoro::Task<Result<void>> SettingsSetters::setBool(const char* name, bool value, bool SettingsState::*field) {
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setBool(key(name), value); !written) co_return written;
  SettingsState next = settings_.state();
  next.*field = value;
  settings_.replaceState(next);
  co_return {};
}

QCoro::Task<Result<void>> SettingsSetters::setKeepOnTop(bool value) {
  return setBool(prefkey::kKeepOnTop, value, &SettingsState::keepOnTop);
}
QCoro::Task<Result<void>> SettingsSetters::setIgnoreFiles(bool value) {
  return setBool(prefkey::kIgnoreFiles, value, &SettingsState::ignoreFiles);
}
QCoro::Task<Result<void>> SettingsSetters::setIgnoreImages(bool value) {
  return setBool(prefkey::kIgnoreImages, value, &SettingsState::ignoreImages);
}
QCoro::Task<Result<void>> SettingsSetters::setPreserveFormatting(bool value) {
  return setBool(prefkey::kPreserveFormatting, value, &SettingsState::preserveFormatting);
}
QCoro::Task<Result<void>> SettingsSetters::setNotificationSound(bool value) {
  return setBool(prefkey::kNotificationSound, value, &SettingsState::notificationSound);
}
QCoro::Task<Result<void>> SettingsSetters::setSlideAnimation(bool value) {
  return setBool(prefkey::kSlideAnimation, value, &SettingsState::slideAnimation);
}

// Spaces around the number are ignored. Empty text, other characters and numbers too large for 64
// bits are errors, whereas a number that parses but lies outside the limits is moved to the nearer
// limit and stored without an error.
QCoro::Task<Result<void>> SettingsSetters::setHistoryDepth(QString text) {
  bool ok = false;
  const qint64 parsed = text.trimmed().toLongLong(&ok);
  if (!ok) co_return Error{QStringLiteral("not a number"), Error::Kind::invalid};
  const qint64 depth = std::clamp(parsed, kMinHistoryDepth, kMaxHistoryDepth);
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setInt(key(prefkey::kHistoryDepth), depth); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.historyDepth = depth}));
  co_return {};
}

// The state keeps the same JSON text as the store. Registration receives the whole state, so it
// must follow replaceState to see the new key. If it throws, the exception leaves through the task
// with the new key already stored.
QCoro::Task<Result<void>> SettingsSetters::setShowHotkeyMain(HotKey hotKey) {
  const QString text = hotkeyToJson(hotKey);
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setString(key(prefkey::kShowHotkeyMain), text); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.showHotkeyMain = text}));
  if (effects_.registerHotkeys) {
    QCoro::Task<void> registering = effects_.registerHotkeys(settings_.state());
    co_await registering;
  }
  co_return {};
}

// Registers again with the whole state, as setShowHotkeyMain does, and under the same order of
// steps.
QCoro::Task<Result<void>> SettingsSetters::setPastePreviousHotkey(HotKey hotKey) {
  const QString text = hotkeyToJson(hotKey);
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setString(key(prefkey::kPastePreviousHotkey), text); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.pastePreviousHotkey = text}));
  if (effects_.registerHotkeys) {
    QCoro::Task<void> registering = effects_.registerHotkeys(settings_.state());
    co_await registering;
  }
  co_return {};
}

// The text stored here is what parseHotkey later reads; meta + control + V takes its place only if
// that reading fails.
QCoro::Task<Result<void>> SettingsSetters::setPasteSequentialHotkey(HotKey hotKey) {
  const QString text = hotkeyToJson(hotKey);
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setString(key(prefkey::kPasteSequentialHotkey), text); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.pasteSequentialHotkey = text}));
  if (effects_.registerHotkeys) {
    QCoro::Task<void> registering = effects_.registerHotkeys(settings_.state());
    co_await registering;
  }
  co_return {};
}

QCoro::Task<Result<void>> SettingsSetters::setLocale(std::optional<QString> tag) {
  PreferencesStore& store = settings_.preferences();
  // No tag removes the key instead of storing an empty one.
  const Result<void> written = tag ? store.setString(key(prefkey::kLocale), *tag) : store.remove(key(prefkey::kLocale));
  if (!written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.locale = tag}));
  if (effects_.applyLocale) {
    // Awaited before the tray is rebuilt, so that the menu is built after the new language is
    // applied.
    QCoro::Task<void> applying = effects_.applyLocale(tag);
    co_await applying;
  }
  if (effects_.rebuildTray) {
    // The language is already stored and applied by now, so a tray that fails to rebuild does not
    // turn the result into an error.
    try {
      effects_.rebuildTray();
    } catch (const std::exception&) {
      // The menu keeps its old language; the program goes on.
    }
  }
  co_return {};
}

QCoro::Task<Result<void>> SettingsSetters::setPrimaryColor(std::optional<quint32> argb) {
  PreferencesStore& store = settings_.preferences();
  const Result<void> written =
      argb ? store.setInt(key(prefkey::kPrimaryColor), *argb) : store.remove(key(prefkey::kPrimaryColor));
  if (!written) co_return written;
  // The application root follows the state with its themes.
  settings_.replaceState(settings_.state().copyWith({.primaryColor = argb}));
  co_return {};
}

// Completes without waiting for the brightness, which follows kBrightnessDelayMs later. The effect
// is looked up when the timer fires, not when it is started.
QCoro::Task<Result<void>> SettingsSetters::setThemeMode(ThemeMode mode) {
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setString(key(prefkey::kThemeMode), themeModeName(mode)); !written)
    co_return written;
  settings_.replaceState(settings_.state().copyWith({.themeMode = mode}));
  // Once the new theme is in place, the window takes its brightness; a
  // later change restarts the wait.
  brightnessTimer_ = clock_.startSingleShot(kBrightnessDelayMs, [this] {
    if (effects_.applyWindowBrightness) effects_.applyWindowBrightness();
  });
  co_return {};
}

// Switching off cancels what is on display; switching on may ask for permission. The setting is
// stored first in both cases and stays on even when permission is refused, so the result is a
// success whatever the user answers.
QCoro::Task<Result<void>> SettingsSetters::setShowNotifications(bool value) {
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setBool(key(prefkey::kShowNotifications), value); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.showNotifications = value}));
  if (!value) {
    // Cancelling is left out unless the notification service reports that it has been initialised.
    if (effects_.notificationsInitialised && effects_.notificationsInitialised() && effects_.cancelAllNotifications) {
      QCoro::Task<void> cancelling = effects_.cancelAllNotifications();
      co_await cancelling;
    }
    co_return {};
  }
  // The permission request and the prompt belong to the screen; without it the setting is simply
  // stored.
  if (!dialogs_.screenShown()) co_return {};
  // No service, no answer and any error count as permitted.
  bool permitted = true;
  if (effects_.requestNotificationPermission) {
    try {
      QCoro::Task<bool> asking = effects_.requestNotificationPermission(settings_.state().notificationSound);
      permitted = co_await asking;
    } catch (...) {
      permitted = true;
    }
  }
  // A second call made while the prompt is open ends here with success and opens no second prompt.
  if (permitted || permissionPromptOpen_) co_return {};
  // The flag is down again however the prompt ends, so one that failed
  // never keeps the next request from asking.
  permissionPromptOpen_ = true;
  bool open = false;
  try {
    QCoro::Task<bool> prompting = dialogs_.promptNotificationsPermission();
    open = co_await prompting;
  } catch (const std::exception& e) {
    Logger::get(QStringLiteral("Init"))
        .warning(QStringLiteral("Failed to show the notifications prompt"), QString::fromUtf8(e.what()));
  }
  permissionPromptOpen_ = false;
  // `open` is still false when the prompt failed, so the system settings open only on the user's
  // choice.
  if (open && effects_.openNotificationSettings) effects_.openNotificationSettings();
  co_return {};
}

QCoro::Task<Result<void>> SettingsSetters::setEdgeTrigger(bool value) {
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setBool(key(prefkey::kEdgeTrigger), value); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.edgeTrigger = value}));
  if (effects_.applyEdgeTrigger) {
    // The side goes along with the switch, which is why setWindowOnRight calls this effect as
    // well.
    QCoro::Task<void> applying = effects_.applyEdgeTrigger(value, settings_.state().windowOnRight);
    co_await applying;
  }
  co_return {};
}

QCoro::Task<Result<void>> SettingsSetters::setWindowOnRight(bool value) {
  // An unchanged side returns early, which spares the window a refit and the edge trigger another
  // run.
  if (value == settings_.state().windowOnRight) co_return {};
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setBool(key(prefkey::kWindowSide), value); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.windowOnRight = value}));
  if (effects_.refitWindow) effects_.refitWindow();
  // The window is refitted first, then the trigger is applied for the new side. A trigger that is
  // switched off is left alone; setEdgeTrigger passes the current side when it is switched on.
  if (settings_.state().edgeTrigger && effects_.applyEdgeTrigger) {
    QCoro::Task<void> applying = effects_.applyEdgeTrigger(true, value);
    co_await applying;
  }
  co_return {};
}

// Brings the desktop's launch-at-login entry in line with `wanted` and changes it only when it
// differs. An exception from either effect is logged and returned as an Error. `effects` is a
// reference, so it must live until the task has finished.
QCoro::Task<Result<void>> syncLaunchAtLogin(const SettingsEffects& effects, bool wanted) {
  std::exception_ptr error;
  try {
    std::optional<bool> enabled;
    if (effects.launchAtLoginIsEnabled) {
      QCoro::Task<std::optional<bool>> asking = effects.launchAtLoginIsEnabled();
      enabled = co_await asking;
    }
    // An unknown state counts as off: with `wanted` true the entry is set, with `wanted` false
    // nothing is called and the result is a success.
    if (enabled.value_or(false) != wanted && effects.setLaunchAtLogin) {
      QCoro::Task<void> changing = effects.setLaunchAtLogin(wanted);
      co_await changing;
    }
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return {};
  const QString text = errorText(error);
  Logger::get(QStringLiteral("AutoStartHelper")).warning(QStringLiteral("Could not init auto start"), text);
  co_return Error{text};
}

// Stores the wish first and then tries to carry it out. When that fails, the desktop's own answer
// replaces the wish, and the call returns an Error even if that answer matches the wish.
QCoro::Task<Result<void>> SettingsSetters::setAutostart(bool value) {
  PreferencesStore& store = settings_.preferences();
  if (Result<void> written = store.setBool(key(prefkey::kAutostart), value); !written) co_return written;
  settings_.replaceState(settings_.state().copyWith({.autostart = value}));
  QCoro::Task<Result<void>> syncing = syncLaunchAtLogin(effects_, value);
  const Result<void> synced = co_await syncing;
  if (synced) co_return {};

  // The switch shows what the desktop really does: read it back and keep that.
  std::optional<bool> actual;
  try {
    if (effects_.launchAtLoginIsEnabled) {
      QCoro::Task<std::optional<bool>> asking = effects_.launchAtLoginIsEnabled();
      actual = co_await asking;
    }
  } catch (...) {
    actual.reset();
  }
  // With no answer, the change is taken not to have happened: a failed switch to true is stored as
  // false. If the desktop does answer true, the value just stored stands.
  const bool real = actual.value_or(!value);
  if (real != value) {
    // The state follows only if the store took the correction, so the two stay alike.
    if (store.setBool(key(prefkey::kAutostart), real)) {
      settings_.replaceState(settings_.state().copyWith({.autostart = real}));
    }
  }
  const QString message = QStringLiteral("Failed to edit autostart");
  notice(message);
  // The returned error adds the cause, which the notice leaves out.
  co_return Error{message + QStringLiteral(": ") + synced.error().message};
}

// Clears the history and has its store set up again in the other mode, after a confirmation. The
// mode the store reports back, not the one asked for, decides what is saved as the setting.
QCoro::Task<Result<void>> SettingsSetters::setHistoryEncryption(bool value) {
  // Asking for the current mode, or asking while another change is under way, does nothing and
  // counts as success.
  if (value == settings_.state().historyEncryption || encryptionChanging_) co_return {};
  // Raised before the first await, because another call can arrive while the dialog is open.
  encryptionChanging_ = true;
  QCoro::Task<bool> confirming = dialogs_.confirmEncryptionChange(value);
  const bool confirmed = co_await confirming;
  // Nothing has been touched yet, so declining only lowers the flag. It returns an Error but shows
  // no notice.
  if (!confirmed) {
    encryptionChanging_ = false;
    co_return Error{QStringLiteral("not confirmed")};
  }

  std::optional<QString> failure;
  std::exception_ptr error;
  try {
    // Read before the entries are removed, because recaptureClipboard needs it at the end.
    const std::optional<QString> sourceApp =
        effects_.clipboardEntrySourceApp ? effects_.clipboardEntrySourceApp() : std::nullopt;
    if (effects_.removeAllEntries) {
      QCoro::Task<Result<void>> removing = effects_.removeAllEntries();
      if (const Result<void> removed = co_await removing; !removed) {
        // Thrown so that it reaches the handler below: a history that could not be cleared is not
        // reset, and its setting stays.
        throw std::runtime_error(removed.error().message.toStdString());
      }
    }
    // Without a reset effect the requested mode is taken as reached.
    HistoryStoreMode mode = value ? HistoryStoreMode::Encrypted : HistoryStoreMode::Plain;
    if (effects_.resetHistoryStore) {
      QCoro::Task<HistoryStoreMode> resetting = effects_.resetHistoryStore(value);
      mode = co_await resetting;
    }
    const bool asked = mode == (value ? HistoryStoreMode::Encrypted : HistoryStoreMode::Plain);
    // A store held in memory says nothing about the disk, so preference and state keep their old
    // value. Example: switching on and getting Plain back stores false and reports that the
    // history stays unencrypted; getting InMemory stores nothing and reports that instead.
    if (mode != HistoryStoreMode::InMemory) {
      // The setting says what the store on disk is, asked for or not.
      const bool encrypted = mode == HistoryStoreMode::Encrypted;
      PreferencesStore& store = settings_.preferences();
      if (const Result<void> written = store.setBool(key(prefkey::kHistoryEncryption), encrypted); !written) {
        throw std::runtime_error(written.error().message.toStdString());
      }
      settings_.replaceState(settings_.state().copyWith({.historyEncryption = encrypted}));
    }
    // Recorded, not thrown, so the clipboard is still recaptured when the store came back in
    // another mode.
    if (!asked) {
      failure = mode == HistoryStoreMode::InMemory
                    ? QStringLiteral("The history could not be stored on disk and is kept in memory for this run")
                    : QStringLiteral("The history could not be switched and stays %1")
                          .arg(mode == HistoryStoreMode::Encrypted ? QStringLiteral("encrypted")
                                                                   : QStringLiteral("unencrypted"));
    }
    if (effects_.recaptureClipboard) {
      QCoro::Task<void> recapturing = effects_.recaptureClipboard(sourceApp);
      co_await recapturing;
    }
  } catch (...) {
    error = std::current_exception();
  }
  // Every exception of the block above is caught, so this line is reached whether the change
  // succeeded or failed, and a later change can start.
  encryptionChanging_ = false;
  // An exception replaces the message about the mode, for instance when the recapture fails after
  // an unexpected mode.
  if (error) failure = errorText(error);
  if (!failure) co_return {};
  notice(*failure);
  co_return Error{*failure};
}

}  // namespace quorvane
