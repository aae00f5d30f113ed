#pragma once

// Holds the last read of the clipboard and handles each clipboard change:
// read (again after 100, 200 and 400 ms while nothing can be read), drop a
// read that equals the current state, log it, tag it with the source
// application and hand it to the history. When no read succeeds at all the
// state stays as it was: a clipboard that could not be read is not an empty
// one.

#include "clipboard/clipboard_state.h"
#include "platform/clock.h"
#include "platform/system_clipboard.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

struct ClipboardChangedAction {
  // Hand the read to the history even when it equals the current state.
  bool force = false;
  // The application the content came from; none: ask the runner.
  std::optional<QString> sourceApp;
};

class ClipboardStateNotifier : public QObject {
  Q_OBJECT
 public:
  // The application in front (the runner's "getFrontAppName"); none when
  // unknown. Must not throw.
  using FrontAppName = std::function<QCoro::Task<std::optional<QString>>()>;
  // Adds a state to the history and gives its entry's id.
  using AddToHistory =
      std::function<QCoro::Task<std::optional<qint64>>(ClipboardState state, std::optional<QString> sourceApp)>;

  // `clipboard` must outlive the notifier. Without `addToHistory` (the
  // application is not up yet) states are taken but nothing is added.
  ClipboardStateNotifier(SystemClipboard& clipboard, FrontAppName frontAppName, AddToHistory addToHistory,
                         QObject* parent = nullptr);
  ~ClipboardStateNotifier() override;

  const ClipboardState& state() const { return state_; }

  void setAddToHistory(AddToHistory addToHistory) { addToHistory_ = std::move(addToHistory); }
  // The clock of the retries; the system clock unless a test sets one.
  // `clock` must outlive the notifier.
  void setClock(Clock& clock) { clock_ = &clock; }

  // Runs the action behind those dispatched before it; completes when it has
  // run.
  QCoro::Task<void> dispatch(ClipboardChangedAction action);

  // The history no longer holds the entry of the state's history id (it was
  // cleared or deleted): the id is dropped, since ids start again after the
  // history is emptied and a stale one would name another entry.
  void forgetHistoryId();

  // Completes once every action dispatched before the call has run.
  QCoro::Task<void> whenIdle();

  // The clipboard watcher's listener.
  void onClipboardChanged();

  static constexpr std::chrono::milliseconds kRetryDelays[] = {
      std::chrono::milliseconds(100), std::chrono::milliseconds(200), std::chrono::milliseconds(400)};

  struct Turn;

 signals:
  void stateChanged(const quorvane::ClipboardState& state);

 private:
  QCoro::Task<void> reduce(ClipboardChangedAction action);

  SystemClipboard& clipboard_;
  FrontAppName frontAppName_;
  AddToHistory addToHistory_;
  ClipboardState state_;
  Clock* clock_ = &systemClock();
  std::shared_ptr<Turn> lastTurn_;
};

}  // namespace quorvane
