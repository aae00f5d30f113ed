#pragma once

// The notifiers a history page runs over: settings in a preferences file of
// their own, an in-memory history and clipboard, and a manual clock. For the
// screens' tests, benchmark and screenshots.

#include "clipboard/clipboard_state_notifier.h"
#include "history/filter_state.h"
#include "history/filtered_history.h"
#include "history/history_notifier.h"
#include "platform/preferences_store.h"
#include "platform/testing/manual_clock.h"
#include "screens/history/history_page.h"
#include "screens/testing/memory_services.h"
#include "settings/settings_notifier.h"

#include <memory>

namespace quorvane::testing {

struct HistoryPageNotifiers {
  // Opens "preferences.json" in `folder` and builds the notifiers over
  // `entries` (newest first); `addToHistory` hands the clipboard state its
  // history ids. Fails with the store's error when the preferences do not
  // open.
  Result<void> open(const QString& folder, QList<ClipboardEntry> entries,
                    ClipboardStateNotifier::AddToHistory addToHistory) {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(folder + "/preferences.json");
    if (!opened) return opened.error();
    preferences = std::move(*opened);
    settings = std::make_unique<SettingsNotifier>(*preferences, QStringLiteral("en"));
    store.stored = std::move(entries);
    history = std::make_unique<HistoryNotifier>(store);
    filtered = std::make_unique<FilteredHistoryNotifier>(*history, filter);
    clipboardState = std::make_unique<ClipboardStateNotifier>(clipboard, ClipboardStateNotifier::FrontAppName(),
                                                              std::move(addToHistory));
    return {};
  }

  // The page's services over these notifiers; the rest stays for the caller.
  HistoryPage::Services services() {
    HistoryPage::Services s;
    s.history = history.get();
    s.filter = &filter;
    s.filtered = filtered.get();
    s.settings = settings.get();
    s.clipboardState = clipboardState.get();
    s.clock = &clock;
    return s;
  }

  std::unique_ptr<PreferencesStore> preferences;
  std::unique_ptr<SettingsNotifier> settings;
  MemoryHistoryStore store;
  std::unique_ptr<HistoryNotifier> history;
  FilterNotifier filter;
  std::unique_ptr<FilteredHistoryNotifier> filtered;
  MemoryClipboard clipboard;
  std::unique_ptr<ClipboardStateNotifier> clipboardState;
  ManualClock clock;
};

}  // namespace quorvane::testing
