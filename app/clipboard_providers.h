#pragma once

// The providers of the history notifier and of the clipboard's capture and
// paste road. Reading clipboardServiceProvider starts the capture: from then
// on every clipboard change goes to the history.

#include "app/providers.h"

namespace quorvane {

class ClipboardService;
class ClipboardStateNotifier;
class HistoryNotifier;

// The history in memory over the persistence service.
extern const Provider<HistoryNotifier> historyNotifierProvider;
// The clipboard watcher, capture, write-back and paste flows, with the
// native channel of the window step (no source application and no paste
// without it).
extern const Provider<ClipboardService> clipboardServiceProvider;
// The clipboard state notifier, owned by the clipboard service.
extern const Provider<ClipboardStateNotifier> clipboardStateProvider;

}  // namespace quorvane
