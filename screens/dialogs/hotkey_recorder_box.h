#pragma once

// The box of the hot-key recorder: it holds the keyboard while it is shown,
// so the registered global hot keys do not fire and every combination
// reaches it, and lets go when it is hidden or destroyed, whatever closes it.

#include "screens/dialogs/hotkey_recording.h"

#include <QFrame>
#include <QPointer>

#include <array>
#include <optional>

class QLabel;
#include <QWindow>

namespace quorvane {

class KeyCapsView;

class HotkeyRecorderBox : public QFrame {
  Q_OBJECT
 public:
  HotkeyRecorderBox(HotkeyAction action, const std::array<HotKey, 3>& current, QWidget* parent = nullptr);
  ~HotkeyRecorderBox() override;

  // What the dialog would store: a combination that is accepted and used by
  // no other action.
  std::optional<HotKey> usableHotKey() const;
  // What the box shows (the last combination pressed, or the one given).
  const std::optional<HotKey>& shownHotKey() const { return shown_; }
  RecordRefusal refusal() const { return refusal_; }
  std::optional<HotkeyAction> collision() const { return collision_; }
  // The line under the caps that says why a combination cannot be used.
  QString problemText() const;
  bool holdsKeyboard() const { return grabbed_ != nullptr; }

  // One key press as the X server reports it (key code, state before it).
  void recordPress(int x11Keycode, unsigned x11State);

  QSize sizeHint() const override;

 signals:
  void changed();
  // A bare Escape: the user backs out.
  void cancelRequested();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(const HotKey& hotKey, RecordRefusal refusal);
  void grabKeyboard();
  void releaseKeyboard();

  HotkeyAction action_;
  std::array<HotKey, 3> current_;
  std::optional<HotKey> shown_;
  RecordRefusal refusal_ = RecordRefusal::None;
  std::optional<HotkeyAction> collision_;
  KeyCapsView* caps_;
  QPointer<QWindow> grabbed_;
};

}  // namespace quorvane
