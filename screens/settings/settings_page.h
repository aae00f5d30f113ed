#pragma once

// The settings screen: every setting in six titled sections and the
// version at the end. Each control shows the settings notifier's state and
// sends its change through the settings controls at once; there is no save
// button. The page rebuilds its texts when the language changes.

#include "platform/clock.h"
#include "screens/dialogs/hotkey_recording.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;

namespace quorvane {

class KeyCapsView;
class SegmentedToggle;
class SettingRow;
class SettingsControls;
class SettingsNotifier;
class SettingsPageFrame;
class SettingsSection;
struct SettingsState;

// What the settings and about screens need from the program.
struct SettingsPageServices {
  SettingsNotifier* settings = nullptr;
  SettingsControls* controls = nullptr;
  // The system accent colour (none when unknown) and the app's version
  // (none while it cannot be told).
  std::optional<QColor> accentColor;
  std::optional<QString> version;
  // The colour dialog's frames; the event loop's clock when null.
  Clock* clock = nullptr;
  // The route stack: push a page above this one, and go back.
  std::function<void(QWidget* page)> push;
  std::function<void()> back;
  // The clear-history flow (its dialog, then the clearing), run for the
  // page's clear row.
  std::function<void(QWidget* context)> clearHistory;
};

class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(SettingsPageServices services, QWidget* parent = nullptr);
  ~SettingsPage() override;

  // The rows by name, for tests and for the screenshots: "language",
  // "theme", "primaryColor", "position", "animateSlide", "showOnMouseToEdge",
  // "showNotifications", "notificationSound", "keepPlainTextOnly",
  // "ignoreImages", "ignoreFiles", "maxHistoryItems", "clear", "showMain",
  // "pastePrevious", "pasteSequentially", "encryptHistory", "autostart",
  // "sendFeedback", "homepage", "about".
  SettingRow* row(const QString& name) const { return rows_.value(name); }
  QStringList rowNames() const { return rowOrder_; }
  QList<SettingsSection*> sections() const { return sections_; }
  SegmentedToggle* themeSelector() const { return themeSegments_; }
  SegmentedToggle* sideSelector() const { return sideSegments_; }
  QLabel* encryptionNote() const { return encryptionNote_; }
  QLabel* versionFooter() const { return version_; }
  SettingsPageFrame* frame() const { return frame_; }

  // The about row's action: the logo for this pixel ratio is loaded first,
  // then, while the page is still shown, the about page is pushed.
  void openAbout();

 private:
  void build();
  void apply(const SettingsState& state);
  void addRow(SettingsSection* section, const QString& name, SettingRow* row);
  void send(QCoro::Task<void> request);
  void recordHotkey(HotkeyAction action, const QString& title);

  SettingsPageServices services_;
  SettingsPageFrame* frame_ = nullptr;
  QWidget* body_ = nullptr;
  QHash<QString, SettingRow*> rows_;
  QStringList rowOrder_;
  QList<SettingsSection*> sections_;
  SegmentedToggle* themeSegments_ = nullptr;
  SegmentedToggle* sideSegments_ = nullptr;
  QHash<HotkeyAction, KeyCapsView*> keyCaps_;
  QLabel* encryptionNote_ = nullptr;
  QLabel* version_ = nullptr;
};

}  // namespace quorvane
