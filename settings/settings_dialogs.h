#pragma once

// The dialogs and notices the setters need from the screens. The settings
// screen implements this over its panel overlays; until then, and in tests,
// a stand-in answers. Every dialog is awaited: dismissing counts as no.

#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class SettingsDialogs {
 public:
  virtual ~SettingsDialogs() = default;

  // Whether the settings screen is still shown: notices and prompts only
  // appear then.
  virtual bool screenShown() const = 0;
  // The confirmation before the history encryption is turned on (`enable`)
  // or off, which clears the history; true only when confirmed.
  virtual QCoro::Task<bool> confirmEncryptionChange(bool enable) = 0;
  // The notifications-permission prompt; true when the user chose to open
  // the system's notification settings.
  virtual QCoro::Task<bool> promptNotificationsPermission() = 0;
  // A transient notice with a message for the user.
  virtual void showNotice(const QString& message) = 0;
};

}  // namespace quorvane
