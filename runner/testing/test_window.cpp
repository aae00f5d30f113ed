// A small application for the runner's tests, run as a process of its own:
// one window with a focused text field. It prints "ready <window id>" once
// its window is shown and focused, "text <text>" whenever the field
// changes, and "key <combination>" (e.g. "key Ctrl+Shift+V") for every key
// press the field receives.
//
//   qv_test_window <class name> [--no-class] [--type dock]
//
// <class name> becomes the window's WM_CLASS class; --no-class removes
// WM_CLASS after the window is mapped; --type sets _NET_WM_WINDOW_TYPE.

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
// Xlib's event-type macro would shadow QEvent's.
#undef KeyPress

#include <cstdio>

namespace {

void print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

// Reports the key presses a window receives, as a terminal would read them.
class KeyRecorder : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const int code = key->key();
      if (code != Qt::Key_Control && code != Qt::Key_Shift && code != Qt::Key_Alt && code != Qt::Key_Meta &&
          code != Qt::Key_Super_L && code != Qt::Key_Super_R) {
        print("key " + QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  const QString className = args.value(1, QStringLiteral("QvTestWindow"));
  QCoreApplication::setApplicationName(className);
  const bool noClass = args.contains(QStringLiteral("--no-class"));
  const qsizetype typeAt = args.indexOf(QStringLiteral("--type"));
  const QString type = typeAt > 0 ? args.value(typeAt + 1) : QString();

  QWidget window;
  window.setWindowTitle(className);
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit(&window);
  layout->addWidget(field);
  KeyRecorder recorder;
  field->installEventFilter(&recorder);
  window.resize(300, 80);
  QObject::connect(field, &QLineEdit::textChanged, [](const QString& text) { print("text " + text); });

  window.winId();
  Display* display = XOpenDisplay(nullptr);
  const Window id = window.winId();
  if (!type.isEmpty() && display) {
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const QByteArray name = "_NET_WM_WINDOW_TYPE_" + type.toUpper().toLatin1();
    Atom value = XInternAtom(display, name.constData(), False);
    XChangeProperty(display, id, typeAtom, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    XFlush(display);
  }
  window.show();
  window.activateWindow();
  field->setFocus();

  QTimer::singleShot(300, [&] {
    window.activateWindow();
    if (display) {
      if (noClass) XDeleteProperty(display, id, XA_WM_CLASS);
      // Without a window manager nobody hands out the focus: take it.
      XSetInputFocus(display, id, RevertToParent, CurrentTime);
      XSync(display, False);
    }
    field->setFocus();
    QTimer::singleShot(200, [&] { print(QStringLiteral("ready %1").arg(id)); });
  });
  const int status = app.exec();
  if (display) XCloseDisplay(display);
  return status;
}
