// The settings page as a user sees it: each row shows the settings' state,
// each control asks for a change and moves only when the settings changed.

#include "screens/settings/settings_page.h"

#include "i18n/language_settings.h"
#include "screens/common/notice.h"
#include "screens/common/overlay_host.h"
#include "screens/common/page_frames.h"
#include "screens/common/text_button.h"
#include "screens/dialogs/question_dialogs.h"
#include "screens/settings/key_caps.h"
#include "screens/settings/links.h"
#include "screens/settings/setting_rows.h"
#include "screens/testing/fake_settings_controls.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

class SettingsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir_.path() + "/preferences.json");
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    store_ = std::move(*opened);
    settings_ = std::make_unique<SettingsNotifier>(*store_, QStringLiteral("en"));
    controls_ = std::make_unique<FakeSettingsControls>(*settings_);
  }
  SettingsPage* open(std::optional<QColor> accent = std::nullopt,
                     std::optional<QString> version = QStringLiteral("1.0.0")) {
    SettingsPageServices services;
    services.settings = settings_.get();
    services.controls = controls_.get();
    services.accentColor = accent;
    services.version = version;
    services.push = [this](QWidget* page) { pushed_.append(page); };
    services.clearHistory = [this](QWidget*) { ++clears_; };
    page_ = new SettingsPage(services, &window_);
    window_.resize(420, 800);
    page_->resize(window_.size());
    window_.show();
    return page_;
  }
  void change(const SettingsState::Changes& changes) { settings_->replaceState(settings_->state().copyWith(changes)); }
  SettingSwitchRow* switchRow(const char* name) { return static_cast<SettingSwitchRow*>(page_->row(name)); }
  QLineEdit* dialogField() {
    for (auto* f : OverlayHost::of(&window_)->findChildren<QLineEdit*>()) {
      if (f->isVisible()) return f;
    }
    return nullptr;
  }
  QAbstractButton* dialogButton(const QString& text) {
    for (auto* b : OverlayHost::of(&window_)->findChildren<TextButton*>()) {
      if (b->isVisible() && b->text() == text) return b;
    }
    return nullptr;
  }

  QTemporaryDir dir_{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/settings-page-XXXXXX"};
  std::unique_ptr<PreferencesStore> store_;
  std::unique_ptr<SettingsNotifier> settings_;
  std::unique_ptr<FakeSettingsControls> controls_;
  QWidget window_;
  SettingsPage* page_ = nullptr;
  QList<QWidget*> pushed_;
  int clears_ = 0;
};

TEST_F(SettingsPageTest, SectionsAndRowsInOrder) {
  open();
  const auto texts = currentAppTexts();
  QStringList headings;
  for (auto* s : page_->sections()) headings.append(s->heading());
  EXPECT_EQ(headings, (QStringList{"Appearance", "Application", "Clipboard", "Hotkeys", "Security", "General"}));
  EXPECT_EQ(page_->rowNames(), (QStringList{"language",
                                            "theme",
                                            "primaryColor",
                                            "position",
                                            "animateSlide",
                                            "showOnMouseToEdge",
                                            "showNotifications",
                                            "notificationSound",
                                            "keepPlainTextOnly",
                                            "ignoreImages",
                                            "ignoreFiles",
                                            "maxHistoryItems",
                                            "clear",
                                            "showMain",
                                            "pastePrevious",
                                            "pasteSequentially",
                                            "encryptHistory",
                                            "autostart",
                                            "sendFeedback",
                                            "homepage",
                                            "about"}));
  EXPECT_EQ(page_->versionFooter()->text(), QStringLiteral("Version: 1.0.0"));
  EXPECT_TRUE(page_->encryptionNote()->text().contains(texts->settings().encryptionChangeWarning()));
  EXPECT_TRUE(page_->encryptionNote()->text().contains(QStringLiteral("<a href=")));
}

TEST_F(SettingsPageTest, NoVersionFooterWhileTheVersionIsUnknown) {
  open(std::nullopt, std::nullopt);
  EXPECT_TRUE(page_->versionFooter()->isHidden());
  EXPECT_EQ(page_->versionFooter()->text(), QString());
}

TEST_F(SettingsPageTest, PrimaryColourRowSubtitleAndSwatch) {
  const QColor accent(0x22, 0x88, 0x44);
  open(accent);
  const struct {
    std::optional<quint32> stored;
    const char* subtitle;
    QColor swatch;
  } cases[] = {
      {std::nullopt, "Dynamic", accent},
      {0xFF607D8B, "Default", QColor::fromRgba(0xFF607D8B)},
      {0xFF123456, "Custom", QColor::fromRgba(0xFF123456)},
  };
  for (const auto& c : cases) {
    change({.primaryColor = c.stored});
    SettingRow* row = page_->row("primaryColor");
    EXPECT_EQ(row->subtitle(), QString::fromLatin1(c.subtitle));
    EXPECT_EQ(static_cast<ColorSwatch*>(row->trailing())->color(), c.swatch) << c.subtitle;
  }
}

TEST_F(SettingsPageTest, SoundSwitchIsOffAndDisabledWhileNotificationsAreOff) {
  open();
  const struct {
    bool notifications, sound, shown, enabled;
  } cases[] = {
      {true, true, true, true}, {true, false, false, true}, {false, true, false, false}, {false, false, false, false}};
  for (const auto& c : cases) {
    change({.showNotifications = c.notifications, .notificationSound = c.sound});
    SettingSwitchRow* row = switchRow("notificationSound");
    EXPECT_EQ(row->value(), c.shown) << c.notifications << c.sound;
    EXPECT_EQ(row->switchControl()->isEnabled(), c.enabled);
    EXPECT_EQ(row->isEnabled(), c.enabled);
  }
  controls_->requests.clear();
  QTest::mouseClick(switchRow("notificationSound")->switchControl(), Qt::LeftButton);
  switchRow("notificationSound")->activate();
  EXPECT_TRUE(controls_->requests.isEmpty()) << "a disabled switch asks nothing";
}

TEST_F(SettingsPageTest, SwitchesAreControlledBySettings) {
  open();
  struct Case {
    const char* row;
    const char* request;
    std::function<bool(const SettingsState&)> shown;
  };
  const Case cases[] = {
      {"animateSlide", "slideAnimation=false", [](const SettingsState& s) { return s.slideAnimation; }},
      {"showOnMouseToEdge", "edgeTrigger=false", [](const SettingsState& s) { return s.edgeTrigger; }},
      {"showNotifications", "showNotifications=false", [](const SettingsState& s) { return s.showNotifications; }},
      {"keepPlainTextOnly", "preserveFormatting=true", [](const SettingsState& s) { return !s.preserveFormatting; }},
      {"ignoreImages", "ignoreImages=true", [](const SettingsState& s) { return s.ignoreImages; }},
      {"ignoreFiles", "ignoreFiles=true", [](const SettingsState& s) { return s.ignoreFiles; }},
      {"encryptHistory", "historyEncryption=false", [](const SettingsState& s) { return s.historyEncryption; }},
      {"autostart", "autostart=true", [](const SettingsState& s) { return s.autostart; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    SettingSwitchRow* row = switchRow(c.row);
    const bool before = row->value();
    EXPECT_EQ(before, c.shown(settings_->state()));
    // A request that fails (a failed write, a cancelled confirmation, an
    // autostart change that did not take) leaves the switch where it was.
    controls_->succeed = false;
    controls_->requests.clear();
    QTest::mouseClick(row->switchControl(), Qt::LeftButton);
    EXPECT_EQ(controls_->requests, QStringList{QString::fromLatin1(c.request)});
    EXPECT_EQ(row->value(), before);
    // One that succeeds moves it; a click beside the switch does the same.
    controls_->succeed = true;
    row->activate();
    EXPECT_EQ(switchRow(c.row)->value(), !before);
    EXPECT_EQ(switchRow(c.row)->value(), c.shown(settings_->state()));
  }
}

TEST_F(SettingsPageTest, ThemeAndSideSelectors) {
  open();
  change({.themeMode = ThemeMode::Light});
  EXPECT_EQ(page_->themeSelector()->selected(), 0);
  EXPECT_EQ(page_->row("theme")->subtitle(), QStringLiteral("Light"));
  page_->row("theme")->activate();
  EXPECT_EQ(settings_->state().themeMode, ThemeMode::System) << "a tap beside the segments moves on";
  EXPECT_EQ(page_->themeSelector()->selected(), 1);
  page_->row("theme")->activate();
  page_->row("theme")->activate();
  EXPECT_EQ(settings_->state().themeMode, ThemeMode::Light);
  page_->themeSelector()->segment(2)->click();
  EXPECT_EQ(settings_->state().themeMode, ThemeMode::Dark);
  EXPECT_EQ(page_->row("theme")->subtitle(), QStringLiteral("Dark"));

  change({.windowOnRight = true});
  EXPECT_EQ(page_->sideSelector()->selected(), 1);
  EXPECT_EQ(page_->row("position")->subtitle(), QStringLiteral("Right"));
  page_->sideSelector()->segment(0)->click();
  EXPECT_FALSE(settings_->state().windowOnRight);
  EXPECT_EQ(page_->row("position")->subtitle(), QStringLiteral("Left"));
  page_->row("position")->activate();
  EXPECT_TRUE(settings_->state().windowOnRight) << "a tap elsewhere flips the side";
}

TEST_F(SettingsPageTest, SideSegmentsStayWhereTheSidesAre) {
  // In a right-to-left layout the right segment comes first (at the start,
  // the right); the selection still follows the stored side.
  for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction);
    window_.setLayoutDirection(direction);
    if (!page_) open();
    change({.windowOnRight = false});
    QApplication::processEvents();
    SegmentedToggle* side = page_->sideSelector();
    const int left = side->segment(0)->mapTo(&window_, QPoint()).x();
    const int right = side->segment(1)->mapTo(&window_, QPoint()).x();
    EXPECT_LT(left, right);
    EXPECT_EQ(side->segment(0)->text(), QStringLiteral("Left"));
    EXPECT_EQ(side->selected(), 0);
    // The theme segments do follow the reading direction.
    SegmentedToggle* theme = page_->themeSelector();
    const int light = theme->segment(0)->mapTo(&window_, QPoint()).x();
    const int dark = theme->segment(2)->mapTo(&window_, QPoint()).x();
    EXPECT_EQ(light < dark, direction == Qt::LeftToRight);
  }
}

TEST_F(SettingsPageTest, ANarrowPanelShowsTheSideSegmentsWithoutTheirLabels) {
  open();
  EXPECT_FALSE(page_->sideSelector()->isCompact());
  EXPECT_EQ(page_->sideSelector()->segment(1)->text(), QStringLiteral("Right"));
  window_.resize(280, 800);
  page_->resize(window_.size());
  QApplication::processEvents();
  EXPECT_TRUE(page_->sideSelector()->isCompact());
  EXPECT_EQ(page_->sideSelector()->segment(1)->text(), QString());
  EXPECT_EQ(page_->sideSelector()->segment(1)->toolTip(), QStringLiteral("Right")) << "still named";
  SettingRow* position = page_->row("position");
  EXPECT_LE(position->trailing()->geometry().right(), position->width());
  EXPECT_GE(position->findChildren<QLabel*>()[0]->width(), position->fontMetrics().horizontalAdvance("Position"));
}

TEST_F(SettingsPageTest, LanguageRowNamesTheStoredLanguageInItself) {
  open();
  EXPECT_EQ(page_->row("language")->subtitle(), QStringLiteral("System"));
  change({.locale = QStringLiteral("ja")});
  EXPECT_EQ(page_->row("language")->subtitle(), QStringLiteral("日本語"));
  change({.locale = QStringLiteral("zh-Hant")});
  EXPECT_EQ(page_->row("language")->subtitle(), QStringLiteral("繁體中文"));
}

TEST_F(SettingsPageTest, HistoryLimitThroughItsDialog) {
  open();
  const struct {
    const char* typed;
    std::optional<qint64> stored;
  } cases[] = {{"", std::nullopt}, {"5", 10}, {"20000", 10000}, {"250", 250}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    controls_->requests.clear();
    page_->row("maxHistoryItems")->activate();
    QLineEdit* field = dialogField();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QString::number(settings_->state().historyDepth));
    field->setText(QString::fromLatin1(c.typed));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    if (c.stored) {
      EXPECT_EQ(controls_->requests, QStringList{QStringLiteral("historyDepth=%1").arg(*c.stored)});
      EXPECT_EQ(page_->row("maxHistoryItems")->subtitle(), QString::number(*c.stored));
    } else {
      EXPECT_TRUE(controls_->requests.isEmpty());
    }
  }
  // "abc" cannot even be typed into the field.
  page_->row("maxHistoryItems")->activate();
  QLineEdit* field = dialogField();
  ASSERT_TRUE(field);
  field->clear();
  QTest::keyClicks(field, QStringLiteral("abc"));
  EXPECT_EQ(field->text(), QString());
  dialogButton(currentAppTexts()->common().ok())->click();
  QApplication::processEvents();
}

TEST_F(SettingsPageTest, HotkeyRowsShowTheirCapsAndRecord) {
  open();
  const auto caps = [&](const char* row) { return static_cast<KeyCapsView*>(page_->row(row)->trailing())->capTexts(); };
  EXPECT_EQ(caps("showMain"), (QStringList{"Super", "Shift", "C"}));
  EXPECT_EQ(caps("pastePrevious"), (QStringList{"Super", "Shift", "V"}));
  EXPECT_EQ(caps("pasteSequentially"), (QStringList{"Super", "Alt", "V"}));
  change({.pastePreviousHotkey = QStringLiteral("not json")});
  EXPECT_EQ(caps("pastePrevious"), (QStringList{"Super", "Shift", "V"})) << "unreadable: its default";

  page_->row("showMain")->activate();
  ASSERT_TRUE(dialogButton(currentAppTexts()->common().ok()));
  dialogButton(currentAppTexts()->common().ok())->click();
  QApplication::processEvents();
  ASSERT_EQ(controls_->requests.size(), 1);
  EXPECT_EQ(controls_->requests[0],
            QStringLiteral("hotkey0={\"usageCode\":458758,\"modifiers\":[\"meta\",\"shift\"]}"));
}

TEST_F(SettingsPageTest, TheClearRowRunsTheClearFlowAndTheAboutRowPushesTheAboutPage) {
  open();
  page_->row("clear")->activate();
  EXPECT_EQ(clears_, 1);
  page_->row("about")->activate();
  ASSERT_EQ(pushed_.size(), 1);
  EXPECT_EQ(pushed_[0]->objectName(), QStringLiteral("aboutPage"));
  delete pushed_[0];
}

TEST_F(SettingsPageTest, ALinkThatCannotBeOpenedSaysSo) {
  open();
  const QUrl broken(QStringLiteral("http://[not a host"));
  ASSERT_FALSE(broken.isValid());
  EXPECT_FALSE(openLink(page_, broken));
  EXPECT_EQ(shownNoticeText(page_), currentAppTexts()->common().openLinkFailed(broken.toDisplayString()));
}

}  // namespace
}  // namespace quorvane
