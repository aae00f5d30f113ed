// The runner: owns the application object and the main panel window, and
// hands both to the application library, which does everything else.

#include "app/app_main.h"
#include "channel/binary_messenger.h"
#include "platform/clock.h"
#include "platform/logging.h"
#include "platform/termination_signals.h"
#include "platform/x11_window.h"
#include "runner/main_panel_window.h"
#include "runner/reopen_nudge.h"
#include "runner/single_instance.h"
#include "runner/x11_native_services.h"

#include <QApplication>
#include <QTimer>

#include <malloc.h>

#include <cstdio>

int main(int argc, char** argv) {
  // glibc gives every thread that allocates an arena of its own, and the
  // start's threads (the keychain, the fonts, the history box's reader)
  // each keep theirs: what the box's reader decodes, the whole history, then
  // lies in an arena apart from the main heap, with its own spare room. Two
  // arenas serve them as well (no measurable cost to the start) and keep a
  // few hundred KB less resident. Set before the first thread starts.
  mallopt(M_ARENA_MAX, 2);
  // Local times come from the system's zone file, read once: without TZ the
  // C library looks at /etc/localtime again (two system calls) for every
  // local time it converts, and a history load converts one per entry. Set
  // before the application object, while this is the only thread.
  if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
  // The library's start-up work that needs no application object runs
  // while it is made.
  const quorvane::StartPreparation preparation;
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  // The program lives in the tray: closing or hiding the panel never ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  // A second launch hands over to the running instance and ends.
  quorvane::SingleInstance instance;
  if (instance.askRunningInstanceToReopen()) return 0;
  if (!instance.listen()) {
    quorvane::installLogPrinter();
    quorvane::Logger::get(QStringLiteral("Init"))
        .warning(QStringLiteral("Could not listen for later launches at ") + instance.socketPath());
  }

  quorvane::TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &quorvane::TerminationSignals::terminationRequested, &application,
                   [&terminationSignals] {
                     // Once the application runs, it ends the process itself.
                     if (!terminationSignals.takenOver()) QCoreApplication::quit();
                   });

  // The transport and the services outlive the window that answers on them.
  quorvane::InProcessMessenger messenger;
  quorvane::X11NativeServices nativeServices;
  quorvane::MainPanelWindow window;
  window.openPlatformChannel(messenger.runnerEnd(), nativeServices);

  quorvane::ReopenNudge reopen(*window.windowFacility(), quorvane::systemClock());
  QObject::connect(&instance, &quorvane::SingleInstance::reopenRequested, &application, [&reopen] {
    bool hasVisibleWindows = false;
    for (const QWidget* w : QApplication::topLevelWidgets()) hasVisibleWindows = hasVisibleWindows || w->isVisible();
    reopen.reopen(hasVisibleWindows);
  });
  const QStringList arguments = QCoreApplication::arguments().mid(1);

  // Start-up runs on the event loop, so that a failed start can end exec()
  // with its status.
  QTimer::singleShot(0, &application, [&] {
    QCoro::connect(quorvane::appMain(arguments, {&window, window.contentView(), &messenger.applicationEnd(),
                                                 window.windowFacility(), &terminationSignals}),
                   &application, [](int status) {
                     if (status != 0) QCoreApplication::exit(status);
                   });
  });

  const int status = QApplication::exec();
  std::fflush(stdout);
  return status;
}
