// Real drags under Xvfb with a window manager: the pointer, moved by
// xdotool, drags an entry out of a window of this process onto a window of
// another application that takes drops, or onto our own drop target.

#include "clipboard/entry_drag.h"
#include "runner/testing/x11_desktop.h"
#include "screens/history/panel_drop.h"
#include "screens/history/testing/pointer_drag.h"
#include "screens/history/tile_drag.h"
#include "platform/testing/spin_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::DropTargetProcess;
using testing::PointerGesture;
using testing::PointerStep;

// A window that drags `entry` once the pointer, pressed on it, has moved far
// enough, as a tile does.
class DragSource : public QWidget {
 public:
  DragSource(QString images) : images_(std::move(images)), drag_(this) {
    setWindowTitle("qv-drag-source");
    resize(240, 160);
    QObject::connect(&drag_, &TileDrag::draggingChanged, [this](qint64 id, bool on) {
      if (on) draggedId = id;
      dragging = on;
    });
  }
  std::optional<ClipboardEntry> entry;
  bool pressed = false;
  bool dragging = false;
  std::optional<qint64> draggedId;
  std::optional<Qt::DropAction> result;
  // Run while the drag's own loop turns, once it has started.
  std::function<void()> duringDrag;

  TileDrag& tileDrag() { return drag_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    pressed = true;
    pressPoint_ = event->position().toPoint();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!pressed || !entry || result) return;
    if ((event->position().toPoint() - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return;
    QPixmap picture(grab(QRect(0, 0, 120, 40)));
    result = drag_.start(*entry, images_, picture, {10, 10});
  }
  void mouseReleaseEvent(QMouseEvent*) override { pressed = false; }

 private:
  QString images_;
  TileDrag drag_;
  QPoint pressPoint_;
};

class TileDragTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    openbox = new testing::Openbox;
    // Openbox announces itself a moment before it manages windows, and a
    // window mapped in that moment stays unmapped: map a probe until one
    // shows, and the windows of the tests show at once.
    QWidget probe;
    spinUntil(
        [&] {
          probe.hide();
          probe.show();
          return spinUntil([&] { return testing::isViewable(probe.winId()); }, 500);
        },
        60000);
  }
  static void TearDownTestSuite() {
    delete openbox;
    openbox = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(openbox->running());
    images = root.filePath("images");
    QDir().mkpath(images);
    for (const char* name : {"one.txt", "two.pdf"}) {
      QFile file(root.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(root.filePath("Folder"));
    source = std::make_unique<DragSource>(images);
    source->move(100, 100);
    source->show();
    ASSERT_TRUE(spinUntil([&] { return testing::isViewable(source->winId()); }));
  }

  QPoint sourceCentre() const { return testing::rootGeometry(source->winId()).center(); }

  // Press on the source, move until the drag runs, then move over `to`
  // until `over` holds, release, and wait until `landed` holds.
  bool dragTo(QPoint to, std::function<bool()> over, std::function<bool()> landed) {
    const QPoint from = sourceCentre();
    const auto at = [](QPoint p) { return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}; };
    QList<PointerStep> steps{
        {at(from)},
        {{"mousedown", "1"}, [&] { return source->pressed; }},
        {at(from + QPoint(30, 0)), [&] { return source->dragging; }},
        {at(from + QPoint(60, 0))},
        {at(to), over},
        {at(to + QPoint(2, 0))},
        {at(to + QPoint(4, 0))},
        {{"mouseup", "1"}, landed},
    };
    PointerGesture gesture(steps);
    gesture.start();
    const bool done = spinUntil([&] { return gesture.finished() || gesture.failedAt() >= 0; }, 60000);
    EXPECT_EQ(gesture.failedAt(), -1) << "the step that did not come true";
    return done && gesture.finished();
  }

  static testing::Openbox* openbox;
  QTemporaryDir root;
  QString images;
  std::unique_ptr<DragSource> source;
};

testing::Openbox* TileDragTest::openbox = nullptr;

TEST_F(TileDragTest, AnotherApplicationReceivesTheFileUrlsAsACopy) {
  DropTargetProcess target(QPoint(700, 100));
  ASSERT_TRUE(target.ready());
  const QString one = root.filePath("one.txt"), two = root.filePath("two.pdf"), folder = root.filePath("Folder");
  source->entry = ClipboardEntry({.id = 5, .files = {{two, false}, {folder, true}, {one, false}}});

  ASSERT_TRUE(dragTo(
      target.geometry().center(), [&] { return target.count("enter") > 0; },
      [&] { return target.count("end") > 0 && !source->dragging; }));

  const QList<QByteArray> lines = target.lines();
  EXPECT_TRUE(lines.contains("enter " + QByteArray::number(int(Qt::CopyAction)))) << "copy is the only action offered";
  EXPECT_TRUE(lines.contains("drop " + QByteArray::number(int(Qt::CopyAction))));
  QList<QByteArray> urls;
  for (const QByteArray& line : lines)
    if (line.startsWith("url ")) urls << line.mid(4);
  EXPECT_EQ(urls, (QList<QByteArray>{QUrl::fromLocalFile(two).toEncoded(), QUrl::fromLocalFile(folder + "/").toEncoded(),
                                     QUrl::fromLocalFile(one).toEncoded()}));
  EXPECT_EQ(source->result, Qt::CopyAction);
  EXPECT_EQ(source->draggedId, 5);
  EXPECT_EQ(source->tileDrag().draggingId(), std::nullopt);
}

TEST_F(TileDragTest, OurOwnPanelRefusesItsTilesAndClearsTheOverlay) {
  QWidget page;
  page.setWindowTitle("qv-own-page");
  page.resize(240, 160);
  page.move(700, 100);
  int drops = 0;
  QList<bool> overlay;
  PanelDrop panel(&page, [&](const QMimeData&) { ++drops; });
  QObject::connect(&panel, &PanelDrop::draggingOverChanged, [&](bool on) { overlay << on; });
  page.show();
  ASSERT_TRUE(spinUntil([&] { return testing::isViewable(page.winId()); }));

  source->entry = ClipboardEntry({.id = 6, .files = {{root.filePath("one.txt"), false}}});
  ASSERT_TRUE(dragTo(
      testing::rootGeometry(page.winId()).center(), [&] { return panel.draggingOver(); },
      [&] { return !source->dragging; }));

  EXPECT_EQ(drops, 0);
  EXPECT_EQ(source->result, Qt::IgnoreAction);
  EXPECT_EQ(overlay, (QList<bool>{true, false})) << "the overlay showed, and went when the refused drag ended";
}

}  // namespace
}  // namespace quorvane
