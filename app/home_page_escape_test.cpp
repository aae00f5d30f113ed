// Escape on the home page inside the application root: a pushed page is
// closed first; only on the home page does Escape hide the panel.

#include "app/app_root.h"
#include "screens/testing/history_page_fixture.h"

#include <QLineEdit>

namespace quorvane {
namespace {

class HomePageEscapeTest : public testing::HistoryPageTest {};

TEST_F(HomePageEscapeTest, EscapeClosesAPushedPageBeforeItHidesThePanel) {
  build({testing::textEntry(1, "one")});
  auto* contentView = new QWidget(window.get());
  window->layout()->addWidget(contentView);
  auto* root = new AppRoot({window.get(), contentView}, *settings, std::nullopt, false);
  root->setHome(page);
  auto* pushed = new QLineEdit;
  root->push(pushed);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  pushed->setFocus();

  QTest::keyClick(pushed, Qt::Key_Escape);
  EXPECT_EQ(root->depth(), 1) << "the pushed page is closed";
  EXPECT_EQ(hides, 0) << "the panel stays";

  page->setFocus();
  QTest::keyClick(page, Qt::Key_Escape);
  EXPECT_EQ(root->depth(), 1);
  EXPECT_EQ(hides, 1) << "on the home page Escape hides the panel";

  // With the filters open, Escape closes them and nothing else.
  page->openFilters(QStringLiteral("o"));
  QTest::keyClick(page->searchField(), Qt::Key_Escape);
  EXPECT_FALSE(page->filterPanelOpen());
  EXPECT_EQ(hides, 1);
}

}  // namespace
}  // namespace quorvane
