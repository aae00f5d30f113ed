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
  QString error;
  auto store = PreferencesStore::open(dir.path() + "/preferences.json", &error);
  ASSERT_TRUE(store) << error.toStdString();
  EXPECT_FALSE(readSettings(*store, deviceLanguage()).windowOnRight);
}

}  // namespace
}  // namespace quorvane
