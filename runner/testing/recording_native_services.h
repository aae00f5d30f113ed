#pragma once

// Test doubles of the runner's native services: they answer what the test
// sets and record every call. The paste goes through the same event
// synthesis as on X11, typed on a keyboard whose state the test sets.

#include "runner/native_services.h"
#include "runner/paste_synthesis.h"

#include <QSet>
#include <QStringList>

#include <functional>

namespace quorvane {

// A keyboard whose keys the test holds and releases; it records what a paste
// posts, each post() call as one batch.
class FakeKeyboard : public PasteKeyboard {
 public:
  bool controlDown = false;
  bool vDown = false;
  bool otherDown = false;
  KeyFlags flags = 0;
  // Events that cannot be made (a missing key code).
  std::function<bool(const PasteKeyEvent&)> unmakeable = [](const PasteKeyEvent&) { return false; };

  QList<QList<PasteKeyEvent>> batches;
  QList<PasteKeyEvent> posted() const;

  bool isDown(PasteKey key) override { return key == PasteKey::V ? vDown : key == PasteKey::Control && controlDown; }
  KeyFlags currentFlags() override { return flags; }
  bool otherKeysDown() override { return otherDown; }
  bool canMake(const PasteKeyEvent& event) override { return !unmakeable(event); }
  void post(const QList<PasteKeyEvent>& events) override { batches << events; }
};

class RecordingNativeServices : public NativeServices {
 public:
  // Answers.
  std::optional<qint64> frontWindow;
  std::optional<QString> frontApp;
  bool accessibility = true;
  bool capture = true;
  bool asleep = false;
  bool launchAtLogin = false;
  // Paths copyImage accepts.
  QSet<QString> images;
  FakeKeyboard keyboard;
  PasteKeyWait pasteWait{std::chrono::milliseconds(200), std::chrono::milliseconds(5)};

  // Every call, as "name" or "name(argument)", in order.
  QStringList calls;

  std::optional<qint64> frontWindowNumber() override;
  std::optional<QString> frontAppName() override;
  bool hasAccessibilityPermission() override;
  bool requestAccessibilityPermission() override;
  void openAccessibilityPrefs() override;
  bool isCaptureAllowed() override;
  bool requestCaptureAccess() override;
  void openCapturePrefs() override;
  bool wakeScreen() override;
  bool copyImage(const QString& path) override;
  QCoro::Task<bool> simulatePaste() override;
  bool launchAtLoginIsEnabled() override;
  void setLaunchAtLogin(bool enable) override;
};

}  // namespace quorvane
