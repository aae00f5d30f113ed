#include "app/app_main.h"

#include "app/startup.h"
#include "platform/logging.h"

#include <exception>

namespace quorvane {

StartPreparation::StartPreparation() : work_(startPreparation()) {}

StartPreparation::~StartPreparation() {
  if (work_.joinable()) work_.join();
}

QCoro::Task<int> appMain(QStringList arguments, AppHost host) {
  // Nothing may escape into the runner's event loop: a start-up that throws
  // is a failed start, reported like any other.
  QString failure;
  try {
    co_return co_await runStartup(std::move(arguments), host);
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
  } catch (...) {
    failure = QStringLiteral("unknown error");
  }
  installLogPrinter();
  Logger::get(QStringLiteral("Init")).severe(QStringLiteral("Start-up failed: ") + failure);
  co_return 3;
}

}  // namespace quorvane
