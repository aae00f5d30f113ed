#pragma once

// What the settings screen shows and sends, as plain functions of the
// settings, so the rules hold whatever the widgets look like.

#include "settings/settings_state.h"

#include <QColor>
#include <QList>
#include <QString>
#include <array>

#include <optional>

namespace quorvane {

inline constexpr quint32 kDefaultPrimaryColor = 0xFF607D8B;

// The hot keys of the three actions as the settings hold them, each read
// with its own default, in HotkeyAction order.
std::array<HotKey, 3> storedHotkeys(const SettingsState& state);

// The history depth the limit dialog's text asks for: a text of digits
// (surrounding blanks allowed) clamped to 10..10000, a number too long to
// hold included; none for an empty or non-numeric text, which changes
// nothing.
std::optional<qint64> historyDepthFromText(const QString& text);

// What the primary-colour row says: no colour stored, the default colour
// stored, any other colour stored.
enum class ColorChoice { Dynamic, Default, Custom };
ColorChoice colorChoiceOf(std::optional<quint32> primaryColor);

// The swatch of the primary-colour row and the colour the wheel starts at:
// the stored colour, else the system accent colour, else the default.
QColor effectivePrimaryColor(std::optional<quint32> primaryColor, std::optional<QColor> accentColor);

// The theme modes in the order the selector shows them, and the mode a tap on
// the row beside the segments moves to (light → system → dark → light).
const QList<ThemeMode>& themeModeOrder();
ThemeMode nextThemeMode(ThemeMode mode);

}  // namespace quorvane
