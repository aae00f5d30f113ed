// The entry list in a real window under a window manager, driven by a real
// pointer: hover brings the actions, a click on a card puts that entry on
// the CLIPBOARD selection (the write-back the page uses), read back by
// another process.

#include "clipboard/clipboard_writer.h"
#include "platform/system_clipboard.h"
#include "platform/testing/run_program.h"
#include "platform/testing/spin_until.h"
#include "runner/testing/window_manager_environment.h"
#include "runner/testing/x11_desktop.h"
#include "screens/history/entry_list_view.h"
#include "screens/history/testing/entry_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Read once at start, so that the entries' timestamps and the context's current time agree.
const QDateTime kNow = QDateTime::currentDateTime();

using DesktopEnvironment = testing::WindowManagerEnvironment<QApplication>;
// Registered while globals are initialised, since GoogleTest wants its environments before the
// tests start. GoogleTest takes ownership, so nothing deletes it here.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new DesktopEnvironment("screens_entry_list_x11_test"));

ClipboardEntry textEntry(qint64 id, const QString& text) {
  return ClipboardEntry({.id = id, .text = text, .appName = "xterm", .timestamp = kNow});
}

// Shows the list in a window of its own and writes an activated entry to the clipboard. Ids of
// activated and copied entries are logged, so a test can tell a click on a card from one on a
// button.
class EntryListX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so nothing points at a desktop
    // that is not there.
    ASSERT_TRUE(DesktopEnvironment::windowManagerRuns());
    window = std::make_unique<QWidget>();
    window->setWindowTitle("entry list test");
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new EntryListView(window.get());
    layout->addWidget(view);
    window->resize(400, 640);
    view->setContext(testing::pageContext(view, 400, kNow));
    view->setEntries({textEntry(3, "third entry"), textEntry(2, "second entry"), textEntry(1, "first entry")});
    QObject::connect(view, &EntryListView::entryActivated, [this](const ClipboardEntry& entry) {
      activated << entry.id();
      const Result<void> written = writeEntry(clipboard, entry, false, QString());
      EXPECT_TRUE(written.ok()) << written.error().message.toStdString();
    });
    QObject::connect(view, &EntryListView::copyRequested, [this](const ClipboardEntry& e) { copied << e.id(); });
    window->show();
    // The pointer can reach the window only once it is on screen, so the wait comes last.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 20000));
  }

  // Moves the real pointer over `point` of the list's viewport.
  void pointAt(const QPoint& point) {
    // xdotool's --window option counts from the window's corner, while card rectangles are
    // relative to the viewport.
    const QPoint inWindow = view->viewport()->mapTo(window.get(), point);
    runProgram("xdotool", {"mousemove", "--window", QString::number(window->winId()), QString::number(inWindow.x()),
                           QString::number(inWindow.y())});
  }
  QStringList shownTooltips() const {
    QStringList tips;
    for (QAbstractButton* b : view->viewport()->findChildren<QAbstractButton*>()) {
      if (b->isVisible()) tips << b->toolTip();
    }
    tips.sort();
    return tips;
  }

  std::unique_ptr<QWidget> window;
  // Owned by `window`, its parent; never delete it here.
  EntryListView* view = nullptr;
  QtSystemClipboard clipboard;
  QList<qint64> activated, copied;
};

TEST_F(EntryListX11Test, HoverShowsTheActionsAndACardClickPutsTheEntryOnTheClipboard) {
  pointAt(view->cardRect(2).center());
  // Real events come back through the X server at some later time, so each step is waited for and
  // not checked at once.
  ASSERT_TRUE(spinUntil([&] { return view->hoveredId() == 2; }, 10000));
  ASSERT_TRUE(spinUntil([&] { return shownTooltips().contains("Copy"); }, 10000))
      << shownTooltips().join(", ").toStdString();
  EXPECT_EQ(shownTooltips(), (QStringList{"Add to Favorites", "Copy", "Delete", "Share", "xterm"}));

  // Another card: its actions, and only its.
  pointAt(view->cardRect(1).center());
  ASSERT_TRUE(spinUntil([&] { return view->hoveredId() == 1; }, 10000));

  runProgram("xdotool", {"click", "1"});
  ASSERT_TRUE(spinUntil([&] { return !activated.isEmpty(); }, 10000));
  EXPECT_EQ(activated, QList<qint64>{1});
  // An X11 selection is handed out by the program that owns it, so this process has to answer
  // while xclip runs.
  EXPECT_EQ(runProgram("xclip", {"-o", "-selection", "clipboard"}), "first entry");

  // The copy button is the button, not the card under it.
  const QAbstractButton* copy = nullptr;
  // Looked up after the hover moved to entry 1, so this is the button of that row.
  for (QAbstractButton* b : view->viewport()->findChildren<QAbstractButton*>()) {
    if (b->isVisible() && b->toolTip() == "Copy") copy = b;
  }
  ASSERT_NE(copy, nullptr);
  pointAt(copy->geometry().center());
  // Waits until the button itself knows of the pointer before clicking.
  ASSERT_TRUE(spinUntil([&] { return copy->underMouse(); }, 10000));
  runProgram("xdotool", {"click", "1"});
  ASSERT_TRUE(spinUntil([&] { return !copied.isEmpty(); }, 10000));
  EXPECT_EQ(copied, QList<qint64>{1});
  // Still the one earlier activation: the click on the button did not go through to the card.
  EXPECT_EQ(activated, QList<qint64>{1});

  // Leaving the window takes the actions away.
  runProgram("xdotool", {"mousemove", "1500", "900"});
  // Without --window the position counts from the screen's corner, not from the window's.
  ASSERT_TRUE(spinUntil([&] { return !view->hoveredId(); }, 10000));
  EXPECT_TRUE(shownTooltips().isEmpty());
}

}  // namespace
}  // namespace quorvane
