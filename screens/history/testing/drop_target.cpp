// A small window of another application that takes drops, for the drag
// tests: it speaks XDND with the dragging program as any file manager would.
//
//   qv_drop_target X Y
//
// Shows a 240x160 window titled "qv-drop-target" at X, Y and reports on its
// standard output, one line each:
//   ready <window id>            once the window is shown
//   enter <possible actions>     a drag came over it (Qt::DropActions as a number)
//   move                         each position of the drag over it
//   drop <action>                a drop, followed by
//   url <address>                each dropped URL, in order,
//   text <UTF-8 in hex>          the dropped plain text, when there is one,
//   end                          and the end of that drop.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

class DropTarget : public QWidget {
 public:
  DropTarget() {
    setWindowTitle(QStringLiteral("qv-drop-target"));
    setAcceptDrops(true);
    resize(240, 160);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    say("enter " + QByteArray::number(int(event->possibleActions())));
    if (!(event->possibleActions() & Qt::CopyAction)) return;
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    say("move");
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    say("drop " + QByteArray::number(int(event->dropAction())));
    for (const QUrl& url : event->mimeData()->urls()) say("url " + url.toEncoded());
    if (event->mimeData()->hasText()) say("text " + event->mimeData()->text().toUtf8().toHex());
    say("end");
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  DropTarget target;
  target.move(QString::fromLocal8Bit(argv[1]).toInt(), QString::fromLocal8Bit(argv[2]).toInt());
  target.show();
  QTimer::singleShot(0, &target, [&target] { say("ready " + QByteArray::number(qulonglong(target.winId()))); });
  return app.exec();
}
