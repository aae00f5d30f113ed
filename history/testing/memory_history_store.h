#pragma once

// The history store of the tests: the history in memory, every save kept,
// and writes that can be made to fail or to take a turn of the event loop.

#include "history/history_store.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <optional>
#include <utility>

namespace quorvane {

class MemoryHistoryStore : public HistoryStore {
 public:
  explicit MemoryHistoryStore(QString imagesFolder = {}) : folder(std::move(imagesFolder)) {}

  // What loadHistory() returns (saves leave it as it is, so that each new
  // notifier starts from it).
  QList<ClipboardEntry> stored;
  // Every save that succeeded, in order.
  QList<HistorySave> saves;
  // Every save then fails with `failure`, storing nothing.
  bool failWrites = false;
  QString failure = QStringLiteral("disk full");
  // A save waits for a timer before it ends.
  bool slow = false;
  // "save start" and "save end" for each save.
  QStringList log;
  QString folder;

  QList<ClipboardEntry> loadHistory() override { return stored; }
  QCoro::Task<Result<void>> saveHistory(HistorySave save) override {
    log.append(QStringLiteral("save start"));
    if (slow) {
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(1);
      co_await timer;
    }
    log.append(QStringLiteral("save end"));
    if (failWrites) co_return Error{failure};
    saves.append(std::move(save));
    co_return {};
  }
  QString imagesFolder() const override { return folder; }
};

}  // namespace quorvane
