/*
 * Polls a condition between short rounds of event handling; it is tested first, so one already
 * true succeeds at once.
 */
#include "platform/testing/spin_until.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace quorvane {

bool spinUntil(const std::function<bool()>& done, int ms) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace quorvane
