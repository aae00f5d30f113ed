#pragma once

// The history screen as the program's home: its filter state, made once for
// the run, and the page built over the running application's services.

#include "app/providers.h"

#include <qnamespace.h>
#include <QtGlobal>

class QWidget;

namespace quorvane {

class AppRoot;
class FilterNotifier;
class FilteredHistoryNotifier;

// The filter of the history screen, and the history seen through it.
extern const Provider<FilterNotifier> filterProvider;
extern const Provider<FilteredHistoryNotifier> filteredHistoryProvider;

// The start-up step that builds the home screen inside the root.
QWidget* makeHistoryScreen(AppRoot& root);

}  // namespace quorvane
