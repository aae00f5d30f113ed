/*
 * Turns each settings request into a recorded string and a change to a real notifier, so a screen
 * test can check both what a control asked for and how the page then looks. The setters only
 * translate: each builds one "name=value" text and one SettingsState::Changes and hands them to
 * record, which does the logging and the update. The notifier is held by reference and must
 * outlive this object.
 */
#pragma once

// Settings controls for screen tests: every request is recorded, and, while
// `succeed` is set, applied to the notifier's state as a setter that wrote
// its preference would. With `succeed` off a request changes nothing, as a
// failed write.

#include "screens/settings/settings_controls.h"
#include "settings/settings_notifier.h"

#include <QString>
#include <QStringList>

namespace quorvane {

class FakeSettingsControls : public SettingsControls {
 public:
  explicit FakeSettingsControls(SettingsNotifier& settings) : settings_(settings) {}

  bool succeed = true;
  QStringList requests;  // "name=value", in order

  QCoro::Task<void> setThemeMode(ThemeMode mode) override {
    return record(QStringLiteral("themeMode=") + themeModeName(mode), {.themeMode = mode});
  }
  QCoro::Task<void> setPrimaryColor(std::optional<quint32> argb) override {
    // Lower-case hex without padding: 0xFF3F7F5F is recorded as "primaryColor=ff3f7f5f",
    // 0x00112233 as "primaryColor=112233".
    return record(QStringLiteral("primaryColor=") + (argb ? QString::number(*argb, 16) : QStringLiteral("none")),
                  {.primaryColor = argb});
  }
  QCoro::Task<void> setLocale(std::optional<AppLocale> locale) override {
    // The state keeps a language tag, not the enum, so the locale is converted once and used for
    // both the request text and the change.
    const std::optional<QString> tag = locale ? std::optional<QString>(languageTag(*locale)) : std::nullopt;
    return record(QStringLiteral("locale=") + tag.value_or(QStringLiteral("none")), {.locale = tag});
  }
  QCoro::Task<void> setHistoryDepth(qint64 depth) override {
    return record(QStringLiteral("historyDepth=%1").arg(depth), {.historyDepth = depth});
  }
  QCoro::Task<void> setHistoryEncryption(bool on) override {
    return record(flag("historyEncryption", on), {.historyEncryption = on});
  }
  QCoro::Task<void> setAutostart(bool on) override { return record(flag("autostart", on), {.autostart = on}); }
  QCoro::Task<void> setShowNotifications(bool on) override {
    return record(flag("showNotifications", on), {.showNotifications = on});
  }
  QCoro::Task<void> setNotificationSound(bool on) override {
    return record(flag("notificationSound", on), {.notificationSound = on});
  }
  QCoro::Task<void> setPreserveFormatting(bool on) override {
    return record(flag("preserveFormatting", on), {.preserveFormatting = on});
  }
  QCoro::Task<void> setIgnoreImages(bool on) override { return record(flag("ignoreImages", on), {.ignoreImages = on}); }
  QCoro::Task<void> setIgnoreFiles(bool on) override { return record(flag("ignoreFiles", on), {.ignoreFiles = on}); }
  QCoro::Task<void> setEdgeTrigger(bool on) override { return record(flag("edgeTrigger", on), {.edgeTrigger = on}); }
  QCoro::Task<void> setSlideAnimation(bool on) override {
    return record(flag("slideAnimation", on), {.slideAnimation = on});
  }
  QCoro::Task<void> setWindowOnRight(bool onRight) override {
    return record(flag("windowOnRight", onRight), {.windowOnRight = onRight});
  }
  QCoro::Task<void> setHotkey(HotkeyAction action, HotKey hotKey) override {
    const QString json = hotKeyToJson(hotKey);
    SettingsState::Changes changes;
    // Only the field of the given action is filled; the other two hot keys stay unset in the
    // changes.
    switch (action) {
      case HotkeyAction::ShowMain: changes.showHotkeyMain = json; break;
      case HotkeyAction::PastePrevious: changes.pastePreviousHotkey = json; break;
      case HotkeyAction::PasteSequential: changes.pasteSequentialHotkey = json; break;
    }
    // The action is recorded as its enum number, so reordering HotkeyAction changes the strings
    // that tests compare.
    return record(QStringLiteral("hotkey%1=").arg(static_cast<int>(action)) + json, changes);
  }

 private:
  static QString flag(const char* name, bool on) {
    return QString::fromLatin1(name) + (on ? QStringLiteral("=true") : QStringLiteral("=false"));
  }
  // A QCoro task starts at once and nothing here suspends, so the request is logged and applied
  // before the setter returns, awaited or not. With `succeed` off the task still finishes without
  // an exception.
  QCoro::Task<void> record(QString request, SettingsState::Changes changes) {
    requests.append(request);
    if (succeed) settings_.replaceState(settings_.state().copyWith(changes));
    co_return;
  }

  SettingsNotifier& settings_;
};

}  // namespace quorvane
