#include "runner/testing/recording_native_services.h"

namespace quorvane {

QList<PasteKeyEvent> FakeKeyboard::posted() const {
  QList<PasteKeyEvent> all;
  for (const auto& batch : batches) all << batch;
  return all;
}

std::optional<qint64> RecordingNativeServices::frontWindowNumber() {
  calls << "frontWindowNumber";
  return frontWindow;
}

std::optional<QString> RecordingNativeServices::frontAppName() {
  calls << "frontAppName";
  return frontApp;
}

bool RecordingNativeServices::hasAccessibilityPermission() {
  calls << "hasAccessibilityPermission";
  return accessibility;
}

bool RecordingNativeServices::requestAccessibilityPermission() {
  calls << "requestAccessibilityPermission";
  return accessibility;
}

void RecordingNativeServices::openAccessibilityPrefs() { calls << "openAccessibilityPrefs"; }

bool RecordingNativeServices::isCaptureAllowed() {
  calls << "isCaptureAllowed";
  return capture;
}

bool RecordingNativeServices::requestCaptureAccess() {
  calls << "requestCaptureAccess";
  return capture;
}

void RecordingNativeServices::openCapturePrefs() { calls << "openCapturePrefs"; }

bool RecordingNativeServices::wakeScreen() {
  calls << "wakeScreen";
  const bool wasAsleep = asleep;
  asleep = false;
  return wasAsleep;
}

bool RecordingNativeServices::copyImage(const QString& path) {
  calls << "copyImage(" + path + ")";
  return images.contains(path);
}

QCoro::Task<bool> RecordingNativeServices::simulatePaste() {
  calls << "simulatePaste";
  QCoro::Task<bool> pasting = synthesizePaste(keyboard, pasteWait);
  co_return co_await pasting;
}

bool RecordingNativeServices::launchAtLoginIsEnabled() {
  calls << "launchAtLoginIsEnabled";
  return launchAtLogin;
}

void RecordingNativeServices::setLaunchAtLogin(bool enable) {
  calls << QStringLiteral("setLaunchAtLogin(%1)").arg(enable ? "true" : "false");
  launchAtLogin = enable;
}

}  // namespace quorvane
