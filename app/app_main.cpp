#include "app/app_main.h"

#include "app/startup.h"

namespace quorvane {

QCoro::Task<int> appMain(QStringList arguments, AppHost host) {
  co_return co_await runStartup(std::move(arguments), host);
}

}  // namespace quorvane
