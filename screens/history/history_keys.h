#pragma once

// What a key pressed on the history screen does, decided from the event and
// the screen's state alone, so the rules are one table.

#include <QKeyEvent>
#include <QString>

namespace quorvane {

enum class HistoryKeyAction {
  None,     // not handled: the event goes on to its widget
  Consume,  // handled, nothing to do (an Escape release or repeat)
  CloseFilters,
  HideWindow,
  OpenSearch,  // open the filters with the live search text + the typed text
};

struct HistoryKeyState {
  bool filterPanelOpen = false;
  // The search field's text as it is now, not the debounced filter string.
  QString liveSearchText;
  bool searchFieldFocused = false;
  // An input method is composing text: its keys are its own.
  bool composing = false;
};

HistoryKeyAction historyKeyAction(const QKeyEvent& event, const HistoryKeyState& state);

// Text a key event types, when it is printable: one or more characters,
// none of them a control or format character (any script, not only ASCII).
bool isPrintableKeyText(const QString& text);

}  // namespace quorvane
