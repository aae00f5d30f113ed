// The shown panel under a real window manager: keys typed through the X
// server (xdotool, as a keyboard would) open the search and filter the list.

#include "runner/testing/x11_desktop.h"
#include "screens/testing/history_page_fixture.h"

#include <QLineEdit>

namespace quorvane {
namespace {

class WindowManager : public ::testing::Environment {
 public:
  void SetUp() override { openbox = std::make_unique<testing::Openbox>(); }
  void TearDown() override { openbox.reset(); }
  static inline std::unique_ptr<testing::Openbox> openbox;
};
const auto* const kWindowManager = ::testing::AddGlobalTestEnvironment(new WindowManager);

class TypingTest : public testing::HistoryPageTest {};

TEST_F(TypingTest, TypingIntoTheShownPanelFiltersTheList) {
  ASSERT_TRUE(WindowManager::openbox && WindowManager::openbox->running());
  build({testing::textEntry(3, "cherry pie"), testing::textEntry(2, "banana bread"), testing::textEntry(1, "apple")});
  window->activateWindow();
  ASSERT_TRUE(testing::spinUntil([this] { return QApplication::activeWindow() == window.get(); }));
  ASSERT_TRUE(testing::spinUntil([this] { return page->hasFocus(); }));

  testing::run(QStringLiteral("xdotool"), {"type", "--delay", "40", "ban"});
  ASSERT_TRUE(testing::spinUntil([this] { return page->searchField()->text() == "ban"; }))
      << page->searchField()->text().toStdString();
  EXPECT_TRUE(page->filterPanelOpen());
  clock.advance(HistoryPage::kSearchDebounceMs);
  EXPECT_EQ(filter.state().searchString, "ban");
  EXPECT_EQ(shownIds(), QList<qint64>{2});

  // Backspace edits, Escape closes the filters and brings every entry back.
  testing::run(QStringLiteral("xdotool"), {"key", "--delay", "40", "BackSpace"});
  ASSERT_TRUE(testing::spinUntil([this] { return page->searchField()->text() == "ba"; }));
  testing::run(QStringLiteral("xdotool"), {"key", "Escape"});
  ASSERT_TRUE(testing::spinUntil([this] { return !page->filterPanelOpen(); }));
  EXPECT_EQ(shownIds(), (QList<qint64>{3, 2, 1}));
  EXPECT_EQ(hides, 0);
}

}  // namespace
}  // namespace quorvane
