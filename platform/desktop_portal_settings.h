#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quorvane {

// The desktop's appearance settings as the freedesktop desktop portal
// (org.freedesktop.portal.Settings, namespace "org.freedesktop.appearance")
// publishes them. Every read gives none when no portal answers within
// `timeoutMs`, the portal does not know the key, or the value is unset or
// malformed; nothing here fails otherwise.

// "accent-color": an opaque colour, none when unset (components outside 0..1).
QCoro::Task<std::optional<QColor>> readPortalAccentColor(QDBusConnection bus, int timeoutMs = 1000);

enum class PortalColorScheme { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

// "color-scheme".
QCoro::Task<std::optional<PortalColorScheme>> readPortalColorScheme(QDBusConnection bus, int timeoutMs = 1000);

// Reports the portal's "color-scheme" changes as the desktop announces them
// (the SettingChanged signal); malformed announcements are dropped.
class PortalColorSchemeWatcher : public QObject {
  Q_OBJECT
 public:
  explicit PortalColorSchemeWatcher(QDBusConnection bus, QObject* parent = nullptr);
  ~PortalColorSchemeWatcher() override;

 signals:
  void colorSchemeChanged(quorvane::PortalColorScheme scheme);

 private slots:
  void onSettingChanged(const QDBusMessage& message);

 private:
  QDBusConnection bus_;
};

}  // namespace quorvane
