/*
 * Builds the tray icon and its menu together and takes them down together. show() starts with
 * destroy(), so a repeated call replaces the old icon and a missing host leaves none. A null icon_
 * means that nothing is shown.
 */
#include "platform/system_tray.h"

#include <QMenu>
#include <QSystemTrayIcon>

#include <stdexcept>

namespace quorvane {

SystemTray::SystemTray(QObject* parent) : QObject(parent) {}

SystemTray::~SystemTray() { destroy(); }

bool SystemTray::hostAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void SystemTray::show(const QIcon& icon, const QString& toolTip, const QList<TrayMenuItem>& items) {
  destroy();
  if (!hostAvailable()) {
    throw std::runtime_error(
        "no tray host: the desktop runs neither a StatusNotifierWatcher nor an XEmbed system tray");
  }
  menu_ = std::make_unique<QMenu>();
  for (const TrayMenuItem& item : items) {
    QAction* action = menu_->addAction(item.label);
    // Copied for the lambda, since item refers to the caller's list, which may be gone by the time
    // of a click.
    const QString key = item.key;
    connect(action, &QAction::triggered, this, [this, key] { emit menuItemChosen(key); });
  }
  items_ = items;
  icon_ = new QSystemTrayIcon(icon, this);
  icon_->setToolTip(toolTip);
  icon_->setContextMenu(menu_.get());
  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    // The context menu opens by itself on a right click.
    if (reason == QSystemTrayIcon::Trigger) emit clicked();
  });
  icon_->show();
}

void SystemTray::destroy() {
  // The icon goes before the menu: setContextMenu() takes no ownership, so the icon would
  // otherwise point to a deleted menu.
  if (icon_) {
    icon_->hide();
    delete icon_;
    icon_ = nullptr;
  }
  menu_.reset();
  items_.clear();
}

QString SystemTray::toolTip() const { return icon_ ? icon_->toolTip() : QString(); }

}  // namespace quorvane
