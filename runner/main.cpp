// The runner: owns the application object and the main panel window, and
// hands both to the application library, which does everything else.

#include "app/app_main.h"
#include "runner/main_panel_window.h"
#include "runner/termination_signals.h"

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

  quorvane::MainPanelWindow window;
  const QStringList arguments = QCoreApplication::arguments().mid(1);

  // Start-up runs on the event loop, so that a failed start can end exec()
  // with its status.
  QTimer::singleShot(0, &application, [&] {
    QCoro::connect(quorvane::appMain(arguments, {&window, window.contentView()}), &application, [](int status) {
      if (status != 0) QCoreApplication::exit(status);
    });
  });

  const int status = QApplication::exec();
  std::fflush(stdout);
  return status;
}
