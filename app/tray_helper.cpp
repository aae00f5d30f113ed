#include "app/tray_helper.h"

#include "app/quit_app.h"
#include "app/window_presentation.h"
#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/logging.h"
#include "platform/system_tray.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <exception>
#include <optional>

namespace quorvane {
namespace {

Logger& log() { return Logger::get(QStringLiteral("TrayHelper")); }

// The tray icon is our own PNG, read as one: a reader left to guess the
// format loads every image plugin first, several milliseconds of start-up.
QIcon trayIcon() {
  QImageReader reader(QString::fromLatin1(kTrayIconAsset), "png");
  reader.setAutoDetectImageFormat(false);
  return QIcon(QPixmap::fromImage(reader.read()));
}

void onMenuItem(const QString& key) {
  const std::optional<TrayEntry> entry = trayEntryNamed(key);
  if (!entry) return;
  switch (*entry) {
    case TrayEntry::open: showMainWindow(); break;
    case TrayEntry::close: quitApp(); break;
  }
}

}  // namespace

QString trayEntryToString(TrayEntry entry) {
  return entry == TrayEntry::open ? QStringLiteral("TrayEntry.open") : QStringLiteral("TrayEntry.close");
}

std::optional<TrayEntry> trayEntryNamed(const QString& key) {
  if (key == QLatin1String("open")) return TrayEntry::open;
  if (key == QLatin1String("close")) return TrayEntry::close;
  return std::nullopt;
}

SystemTray& systemTray() {
  static SystemTray* tray = [] {
    auto* t = new SystemTray();  // lives as long as the process
    QObject::connect(t, &SystemTray::clicked, t, [] { toggleMainWindow(); });
    QObject::connect(t, &SystemTray::menuItemChosen, t, [](const QString& key) { onMenuItem(key); });
    return t;
  }();
  return *tray;
}

void initTray(SystemTray& tray) {
  try {
    tray.destroy();
    const QIcon icon = trayIcon();
    const std::shared_ptr<const AppTexts> texts = currentAppTexts();
    tray.show(icon, texts->appName(),
              {{QStringLiteral("open"), texts->tray().showApp()}, {QStringLiteral("close"), texts->tray().quit()}});
  } catch (const std::exception& e) {
    log().warning(QStringLiteral("Failed to init tray"), QString::fromUtf8(e.what()));
    throw;
  }
}

void rebuildTray() {
  try {
    initTray(systemTray());
  } catch (const std::exception&) {
    // Logged by initTray; the program goes on without a tray.
  }
}

}  // namespace quorvane
