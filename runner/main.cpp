// The runner: owns the application object and the main panel window, and
// hands both to the application library, which does everything else.

#include "app/app_main.h"
#include "channel/binary_messenger.h"
#include "runner/main_panel_window.h"
#include "runner/termination_signals.h"
#include "runner/x11_native_services.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quorvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  // The program lives in the tray: closing or hiding the panel never ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  quorvane::TerminationSignals terminationSignals;
  QObject::connect(&terminationSignals, &quorvane::TerminationSignals::terminationRequested, &application,
                   [] { QCoreApplication::quit(); });

  // The transport and the services outlive the window that answers on them.
  quorvane::InProcessMessenger messenger;
  quorvane::X11NativeServices nativeServices;
  quorvane::MainPanelWindow window;
  window.openPlatformChannel(messenger.runnerEnd(), nativeServices);
  const QStringList arguments = QCoreApplication::arguments().mid(1);

  // Start-up runs on the event loop, so that a failed start can end exec()
  // with its status.
  QTimer::singleShot(0, &application, [&] {
    QCoro::connect(quorvane::appMain(arguments, {&window, window.contentView(), &messenger.applicationEnd()}), &application, [](int status) {
      if (status != 0) QCoreApplication::exit(status);
    });
  });

  const int status = QApplication::exec();
  std::fflush(stdout);
  return status;
}
