#pragma once

// The desktop services the runner answers on the native channel. The X11
// implementation is the real one; tests use the recording double in
// runner/testing/.

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

class NativeServices {
 public:
  virtual ~NativeServices() = default;

  // The front-most normal window that is not one of Quorvane's own, as its
  // window number; none when there is none.
  virtual std::optional<qint64> frontWindowNumber() = 0;
  // The name of the application owning that window; none when there is none.
  virtual std::optional<QString> frontAppName() = 0;

  // Whether the program may synthesize input; the request variant may ask
  // the user where the desktop has a permission model.
  virtual bool hasAccessibilityPermission() = 0;
  virtual bool requestAccessibilityPermission() = 0;
  virtual void openAccessibilityPrefs() = 0;

  virtual bool isCaptureAllowed() = 0;
  virtual bool requestCaptureAccess() = 0;
  virtual void openCapturePrefs() = 0;

  // Wakes a sleeping screen; true only when it was asleep and was woken.
  virtual bool wakeScreen() = 0;

  // Puts the image file at `path` on the clipboard; false, with the
  // clipboard untouched, when no image can be read from it.
  virtual bool copyImage(const QString& path) = 0;

  // Types the paste shortcut into the front application; true when all its
  // key events were posted.
  virtual QCoro::Task<bool> simulatePaste() = 0;

  virtual bool launchAtLoginIsEnabled() = 0;
  virtual void setLaunchAtLogin(bool enable) = 0;
};

}  // namespace quorvane
