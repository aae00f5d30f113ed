#pragma once

#include "app/app_main.h"
#include "app/theme.h"
#include "platform/clock.h"
#include "settings/settings_state.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QStackedWidget;

namespace quorvane {

class SettingsNotifier;

// The application root inside the runner's window: the title, the light and
// dark themes generated from the seed colour and applied as the
// application palette, the navigator of screens with the home screen at its
// bottom, and the window shortcuts (Escape: back; Meta+W: close the panel).
// It follows the settings' theme mode and primary colour as they change.
class AppRoot : public QObject {
  Q_OBJECT
 public:
  // `settings` must outlive the root; the root lives as long as host.window.
  // `accentColor` is the resolved system accent colour (none when unknown),
  // `systemPrefersDark` the desktop's brightness for the "system" mode. The
  // fade and the close delay run on `clock`, which must outlive the root.
  AppRoot(AppHost host, SettingsNotifier& settings, std::optional<QColor> accentColor, bool systemPrefersDark,
          Clock& clock = systemClock());

  static constexpr int kCloseDelayMs = 200;
  // A theme change on a shown panel fades over this time; hidden, it is instant.
  static constexpr int kThemeAnimationMs = 200;
  static constexpr int kThemeFrameMs = 16;

  // primaryColor when set, else the accent colour, else 0xFF607D8B.
  QColor seedColor() const;
  const AppHost& host() const { return host_; }
  const AppThemes& themes() const { return themes_; }
  bool darkActive() const { return darkActive_; }

  // The desktop switched between light and dark; followed in the "system" mode.
  void setSystemPrefersDark(bool dark);

  // The navigator: the home screen at the bottom, pushed screens above it.
  void setHome(QWidget* home);
  void push(QWidget* screen);
  // Closes the top screen when there is one above home; false otherwise.
  bool pop();
  int depth() const;
  QWidget* currentScreen() const;

  // What closing the panel does (the window watcher's close handling);
  // by default the window is hidden.
  void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

 signals:
  void themeApplied(bool dark);

 private:
  void onSettingsChanged(const SettingsState& state, const SettingsState& previous);
  void applyTheme(bool animate);

  AppHost host_;
  SettingsNotifier& settings_;
  std::optional<QColor> accentColor_;
  bool systemPrefersDark_;
  QStackedWidget* navigator_;
  AppThemes themes_;
  bool darkActive_ = false;
  Clock& clock_;
  std::unique_ptr<TimerHandle> themeFade_;
  std::unique_ptr<TimerHandle> closeDelay_;
  std::function<void()> closeHandler_;
};

}  // namespace quorvane
