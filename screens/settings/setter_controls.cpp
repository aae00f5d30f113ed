#include "screens/settings/setter_controls.h"

#include "settings/settings_setters.h"

namespace quorvane {

// What a setter hands back (why it did nothing) is already the user's to
// see where it matters: the setter showed its notice. The screen follows
// the state either way.

QCoro::Task<void> SetterControls::setThemeMode(ThemeMode mode) { co_await setters_.setThemeMode(mode); }
QCoro::Task<void> SetterControls::setPrimaryColor(std::optional<quint32> argb) {
  co_await setters_.setPrimaryColor(argb);
}
QCoro::Task<void> SetterControls::setLocale(std::optional<AppLocale> locale) {
  co_await setters_.setLocale(locale ? std::optional<QString>(languageTag(*locale)) : std::nullopt);
}
QCoro::Task<void> SetterControls::setHistoryDepth(qint64 depth) {
  co_await setters_.setHistoryDepth(QString::number(depth));
}
QCoro::Task<void> SetterControls::setHistoryEncryption(bool on) { co_await setters_.setHistoryEncryption(on); }
QCoro::Task<void> SetterControls::setAutostart(bool on) { co_await setters_.setAutostart(on); }
QCoro::Task<void> SetterControls::setShowNotifications(bool on) { co_await setters_.setShowNotifications(on); }
QCoro::Task<void> SetterControls::setNotificationSound(bool on) { co_await setters_.setNotificationSound(on); }
QCoro::Task<void> SetterControls::setPreserveFormatting(bool on) { co_await setters_.setPreserveFormatting(on); }
QCoro::Task<void> SetterControls::setIgnoreImages(bool on) { co_await setters_.setIgnoreImages(on); }
QCoro::Task<void> SetterControls::setIgnoreFiles(bool on) { co_await setters_.setIgnoreFiles(on); }
QCoro::Task<void> SetterControls::setEdgeTrigger(bool on) { co_await setters_.setEdgeTrigger(on); }
QCoro::Task<void> SetterControls::setSlideAnimation(bool on) { co_await setters_.setSlideAnimation(on); }
QCoro::Task<void> SetterControls::setWindowOnRight(bool onRight) { co_await setters_.setWindowOnRight(onRight); }
QCoro::Task<void> SetterControls::setHotkey(HotkeyAction action, HotKey hotKey) {
  switch (action) {
    case HotkeyAction::ShowMain: co_await setters_.setShowHotkeyMain(hotKey); break;
    case HotkeyAction::PastePrevious: co_await setters_.setPastePreviousHotkey(hotKey); break;
    case HotkeyAction::PasteSequential: co_await setters_.setPasteSequentialHotkey(hotKey); break;
  }
}

}  // namespace quorvane
