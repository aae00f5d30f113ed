#include "settings/settings_preferences.h"

#include <QDir>
#include <QTemporaryDir>

#include "platform/testing/qt_test_printers.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

// Run with LC_ALL=he_IL.UTF-8: a Hebrew desktop with no stored side puts the
// panel on the left.
TEST(DeviceLanguage, HebrewDesktopPutsThePanelLeft) {
  EXPECT_EQ(deviceLanguage(), "he");
  QTemporaryDir dir(qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/lang-XXXXXX");
  Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir.path() + "/preferences.json");
  ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
  std::unique_ptr<PreferencesStore> store = std::move(*opened);
  EXPECT_FALSE(readSettings(*store, deviceLanguage()).windowOnRight);
}

}  // namespace
}  // namespace quorvane
