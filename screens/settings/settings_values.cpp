#include "screens/settings/settings_values.h"

#include <algorithm>

namespace quorvane {
namespace {

constexpr qint64 kLeastDepth = 10;
constexpr qint64 kMostDepth = 10000;

}  // namespace

std::optional<qint64> historyDepthFromText(const QString& text) {
  const QString digits = text.trimmed();
  if (digits.isEmpty()) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    return std::nullopt;
  }
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  // Only digits, so a failed read is a number beyond 64 bits: as many as
  // the history can keep.
  if (!ok) return kMostDepth;
  return std::clamp(value, kLeastDepth, kMostDepth);
}

ColorChoice colorChoiceOf(std::optional<quint32> primaryColor) {
  if (!primaryColor) return ColorChoice::Dynamic;
  return *primaryColor == kDefaultPrimaryColor ? ColorChoice::Default : ColorChoice::Custom;
}

QColor effectivePrimaryColor(std::optional<quint32> primaryColor, std::optional<QColor> accentColor) {
  if (primaryColor) return QColor::fromRgba(*primaryColor);
  if (accentColor && accentColor->isValid()) return *accentColor;
  return QColor::fromRgba(kDefaultPrimaryColor);
}

const QList<ThemeMode>& themeModeOrder() {
  static const QList<ThemeMode> order{ThemeMode::Light, ThemeMode::System, ThemeMode::Dark};
  return order;
}

ThemeMode nextThemeMode(ThemeMode mode) {
  const QList<ThemeMode>& order = themeModeOrder();
  return order[(order.indexOf(mode) + 1) % order.size()];
}

std::array<HotKey, 3> storedHotkeys(const SettingsState& state) {
  return {parseHotkey(state.showHotkeyMain, defaultShowHotkeyMain()),
          parseHotkey(state.pastePreviousHotkey, defaultPastePreviousHotkey()),
          parseHotkey(state.pasteSequentialHotkey, defaultPasteSequentialHotkey())};
}

}  // namespace quorvane
