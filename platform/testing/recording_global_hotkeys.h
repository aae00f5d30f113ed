#pragma once

// A hot-key facility for tests: records what was asked of it, holds the
// handlers so that a test can press a chord, and refuses what it is told to.

#include "platform/global_hotkeys.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace quorvane::testing {

class RecordingGlobalHotkeys : public GlobalHotkeys {
 public:
  // "register meta+shift+0x70006", "unregister ...", "unregister all".
  QStringList calls;
  QList<HotkeyChord> refuseRegister;
  QList<HotkeyChord> refuseUnregister;
  bool refuseUnregisterAll = false;

  std::optional<QString> registerHotkey(const HotkeyChord& chord, std::function<void()> handler) override {
    calls.append(QStringLiteral("register ") + describeChord(chord));
    if (refuseRegister.contains(chord)) return QStringLiteral("refused");
    for (auto& held : held_) {
      if (held.first == chord) {
        held.second = std::move(handler);
        return std::nullopt;
      }
    }
    held_.append({chord, std::move(handler)});
    return std::nullopt;
  }
  std::optional<QString> unregisterHotkey(const HotkeyChord& chord) override {
    calls.append(QStringLiteral("unregister ") + describeChord(chord));
    drop(chord);
    if (refuseUnregister.contains(chord)) return QStringLiteral("refused");
    return std::nullopt;
  }
  std::optional<QString> unregisterAll() override {
    calls.append(QStringLiteral("unregister all"));
    held_.clear();
    if (refuseUnregisterAll) return QStringLiteral("refused");
    return std::nullopt;
  }

  bool holds(const HotkeyChord& chord) const {
    for (const auto& held : held_) {
      if (held.first == chord) return true;
    }
    return false;
  }
  int heldCount() const { return static_cast<int>(held_.size()); }
  // Runs the chord's handler as a press would; false when none is attached.
  bool press(const HotkeyChord& chord) {
    for (const auto& held : held_) {
      if (held.first == chord && held.second) {
        held.second();
        return true;
      }
    }
    return false;
  }

 private:
  void drop(const HotkeyChord& chord) {
    for (qsizetype i = 0; i < held_.size(); ++i) {
      if (held_[i].first == chord) {
        held_.removeAt(i);
        return;
      }
    }
  }
  QList<std::pair<HotkeyChord, std::function<void()>>> held_;
};

}  // namespace quorvane::testing
