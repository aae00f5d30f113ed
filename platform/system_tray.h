#pragma once

// The tray icon and its menu. On Linux the toolkit's tray icon speaks
// StatusNotifierItem over D-Bus where a StatusNotifierWatcher runs, and the
// XEmbed system tray protocol otherwise; a desktop with neither has no tray.

#include <QIcon>
#include <QList>
#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quorvane {

struct TrayMenuItem {
  QString key;
  QString label;
};

class SystemTray : public QObject {
  Q_OBJECT
 public:
  explicit SystemTray(QObject* parent = nullptr);
  ~SystemTray() override;

  // Whether the desktop has anything that shows tray icons.
  static bool hostAvailable();

  // Shows the icon with its tool tip and menu. Throws std::runtime_error
  // when the desktop has no tray host (nothing is shown then).
  void show(const QIcon& icon, const QString& toolTip, const QList<TrayMenuItem>& items);
  // Removes the icon and its menu; nothing when none is shown.
  void destroy();
  bool shown() const { return icon_ != nullptr; }
  QList<TrayMenuItem> items() const { return items_; }
  QString toolTip() const;

 signals:
  // A left click (or the host's activation) on the icon.
  void clicked();
  void menuItemChosen(const QString& key);

 private:
  QSystemTrayIcon* icon_ = nullptr;
  std::unique_ptr<QMenu> menu_;
  QList<TrayMenuItem> items_;
};

}  // namespace quorvane
