#pragma once

// The settings screen (scrolled through in parts), every dialog over it,
// the about screen and the licences page, rendered into PNG files named
// "<screen>-<suffix>.png" for scripts/screenshots.

#include <QSize>
#include <QString>
#include <QStringList>

namespace quorvane {

// The settings page is shown in this many parts from its top to its end.
inline constexpr int kSettingsScrollParts = 5;

// The screens' names, in the order they are written.
QStringList settingsScreenNames();

// Renders every screen in the current language and theme; the paths written
// are appended to `written`. False when a file could not be written.
bool renderSettingsScreens(const QString& out, const QString& suffix, QSize panelSize, QStringList* written);

}  // namespace quorvane
