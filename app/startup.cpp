#include "app/startup.h"

#include "app/launch_arguments.h"
#include "platform/logging.h"

#include <QApplication>
#include <QPixmapCache>

namespace quorvane {
namespace {
bool gStartVisible = true;
}  // namespace

bool startVisible() { return gStartVisible; }

QCoro::Task<int> runStartup(QStringList arguments, AppHost host) {
  Logger& log = Logger::get(QStringLiteral("Init"));

  // The engine is the runner's QApplication; without it nothing below works.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || host.window == nullptr ||
      host.contentView == nullptr) {
    installLogPrinter();
    log.severe(QStringLiteral("Start-up needs the runner's application object and main window"));
    co_return 1;
  }

  setRootLevel(logLevelForArguments(arguments));
  installLogPrinter();

  gStartVisible = startVisibleForArguments(arguments);
  QPixmapCache::setCacheLimit(kImageCacheLimitKiB);

  log.fine(QStringLiteral("Start-up finished"));
  co_return 0;
}

}  // namespace quorvane
