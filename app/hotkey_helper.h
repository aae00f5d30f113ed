#pragma once

// The three system-wide hot keys of the settings: show or hide the panel,
// paste the previous entry, paste entries one after another. Registration
// and its failures are logged on "HotkeyHelper"; a failed registration
// leaves that action without a hot key and the others as they are.

#include "platform/global_hotkeys.h"
#include "settings/hotkey.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace quorvane {

HotkeyChord chordForHotkey(const HotKey& hotKey);
QString describeHotkey(const HotKey& hotKey);

class HotkeyHelper {
 public:
  struct Actions {
    std::function<void()> toggleWindow;
    std::function<void()> pastePrevious;
    std::function<void()> pasteSequentially;
  };

  // `hotkeys` must outlive the helper.
  HotkeyHelper(GlobalHotkeys& hotkeys, Actions actions);

  // Parses the three stored texts (a text that cannot be read gives the
  // fallback hot key) and brings the registrations in line with them:
  // show-main always; paste previous only when it differs from show-main;
  // paste sequentially only when it differs from both of those that are
  // registered. The first call of a run lets every hot key of the program
  // go before it registers anything.
  QCoro::Task<void> registerGlobalHotkeys(QString showMainJson, QString pastePreviousJson, QString pasteSequentialJson);

  // Moves one action's registration from `current` to `next`: a current key
  // that differs from the next (or a next of none) is let go and `store`
  // gets none; a next key that differs from the current one is registered
  // with `handler`, and `store` gets it only when that succeeded. Equal keys
  // stay registered as they are.
  QCoro::Task<void> swapRegistration(std::optional<HotKey> current, std::function<void()> handler,
                                     std::optional<HotKey> next, std::function<void(std::optional<HotKey>)> store);

  // Lets every hot key of the program go (quitting); none is held after.
  void releaseAll();

  // The hot keys held now.
  const std::optional<HotKey>& showMain() const { return showMain_; }
  const std::optional<HotKey>& pastePrevious() const { return pastePrevious_; }
  const std::optional<HotKey>& pasteSequential() const { return pasteSequential_; }

 private:
  GlobalHotkeys& hotkeys_;
  Actions actions_;
  bool cleanedUp_ = false;
  std::optional<HotKey> showMain_;
  std::optional<HotKey> pastePrevious_;
  std::optional<HotKey> pasteSequential_;
};

}  // namespace quorvane
