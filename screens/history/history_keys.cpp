/*
 * Decides in order: Escape and Backspace come first, so they work from the search field too. Other
 * keys open the search only when that field lacks the focus, nothing is being composed and no
 * Ctrl, Alt or Meta is held. Shift is let through, since capitals need it.
 */
#include "screens/history/history_keys.h"

namespace quorvane {

bool isPrintableKeyText(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    // Surrogate halves are parts of one printable character beyond the BMP.
    if (c.isSurrogate()) continue;
    // isPrint() is false for surrogates, hence the skip above; one character failing here rejects
    // the whole text.
    if (!c.isPrint() || c.category() == QChar::Other_Format) return false;
  }
  return true;
}

HistoryKeyAction historyKeyAction(const QKeyEvent& event, const HistoryKeyState& state) {
  const bool down = event.type() == QEvent::KeyPress;
  switch (event.key()) {
    case Qt::Key_Escape:
      if (!down || event.isAutoRepeat()) return HistoryKeyAction::Consume;
      return state.filterPanelOpen ? HistoryKeyAction::CloseFilters : HistoryKeyAction::HideWindow;
    case Qt::Key_Backspace:
      // Key-down and key-repeat both arrive as presses.
      if (down && state.filterPanelOpen && state.liveSearchText.isEmpty()) return HistoryKeyAction::CloseFilters;
      return HistoryKeyAction::None;
    default: break;
  }
  if (!down || event.isAutoRepeat() || state.searchFieldFocused || state.composing) return HistoryKeyAction::None;
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return HistoryKeyAction::None;
  if (!isPrintableKeyText(event.text())) return HistoryKeyAction::None;
  return HistoryKeyAction::OpenSearch;
}

}  // namespace quorvane
