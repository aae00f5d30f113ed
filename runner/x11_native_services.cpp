/*
 * Serves the application's desktop requests over one X connection, which the keyboard shares.
 * Front-window queries build a new candidate list on each call and leave out this process's own
 * windows. Pasting is a coroutine that uses this object after it suspends, so the object must stay
 * alive until the task ends.
 */
#include "runner/x11_native_services.h"

#include "platform/x11_timestamp.h"
#include "runner/terminal_windows.h"
#include "runner/x11_front_window.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <unistd.h>

namespace quorvane {

// keyboard_ keeps a reference to display_ and queries it while being built, so display_ must stay
// declared before it.
X11NativeServices::X11NativeServices(AutostartEntry autostart)
    : keyboard_(display_), autostart_(std::move(autostart)) {}

std::optional<qint64> X11NativeServices::frontWindowNumber() {
  return quorvane::frontWindowNumber(frontWindowCandidates(display_, ::getpid()));
}

std::optional<QString> X11NativeServices::frontAppName() {
  return quorvane::frontAppName(frontWindowCandidates(display_, ::getpid()));
}

bool X11NativeServices::hasAccessibilityPermission() { return keyboard_.hasXTest(); }
bool X11NativeServices::requestAccessibilityPermission() { return keyboard_.hasXTest(); }
bool X11NativeServices::isCaptureAllowed() { return keyboard_.hasXTest(); }
bool X11NativeServices::requestCaptureAccess() { return keyboard_.hasXTest(); }

bool X11NativeServices::wakeScreen() {
  if (!display_.isOpen()) return false;
  Display* d = display_.get();
  bool asleep = false;

  int eventBase = 0, errorBase = 0;
  const bool hasScreenSaver = XScreenSaverQueryExtension(d, &eventBase, &errorBase);
  if (hasScreenSaver) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (info && XScreenSaverQueryInfo(d, display_.root(), info)) asleep = info->state == ScreenSaverOn;
    if (info) XFree(info);
  }
  const bool hasDpms = DPMSQueryExtension(d, &eventBase, &errorBase) && DPMSCapable(d);
  if (hasDpms) {
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    if (DPMSInfo(d, &level, &enabled) && enabled && level != DPMSModeOn) asleep = true;
  }
  // False also means there was nothing to wake; true needs a sleeping screen and no X error.
  if (!asleep) return false;

  X11ErrorTrap trap(d);
  XForceScreenSaver(d, ScreenSaverReset);
  if (hasDpms) DPMSForceLevel(d, DPMSModeOn);
  // failed() waits for the server, so the wake requests have been processed on return.
  return !trap.failed();
}

bool X11NativeServices::copyImage(const QString& path) {
  QImageReader reader(path);
  const QImage image = reader.read();
  // Decoding comes first, so an unreadable file leaves the clipboard untouched.
  if (image.isNull()) return false;
  refreshX11Timestamp();
  QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
  return true;
}

QCoro::Task<bool> X11NativeServices::simulatePaste() {
  // A second paste while the first still waits for keys would interleave
  // its events with the first one's.
  if (pasting_ || !display_.isOpen()) co_return false;
  pasting_ = true;
  // The terminal check is handed over as a function, so the focused window is looked up when
  // synthesizePaste calls it, not here.
  QCoro::Task<bool> pasting =
      synthesizePaste(keyboard_, {}, [this] { return isTerminalWindow(focusedWindowClassNames(display_)); });
  const bool posted = co_await pasting;
  pasting_ = false;
  co_return posted;
}

bool X11NativeServices::launchAtLoginIsEnabled() { return autostart_.isEnabled(); }

void X11NativeServices::setLaunchAtLogin(bool enable) { autostart_.setEnabled(enable); }

}  // namespace quorvane
