#pragma once

// The dialogs of the settings screen. Each is an overlay inside the window
// holding `context` and hands its value to the code awaiting it; a dismissal
// (Escape, a click beside it, the window hiding) hands back none.

#include "i18n/app_locale.h"
#include "platform/clock.h"
#include "screens/dialogs/hotkey_recording.h"
#include "settings/hotkey.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace quorvane {

class DialogFrame;
class SettingsControls;
class SettingsNotifier;
class SaveFileDialog;

// A text field of digits with `value` in it, focused; Enter acts as OK. OK
// hands back the text as it stands, Cancel none.
DialogFrame* makeHistoryLimitDialog(const QString& title, const QString& value, const QString& hint);
QCoro::Task<std::optional<QString>> askHistoryLimit(QWidget* context, QString title, QString value, QString hint);

// The language list: System, then the 22 languages by their own names, the
// stored one selected. Choosing one stores it (and the interface follows)
// and closes the dialog; the title's button exports the selected
// language's translation source.
DialogFrame* makeLanguageDialog(SettingsControls& controls, std::optional<AppLocale> stored,
                                std::shared_ptr<SaveFileDialog> saveDialog = {});
QCoro::Task<void> showLanguageDialog(QWidget* context, SettingsControls& controls, std::optional<AppLocale> stored,
                                     std::shared_ptr<SaveFileDialog> saveDialog = {});

// The recorder: while it is open the panel holds the keyboard, so the
// global hot keys stay quiet and every combination reaches it. `current`
// holds the three actions' hot keys (for the collision warning).
DialogFrame* makeHotkeyRecorderDialog(const QString& title, HotkeyAction action, const std::array<HotKey, 3>& current);
QCoro::Task<std::optional<HotKey>> askHotkey(QWidget* context, QString title, HotkeyAction action,
                                             std::array<HotKey, 3> current);

// The primary colour: a wheel whose every change is stored at once (at most
// once a frame), and the choice of the dynamic colour. OK keeps the setting
// as it is; any other way of closing it stores again the colour stored when
// it opened. True for OK.
DialogFrame* makePrimaryColorDialog(SettingsControls& controls, SettingsNotifier& settings,
                                    std::optional<QColor> accentColor, Clock& clock);
QCoro::Task<bool> showPrimaryColorDialog(QWidget* context, SettingsControls& controls, SettingsNotifier& settings,
                                         std::optional<QColor> accentColor, Clock& clock);

}  // namespace quorvane
