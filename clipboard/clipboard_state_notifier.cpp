#include "clipboard/clipboard_state_notifier.h"

#include "clipboard/clipboard_snapshot.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <iterator>
#include <vector>

namespace quorvane {

// One action's place in the queue: the next action waits until this one has
// finished. Waiters are resumed on a later turn of the event loop, so a long
// queue never nests.
struct ClipboardStateNotifier::Turn {
  bool done = false;
  std::vector<std::coroutine_handle<>> waiters;

  void finish() {
    done = true;
    for (std::coroutine_handle<> h : waiters)
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    waiters.clear();
  }
};

namespace {

// Awaited as a named object: the compiler this project builds with destroys
// non-trivial temporaries of a co_await expression twice.
struct TurnAwaiter {
  ClipboardStateNotifier::Turn* turn;
  bool await_ready() const noexcept { return !turn || turn->done; }
  void await_suspend(std::coroutine_handle<> h) { turn->waiters.push_back(h); }
  void await_resume() const noexcept {}
};

Logger& log() { return Logger::get(QStringLiteral("ClipboardInfo")); }

}  // namespace

ClipboardStateNotifier::ClipboardStateNotifier(SystemClipboard& clipboard, FrontAppName frontAppName,
                                               AddToHistory addToHistory, QObject* parent)
    : QObject(parent),
      clipboard_(clipboard),
      frontAppName_(std::move(frontAppName)),
      addToHistory_(std::move(addToHistory)) {}

ClipboardStateNotifier::~ClipboardStateNotifier() = default;

QCoro::Task<void> ClipboardStateNotifier::dispatch(ClipboardChangedAction action) {
  std::shared_ptr<Turn> previous = lastTurn_;
  auto mine = std::make_shared<Turn>();
  lastTurn_ = mine;
  TurnAwaiter waitForPrevious{previous.get()};
  co_await waitForPrevious;
  QCoro::Task<> reducing = reduce(std::move(action));
  co_await reducing;
  mine->finish();
}

QCoro::Task<void> ClipboardStateNotifier::whenIdle() {
  const std::shared_ptr<Turn> last = lastTurn_;
  TurnAwaiter waitForLast{last.get()};
  co_await waitForLast;
}

void ClipboardStateNotifier::onClipboardChanged() { dispatch(ClipboardChangedAction{}); }

QCoro::Task<void> ClipboardStateNotifier::reduce(ClipboardChangedAction action) {
  std::optional<ClipboardState> read = readClipboardSnapshot(clipboard_);
  for (std::chrono::milliseconds delay : kRetryDelays) {
    if (read) break;
    ClockSleep pause(*clock_, static_cast<int>(delay.count()));
    co_await pause;
    read = readClipboardSnapshot(clipboard_);
  }
  if (!read) {
    // Nothing could be read: the content is unknown, not gone. Keeping the
    // last good state keeps its history id for paste previous and a
    // re-read of the same content from being added again.
    log().warning(QStringLiteral("Failed to read clipboard after %1 tries; keeping the last state")
                      .arg(std::size(kRetryDelays) + 1));
    co_return;
  }
  ClipboardState next = std::move(*read);

  if (!action.force && next.hasSameContent(state_)) co_return;

  // The default level shows kinds and sizes only: clipboard text is often a
  // password. The content itself is for the verbose level.
  log().info(QStringLiteral("Clipboard state: ") + next.toLogSummary());
  if (log().isLoggable(LogLevel::Fine)) log().fine(QStringLiteral("Clipboard state: ") + next.toString());

  if (!next.isEmpty()) {
    std::optional<QString> sourceApp = action.sourceApp;
    if (!sourceApp && frontAppName_) {
      QCoro::Task<std::optional<QString>> asking = frontAppName_();
      sourceApp = co_await asking;
    }
    if (addToHistory_) {
      QCoro::Task<std::optional<qint64>> adding = addToHistory_(next, sourceApp);
      const std::optional<qint64> id = co_await adding;
      if (id) next = next.withHistoryId(id);
    }
  }
  state_ = std::move(next);
  emit stateChanged(state_);
}

void ClipboardStateNotifier::forgetHistoryId() {
  if (!state_.historyId()) return;
  state_ = state_.withHistoryId(std::nullopt);
  emit stateChanged(state_);
}

}  // namespace quorvane
