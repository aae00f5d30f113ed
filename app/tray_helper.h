#pragma once

// The tray icon of the running program (logger "TrayHelper"): the icon, the
// two-item menu in the current language, the product name as its tool tip;
// a left click toggles the panel, "open" shows it and "close" quits.

#include <QString>

namespace quorvane {

class SystemTray;

enum class TrayEntry { open, close };

// "TrayEntry.open", "TrayEntry.close".
QString trayEntryToString(TrayEntry entry);
// The entry whose name is `key`; none for any other key.
std::optional<TrayEntry> trayEntryNamed(const QString& key);

inline constexpr const char* kTrayIconAsset = ":/assets/img/menubar-36.png";

// The program's one tray.
SystemTray& systemTray();

// Builds the tray from scratch in the current language. A failure (no tray
// host) is logged as "Failed to init tray" with the error and rethrown, so
// that start-up can log it too; the program goes on without a tray.
void initTray(SystemTray& tray);
// The same, for callers that only want it rebuilt: failures are logged only.
void rebuildTray();

}  // namespace quorvane
