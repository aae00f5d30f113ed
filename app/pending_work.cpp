#include "app/pending_work.h"

#include <qcoro/qcorosignal.h>

namespace quorvane {

PendingWork& PendingWork::instance() {
  static PendingWork* work = new PendingWork();  // lives as long as the process
  return *work;
}

void PendingWork::finished() {
  if (--running_ == 0) emit idle();
}

QCoro::Task<void> PendingWork::settled() {
  while (running_ > 0) co_await qCoro(this, &PendingWork::idle);
}

}  // namespace quorvane
