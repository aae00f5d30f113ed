#pragma once

// The native services on an X11 desktop.
//
// X11 has no permission model for synthesized input or screen capture:
// both count as granted when the server offers XTest, the request variants
// ask nobody, and there is no privacy pane to open.

#include "platform/x11_display.h"
#include "runner/autostart_entry.h"
#include "runner/native_services.h"
#include "runner/x11_keyboard.h"

namespace quorvane {

class X11NativeServices : public NativeServices {
 public:
  // `autostart` is where start at login is kept.
  explicit X11NativeServices(AutostartEntry autostart = AutostartEntry::forRunningProgram());

  std::optional<qint64> frontWindowNumber() override;
  std::optional<QString> frontAppName() override;
  bool hasAccessibilityPermission() override;
  bool requestAccessibilityPermission() override;
  void openAccessibilityPrefs() override {}
  bool isCaptureAllowed() override;
  bool requestCaptureAccess() override;
  void openCapturePrefs() override {}
  // Asleep means the screen saver is on or DPMS has the monitor in standby,
  // suspend or off; waking resets the screen saver and turns DPMS on.
  bool wakeScreen() override;
  bool copyImage(const QString& path) override;
  QCoro::Task<bool> simulatePaste() override;
  bool launchAtLoginIsEnabled() override;
  void setLaunchAtLogin(bool enable) override;

 private:
  X11Display display_;
  X11Keyboard keyboard_;
  AutostartEntry autostart_;
  bool pasting_ = false;
};

}  // namespace quorvane
