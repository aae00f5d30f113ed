#include "screens/settings/setter_controls.h"

#include "settings/settings_setters.h"

namespace quorvane {

// What a setter hands back (why it did nothing) is already the user's to
// see where it matters: the setter showed its notice. The screen follows
// the state either way. Each call is held in a named task before it is
// awaited: g++ 12 mishandles temporaries in an awaited call's arguments.

using Setting = QCoro::Task<Result<void>>;

QCoro::Task<void> SetterControls::setThemeMode(ThemeMode mode) {
  Setting setting = setters_.setThemeMode(mode);
  co_await setting;
}
QCoro::Task<void> SetterControls::setPrimaryColor(std::optional<quint32> argb) {
  Setting setting = setters_.setPrimaryColor(argb);
  co_await setting;
}
QCoro::Task<void> SetterControls::setLocale(std::optional<AppLocale> locale) {
  std::optional<QString> tag;
  if (locale) tag = languageTag(*locale);
  Setting setting = setters_.setLocale(tag);
  co_await setting;
}
QCoro::Task<void> SetterControls::setHistoryDepth(qint64 depth) {
  const QString text = QString::number(depth);
  Setting setting = setters_.setHistoryDepth(text);
  co_await setting;
}
QCoro::Task<void> SetterControls::setHistoryEncryption(bool on) {
  Setting setting = setters_.setHistoryEncryption(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setAutostart(bool on) {
  Setting setting = setters_.setAutostart(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setShowNotifications(bool on) {
  Setting setting = setters_.setShowNotifications(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setNotificationSound(bool on) {
  Setting setting = setters_.setNotificationSound(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setPreserveFormatting(bool on) {
  Setting setting = setters_.setPreserveFormatting(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setIgnoreImages(bool on) {
  Setting setting = setters_.setIgnoreImages(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setIgnoreFiles(bool on) {
  Setting setting = setters_.setIgnoreFiles(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setEdgeTrigger(bool on) {
  Setting setting = setters_.setEdgeTrigger(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setSlideAnimation(bool on) {
  Setting setting = setters_.setSlideAnimation(on);
  co_await setting;
}
QCoro::Task<void> SetterControls::setWindowOnRight(bool onRight) {
  Setting setting = setters_.setWindowOnRight(onRight);
  co_await setting;
}
QCoro::Task<void> SetterControls::setHotkey(HotkeyAction action, HotKey hotKey) {
  Setting setting = action == HotkeyAction::ShowMain        ? setters_.setShowHotkeyMain(hotKey)
                    : action == HotkeyAction::PastePrevious ? setters_.setPastePreviousHotkey(hotKey)
                                                            : setters_.setPasteSequentialHotkey(hotKey);
  co_await setting;
}

}  // namespace quorvane
