// Real drags under Xvfb with a window manager: the pointer, moved by
// xdotool, drags an entry out of a window of this process onto a window of
// another application that takes drops, or onto our own drop target.

#include "screens/history/tile_drag.h"
#include "clipboard/entry_drag.h"
#include "i18n/language_settings.h"
#include "platform/testing/spin_until.h"
#include "runner/testing/x11_desktop.h"
#include "screens/common/screen_theme.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/panel_drop.h"
#include "screens/history/testing/entry_fixture.h"
#include "screens/history/testing/pointer_drag.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::DropTargetProcess;
using testing::PointerGesture;
using testing::PointerStep;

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
    QCoro::waitFor(languageSettings().setLanguage(AppLocale::en));
    setThemeColors(colorSchemeFromSeed(QColor::fromRgba(kDefaultSeedColor), false));
    images = root.filePath("images");
    QDir().mkpath(images);
    for (const char* name : {"one.txt", "two.pdf"}) {
      QFile file(root.filePath(name));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(root.filePath("Folder"));
    list = std::make_unique<EntryListView>();
    list->setWindowTitle("qv-entry-list");
    list->resize(400, 600);
    list->move(60, 60);
    EntryTileContext context = testing::pageContext(list.get(), 400, QDateTime::currentDateTime());
    context.imagesFolder = images;
    list->setContext(context);
    QObject::connect(&list->tileDrag(), &TileDrag::draggingChanged, [this](qint64 id, bool on) {
      (on ? started : ended) << id;
      if (on) opacityWhileDragged = list->lookOf(id).opacity;
      if (on && duringDrag) duringDrag();
    });
    list->show();
    ASSERT_TRUE(spinUntil([&] { return testing::isViewable(list->winId()); }));
  }

  ClipboardEntry filesEntry(qint64 id) const {
    return ClipboardEntry({.id = id,
                           .files = {{root.filePath("two.pdf"), false},
                                     {root.filePath("Folder"), true},
                                     {root.filePath("one.txt"), false}},
                           .appName = "Files",
                           .timestamp = QDateTime::currentDateTime()});
  }

  QPoint tileCentre(qint64 id) const { return list->viewport()->mapToGlobal(list->cardRect(id).center()); }
  bool dragging() const { return started.size() > ended.size(); }

  // Press on the tile, move until its drag runs, then move over `to`
  // until `over` holds, move on a little while each `overAgain` holds,
  // release, and wait until `landed` holds.
  bool dragTo(
      qint64 id, QPoint to, std::function<bool()> over, std::function<bool()> landed,
      std::function<bool(int)> overAgain = [](int) { return true; }) {
    const QPoint from = tileCentre(id);
    const auto at = [](QPoint p) { return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}; };
    QList<PointerStep> steps{
        {at(from)},
        {{"mousedown", "1"}},
        {at(from + QPoint(0, 30)), [&] { return dragging(); }},
        {at(from + QPoint(30, 30))},
        {at(to), over},
        {at(to + QPoint(2, 0)), [&] { return overAgain(2); }},
        {at(to + QPoint(4, 0)), [&] { return overAgain(3); }},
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
  std::unique_ptr<EntryListView> list;
  QList<qint64> started, ended;
  qreal opacityWhileDragged = 1;
  // Run once the drag has started, while its loop turns.
  std::function<void()> duringDrag;
};

testing::Openbox* TileDragTest::openbox = nullptr;

// The target has seen the n-th position: its answer to the one before went
// out ahead of anything the pointer does next, so a release then drops.
std::function<bool(int)> targetMoves(DropTargetProcess& target) {
  return [&target](int n) { return target.count("move") >= n; };
}

QList<QByteArray> droppedUrls(DropTargetProcess& target) {
  QList<QByteArray> urls;
  for (const QByteArray& line : target.lines())
    if (line.startsWith("url ")) urls << line.mid(4);
  return urls;
}

TEST_F(TileDragTest, AnotherApplicationReceivesTheFileUrlsAsACopy) {
  DropTargetProcess target(QPoint(700, 100));
  ASSERT_TRUE(target.ready());
  list->setEntries(
      {filesEntry(5), ClipboardEntry({.id = 4, .text = "below", .timestamp = QDateTime::currentDateTime()})});
  ASSERT_TRUE(spinUntil([&] { return !list->cardRect(5).isEmpty(); }));

  ASSERT_TRUE(dragTo(
      5, target.geometry().center(), [&] { return target.count("enter") > 0; },
      [&] { return target.count("end") > 0 && !dragging(); }, targetMoves(target)));

  const QList<QByteArray> lines = target.lines();
  EXPECT_TRUE(lines.contains("enter " + QByteArray::number(int(Qt::CopyAction)))) << "copy is the only action offered";
  EXPECT_TRUE(lines.contains("drop " + QByteArray::number(int(Qt::CopyAction))));
  EXPECT_EQ(droppedUrls(target), (QList<QByteArray>{QUrl::fromLocalFile(root.filePath("two.pdf")).toEncoded(),
                                                    QUrl::fromLocalFile(root.filePath("Folder/")).toEncoded(),
                                                    QUrl::fromLocalFile(root.filePath("one.txt")).toEncoded()}))
      << "every file in the entry's order, the folder as a folder address";
  EXPECT_EQ(started, QList<qint64>{5});
  EXPECT_EQ(ended, QList<qint64>{5});
  EXPECT_EQ(opacityWhileDragged, 0.5) << "the tile is drawn at half opacity while dragged out";
  EXPECT_EQ(list->lookOf(5).opacity, 1.0);
  EXPECT_EQ(list->draggingOutId(), std::nullopt);
}

TEST_F(TileDragTest, TheListMayChangeAndLoseTheDraggedEntryWhileTheDragRuns) {
  DropTargetProcess target(QPoint(700, 100));
  ASSERT_TRUE(target.ready());
  list->setEntries({filesEntry(5)});
  ASSERT_TRUE(spinUntil([&] { return !list->cardRect(5).isEmpty(); }));
  // A new copy arrives and the dragged entry is deleted, then the list is
  // emptied altogether, all before the drop.
  duringDrag = [&] {
    list->setEntries({ClipboardEntry({.id = 6, .text = "new", .timestamp = QDateTime::currentDateTime()})});
    list->setEntries({});
  };

  ASSERT_TRUE(dragTo(
      5, target.geometry().center(), [&] { return target.count("enter") > 0; },
      [&] { return target.count("end") > 0 && !dragging(); }, targetMoves(target)));

  EXPECT_EQ(droppedUrls(target).size(), 3) << "the drag still carries what it started with";
  EXPECT_EQ(list->draggingOutId(), std::nullopt);
  list->setEntries({filesEntry(5)});
  ASSERT_TRUE(spinUntil([&] { return list->lookOf(5).opacity == 1.0 && !list->cardRect(5).isEmpty(); }))
      << "an entry coming back is not drawn as dragged";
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
  list->setEntries({filesEntry(7)});
  ASSERT_TRUE(spinUntil([&] { return !list->cardRect(7).isEmpty(); }));

  ASSERT_TRUE(dragTo(
      7, testing::rootGeometry(page.winId()).center(), [&] { return panel.draggingOver(); },
      [&] { return !dragging(); }));

  EXPECT_EQ(drops, 0);
  EXPECT_EQ(overlay, (QList<bool>{true, false})) << "the overlay showed, and went when the refused drag ended";
}

}  // namespace
}  // namespace quorvane
