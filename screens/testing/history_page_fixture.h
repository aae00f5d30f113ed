/*
 * Gives each test a complete, visible history page whose outward calls land in counters, lists and
 * in-memory fakes. A test sets its options first, calls build once, then drives the page and reads
 * the results back. The notifiers come from the base class, and the page and the paste flow hold
 * plain pointers to them, which fixes the order in TearDown.
 */
#pragma once

// A history page over real notifiers, an in-memory history and clipboard,
// and a manual clock, in a shown top-level window of the test's display.

#include "clipboard/entry_actions.h"
#include "clipboard/paste_flow.h"
#include "platform/system_clipboard.h"
#include "screens/history/history_page.h"
#include "screens/testing/history_page_notifiers.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvane::testing {

class HistoryPageTest : public ::testing::Test, protected HistoryPageNotifiers {
 protected:
  // Builds the page over `entries` (newest first).
  void build(QList<ClipboardEntry> entries = {}) {
    // The id is read when the clipboard state asks for it, so a test can change nextStateId after
    // build.
    const Result<void> opened =
        open(dir.path(), std::move(entries),
             [this](ClipboardState, std::optional<QString>) -> QCoro::Task<std::optional<qint64>> {
               co_return nextStateId;
             });
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    paste = std::make_unique<PasteFlow>(
        PasteFlow::Services{.clipboard = &clipboard, .history = history.get(), .clipboardState = clipboardState.get()});

    HistoryPage::Services s = services();
    // Keeps a copy of the entry before moving it on, so `written` lists attempts, including those
    // the clipboard refuses.
    s.writeEntry = [this](ClipboardEntry entry) {
      written.push_back(entry);
      return paste->writeEntryToClipboard(std::move(entry));
    };
    s.emptyClipboard = [this] { return clearSystemClipboard(clipboard); };
    s.clipboard = &clipboard;
    s.showWindow = [this] { ++shows; };
    s.hideWindow = [this] { ++hides; };
    s.setKeepOnTop = [this](bool on) { settings->replaceState(settings->state().copyWith({.keepOnTop = on})); };
    // Both dialog members are read here once; setting them after build has no effect.
    if (withClearDialog) s.askClearChoice = askClearChoice;
    // Runs last before the page takes the services, so an override can replace anything set above.
    customise(s);
    window = std::make_unique<QWidget>();
    window->resize(400, 700);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    page = new HistoryPage(std::move(s), window.get());
    layout->addWidget(page);
    paste->setShowNotice([this](const QString& text) { page->showPanelNotice(text); });
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    clock.runDue();
  }
  virtual void customise(HistoryPage::Services&) {}

  void TearDown() override {
    // Users go before what they use: the window deletes the page, then the paste flow, then the
    // notifiers, with history last because filtered refers to it.
    window.reset();
    paste.reset();
    clipboardState.reset();
    filtered.reset();
    history.reset();
  }

  // Puts `text` on the clipboard as the entry `id` (the clipboard state's
  // history id becomes `id`).
  void setClipboardEntry(const QString& text, qint64 id) {
    clipboard.plain = text;
    // Must be set before the dispatch, which asks for the id; later dispatches get the same one
    // until it changes.
    nextStateId = id;
    QCoro::waitFor(clipboardState->dispatch({.force = true, .sourceApp = QStringLiteral("kate")}));
  }

  QList<qint64> shownIds() const {
    QList<qint64> ids;
    for (const ClipboardEntry& e : page->shown()) ids.push_back(e.id());
    return ids;
  }

  QTemporaryDir dir{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/page-XXXXXX"};
  std::optional<qint64> nextStateId;
  std::unique_ptr<PasteFlow> paste;
  bool withClearDialog = false;
  std::function<QCoro::Task<std::optional<int>>()> askClearChoice;
  std::unique_ptr<QWidget> window;
  // Owned by `window`, so it dangles once the window is reset.
  HistoryPage* page = nullptr;
  QList<ClipboardEntry> written;
  int shows = 0, hides = 0;
};

}  // namespace quorvane::testing
