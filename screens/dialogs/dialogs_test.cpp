// The dialogs as a user meets them inside the panel: each hands its value to
// the code awaiting it, a dismissal counts as no answer, and the colour
// dialog puts back the colour it found whenever it is not closed with OK.

#include "screens/common/overlay_host.h"
#include "screens/common/page_frames.h"
#include "screens/common/text_button.h"
#include "screens/dialogs/color_wheel.h"
#include "screens/dialogs/hotkey_recorder_box.h"
#include "screens/dialogs/question_dialogs.h"
#include "screens/dialogs/settings_dialogs.h"
#include "screens/testing/fake_settings_controls.h"

#include "i18n/app_texts.h"
#include "i18n/language_settings.h"
#include "platform/testing/manual_clock.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using M = HotKeyModifier;

// Runs the dialogs over a real preferences store in a temporary directory, with fake controls that
// log each request as text. The members stand in order of dependence: destruction runs backwards,
// so the window goes first and the directory last.
class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Result<std::unique_ptr<PreferencesStore>> opened = PreferencesStore::open(dir_.path() + "/preferences.json");
    // A fatal check, since the result is dereferenced on the next line.
    ASSERT_TRUE(opened.ok()) << opened.error().message.toStdString();
    store_ = std::move(*opened);
    settings_ = std::make_unique<SettingsNotifier>(*store_, QStringLiteral("en"));
    controls_ = std::make_unique<FakeSettingsControls>(*settings_);
    window_.resize(440, 760);
    // The window has to be shown, because frame() counts only visible dialogs.
    window_.show();
  }

  OverlayHost* host() { return OverlayHost::of(&window_); }
  DialogFrame* frame() {
    const auto frames = host()->findChildren<DialogFrame*>();
    // Searches from the newest child back, so a closed dialog that still lingers hidden in the
    // host is passed over. Null means that no dialog is open.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
      if ((*it)->isVisible()) return *it;
    }
    return nullptr;
  }
  QAbstractButton* action(const QString& text) {
    // Needs an open dialog. The label is compared whole, in the current language, which is why
    // ok() and cancel() fetch their texts instead of spelling them out.
    for (TextButton* b : frame()->findChildren<TextButton*>()) {
      if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }
  template <typename T>
  T finish(QCoro::Task<T>& task) {
    // Runs the event loop until the task completes, so the dialog must already have been told to
    // close; with one still open this would not return.
    return QCoro::waitFor(task);
  }

  QString ok() const { return currentAppTexts()->common().ok(); }
  QString cancel() const { return currentAppTexts()->common().cancel(); }

  // Each test gets a directory of its own, as the X's are replaced by a unique suffix, and it is
  // removed with the fixture.
  QTemporaryDir dir_{qEnvironmentVariable("QV_TEST_ROOT", QDir::tempPath()) + "/dialogs-XXXXXX"};
  std::unique_ptr<PreferencesStore> store_;
  std::unique_ptr<SettingsNotifier> settings_;
  std::unique_ptr<FakeSettingsControls> controls_;
  QWidget window_;
};

// The four ways a dialog goes away without a button.
enum class Dismissal { Escape, ClickBeside, WindowHides };

// Key and click go to the host, not to the dialog. The point (3, 3) lies in the host's corner,
// beside the frame. Hiding takes the whole window away, so a caller that goes on must show it
// again.
void dismiss(QWidget& window, OverlayHost* host, Dismissal how) {
  switch (how) {
    case Dismissal::Escape: QTest::keyClick(host, Qt::Key_Escape); break;
    case Dismissal::ClickBeside: QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(3, 3)); break;
    case Dismissal::WindowHides: window.hide(); break;
  }
}

TEST_F(DialogsTest, ConfirmationIsTrueOnlyForOk) {
  for (const auto& [how, expected] :
       std::vector<std::pair<QString, bool>>{{"ok", true}, {"cancel", false}, {"escape", false}, {"beside", false}}) {
    SCOPED_TRACE(how.toStdString());
    // The task starts running at the call and suspends once it waits for the answer, so the dialog
    // is already up on the next line.
    auto task = askConfirmation(&window_, QStringLiteral("Clear history & enable encryption?"));
    ASSERT_TRUE(frame());
    // The ampersand must arrive as it was given, neither dropped nor doubled.
    EXPECT_EQ(frame()->findChild<QLabel*>()->text(), QStringLiteral("Clear history & enable encryption?"));
    if (how == "ok")
      action(ok())->click();
    else if (how == "cancel")
      action(cancel())->click();
    else
      dismiss(window_, host(), how == "escape" ? Dismissal::Escape : Dismissal::ClickBeside);
    EXPECT_EQ(finish(task), expected);
  }
}

TEST_F(DialogsTest, PermissionPromptsSayWhatTheyAsk) {
  const auto texts = currentAppTexts();
  {
    auto task = askAccessibilityPermission(&window_);
    action(texts->accessibilityPermission().openSettings())->click();
    EXPECT_TRUE(finish(task));
  }
  {
    auto task = askAccessibilityPermission(&window_);
    action(texts->accessibilityPermission().notNow())->click();
    EXPECT_FALSE(finish(task));
  }
  {
    auto task = askNotificationsPermission(&window_);
    bool found = false;
    // Looks through all the labels, so the check does not depend on where the message stands among
    // them.
    for (QLabel* label : frame()->findChildren<QLabel*>())
      found |= label->text() == texts->notificationsPermission().message();
    EXPECT_TRUE(found);
    action(texts->notificationsPermission().openSettings())->click();
    EXPECT_TRUE(finish(task));
  }
  {
    auto task = askNotificationsPermission(&window_);
    // Escape must give the same false as an explicit refusal.
    dismiss(window_, host(), Dismissal::Escape);
    EXPECT_FALSE(finish(task));
  }
}

TEST_F(DialogsTest, ClearDialogMasks) {
  // Clipboard counts 1, history 2 and favorites 4, so history with favorites is 6 and all three
  // are 7.
  const struct {
    bool clipboard, history, favorites;
    int mask;
  } cases[] = {
      {true, true, false, 3},  {false, false, true, 4}, {true, true, true, 7},    {true, false, false, 1},
      {false, true, false, 2}, {false, true, true, 6},  {false, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    auto task = askClearHistoryChoice(&window_);
    auto* choices = frame()->findChild<ClearHistoryChoices*>();
    ASSERT_TRUE(choices);
    EXPECT_EQ(choices->mask(), 3) << "clipboard and history checked at first";
    // The boxes are set the way a user does it, by clicking them.
    const auto set = [&](int bit, bool on) {
      // A click toggles, so a box already in the wanted state is left alone. For favorites only,
      // the mask goes from 3 to 2, then 0, then 4, which also shows that OK comes back after an
      // empty choice.
      if (choices->box(bit)->isChecked() != on) QTest::mouseClick(choices->box(bit), Qt::LeftButton);
    };
    set(1, c.clipboard);
    set(2, c.history);
    set(4, c.favorites);
    EXPECT_EQ(choices->mask(), c.mask);
    // With nothing checked OK is disabled, so the row with mask 0 has to leave through Cancel.
    EXPECT_EQ(action(ok())->isEnabled(), c.mask != 0);
    if (c.mask != 0) {
      action(ok())->click();
      EXPECT_EQ(finish(task), c.mask);
    } else {
      action(cancel())->click();
      EXPECT_EQ(finish(task), 0) << "Cancel closes with 0";
    }
  }
  auto task = askClearHistoryChoice(&window_);
  // Escape yields no value at all, which callers can tell from the 0 of Cancel.
  dismiss(window_, host(), Dismissal::Escape);
  EXPECT_EQ(finish(task), std::nullopt);
}

TEST_F(DialogsTest, HistoryLimitHandsBackTheTextAsItStands) {
  {
    auto task = askHistoryLimit(&window_, QStringLiteral("Max history items"), QStringLiteral("200"),
                                QStringLiteral("10-10000"));
    auto* field = frame()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("200"));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("10-10000"));
    // Lets queued events run before the focus is checked.
    QTest::qWait(0);
    EXPECT_TRUE(field->hasFocus());
    // Selecting everything makes the typing replace the 200. Of the keys sent, the letter and the
    // minus are refused, leaving 2, 5 and 0.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("2a5-0"));
    EXPECT_EQ(field->text(), QStringLiteral("250")) << "digits only";
    action(ok())->click();
    EXPECT_EQ(finish(task), QStringLiteral("250"));
  }
  {
    auto task = askHistoryLimit(&window_, {}, QStringLiteral("200"), {});
    auto* field = frame()->findChild<QLineEdit*>();
    // An empty text is still an answer: the task holds an empty string here, while Cancel in the
    // next block gives nullopt.
    field->clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(finish(task), QString()) << "Enter acts as OK; an empty text goes back as it is";
  }
  {
    auto task = askHistoryLimit(&window_, {}, QStringLiteral("200"), {});
    action(cancel())->click();
    EXPECT_EQ(finish(task), std::nullopt);
  }
}

class RecorderTest : public DialogsTest {
 protected:
  // The show-window hot key comes first, as the next test relies on. The other two share a key and
  // differ only in a modifier.
  const std::array<HotKey, 3> current_{HotKey{0x70006, {M::Meta, M::Shift}}, HotKey{0x70019, {M::Meta, M::Shift}},
                                       HotKey{0x70019, {M::Meta, M::Alt}}};
};

TEST_F(RecorderTest, ConfirmedAtOnceWithTheRowsHotKey) {
  // The row's own hot key must not count as a collision with itself, or OK would start disabled.
  auto task = askHotkey(&window_, QStringLiteral("Show Quorvane"), HotkeyAction::ShowMain, current_);
  EXPECT_TRUE(action(ok())->isEnabled());
  action(ok())->click();
  EXPECT_EQ(finish(task), current_[0]);
}

TEST_F(RecorderTest, RefusalsAndCollisionsKeepOkDisabledAndSaySo) {
  const auto texts = currentAppTexts();
  auto task = askHotkey(&window_, QStringLiteral("Paste previous"), HotkeyAction::PastePrevious, current_);
  auto* box = frame()->findChild<HotkeyRecorderBox*>();
  auto* problem = frame()->findChild<QLabel*>(QStringLiteral("recorderProblem"));
  ASSERT_TRUE(box && problem);

  // recordPress() takes an X11 keycode and the mask of modifiers held at that moment, so the test
  // needs no native key events. The masks are combined with a bitwise or.
  box->recordPress(45, 0);  // K alone
  EXPECT_FALSE(action(ok())->isEnabled());
  EXPECT_EQ(problem->text(), texts->hotkeys().needsModifier());
  EXPECT_FALSE(problem->isHidden());

  // For a letter, Shift alone does not meet the need for a modifier.
  box->recordPress(45, kX11ShiftMask);  // Shift+K
  EXPECT_FALSE(action(ok())->isEnabled());

  // Equals current_[0] while another action's row is being edited, so the message has to name the
  // action that holds it.
  box->recordPress(54, kX11Mod4Mask | kX11ShiftMask);  // Super+Shift+C: show-window's
  EXPECT_FALSE(action(ok())->isEnabled());
  EXPECT_EQ(problem->text(), texts->hotkeys().alreadyUsed(texts->hotkeys().showMain()));

  box->recordPress(50, kX11Mod4Mask);  // Shift pressed down while Super is held: nothing yet
  // The refused combination stays on show, and a modifier pressed by itself does not replace it.
  EXPECT_EQ(box->shownHotKey(), (HotKey{0x70006, {M::Meta, M::Shift}}));

  box->recordPress(71, 0);  // F5 alone is fine
  EXPECT_TRUE(action(ok())->isEnabled());
  // One acceptable press clears the earlier refusal; nothing of it sticks.
  EXPECT_TRUE(problem->isHidden());

  box->recordPress(45, kX11Mod4Mask | kX11ShiftMask);  // Super+Shift+K
  ASSERT_TRUE(action(ok())->isEnabled());
  action(ok())->click();
  // The last press wins, and keycode 45 comes back as the key code 0x7000E.
  EXPECT_EQ(finish(task), (HotKey{0x7000E, {M::Meta, M::Shift}}));
}

TEST_F(RecorderTest, CancelAndEscapeRecordNothing) {
  {
    auto task = askHotkey(&window_, {}, HotkeyAction::ShowMain, current_);
    // Records Control+K first, so that Cancel has something to throw away.
    frame()->findChild<HotkeyRecorderBox*>()->recordPress(45, kX11ControlMask);
    action(cancel())->click();
    EXPECT_EQ(finish(task), std::nullopt);
  }
  {
    auto task = askHotkey(&window_, {}, HotkeyAction::ShowMain, current_);
    auto* box = frame()->findChild<HotkeyRecorderBox*>();
    // Sent to the recorder box itself, which must let Escape close the dialog and not take it for
    // a hot key.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(finish(task), std::nullopt) << "a bare Escape backs out";
  }
}

TEST_F(DialogsTest, LanguageDialogListsEveryLanguageByItsOwnName) {
  auto task = showLanguageDialog(&window_, *controls_, AppLocale::de);
  const auto radios = frame()->findChildren<QRadioButton*>();
  // The system entry and 22 languages. It takes index 0, so names[i] below belongs to radios[i +
  // 1]: Deutsch is names[3] and radios[4].
  ASSERT_EQ(radios.size(), 23);
  EXPECT_EQ(radios[0]->text(), currentAppTexts()->settings().system());
  QStringList names;
  for (int i = 1; i < radios.size(); ++i) names.append(radios[i]->text());
  EXPECT_EQ(names.first(), QStringLiteral("English"));
  EXPECT_EQ(names[1], QStringLiteral("العربية"));
  EXPECT_EQ(names[3], QStringLiteral("Deutsch"));
  EXPECT_EQ(names[10], QStringLiteral("日本語"));
  EXPECT_EQ(names.last(), QStringLiteral("繁體中文"));
  EXPECT_TRUE(radios[4]->isChecked()) << "the stored language is selected";
  // The export button sits in the title row with its tooltip.
  bool exportFound = false;
  for (auto* b : frame()->findChildren<QAbstractButton*>()) {
    exportFound |= b->toolTip() == currentAppTexts()->languageDialog().editTranslation();
  }
  EXPECT_TRUE(exportFound);

  // Choosing the language already chosen still stores it and closes.
  QTest::mouseClick(radios[4], Qt::LeftButton);
  finish(task);
  EXPECT_EQ(controls_->requests, QStringList{"locale=de"});
  EXPECT_EQ(frame(), nullptr);

  auto again = showLanguageDialog(&window_, *controls_, AppLocale::de);
  // The first entry stores no locale, which hands the choice back to the system.
  QTest::mouseClick(frame()->findChildren<QRadioButton*>()[0], Qt::LeftButton);
  finish(again);
  EXPECT_EQ(controls_->requests.last(), QStringLiteral("locale=none"));
}

class ColorDialogTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    // Stores a colour before any dialog opens, so each test has something to restore or to compare
    // with.
    settings_->replaceState(settings_->state().copyWith({.primaryColor = kStored}));
  }
  // Drags across the wheel's square in `steps` moves, advancing no frame.
  void drag(ColorWheel* wheel, int steps) {
    const QRectF square = wheel->squareRect();
    QTest::mousePress(wheel, Qt::LeftButton, {}, square.topLeft().toPoint() + QPoint(2, 2));
    for (int i = 1; i <= steps; ++i) {
      // The steps divide the width evenly without touching its ends: with 5 steps the moves land
      // at 1/6 to 5/6, at half height.
      const QPointF at = square.topLeft() + QPointF(square.width() * i / (steps + 1), square.height() / 2);
      // Built by hand so that the event reports the left button as held, with no button changing,
      // as in a real drag.
      QMouseEvent move(QEvent::MouseMove, at, wheel->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(wheel, &move);
    }
    // Lets go near the top, away from the last move, so the release brings a colour of its own.
    QTest::mouseRelease(wheel, Qt::LeftButton, {}, (square.topLeft() + QPointF(square.width() / 2, 5)).toPoint());
  }
  ColorWheel* wheel() { return frame()->findChild<ColorWheel*>(); }
  QCheckBox* dynamicButton() { return frame()->findChild<QCheckBox*>(); }

  static constexpr quint32 kStored = 0xFF112233;
  ManualClock clock_;
};

TEST_F(ColorDialogTest, EveryDismissalButOkRestoresTheColourFoundAtOpening) {
  for (const auto& how :
       {QStringLiteral("cancel"), QStringLiteral("escape"), QStringLiteral("beside"), QStringLiteral("window hides")}) {
    SCOPED_TRACE(how.toStdString());
    // The last case hides the window; showing it in each round keeps the cases independent of
    // their order.
    window_.show();
    controls_->requests.clear();
    auto task = showPrimaryColorDialog(&window_, *controls_, *settings_, std::nullopt, clock_);
    ASSERT_TRUE(wheel());
    EXPECT_EQ(wheel()->color().rgba(), kStored) << "the wheel starts at the stored colour";
    drag(wheel(), 5);
    // Well past one frame of 16 ms, so the drag's last colour has been written before the dialog
    // is dismissed.
    clock_.advance(100);
    ASSERT_FALSE(controls_->requests.isEmpty());
    EXPECT_NE(settings_->state().primaryColor, kStored) << "the app recolours live";
    if (how == "cancel")
      action(cancel())->click();
    else if (how == "escape")
      dismiss(window_, host(), Dismissal::Escape);
    else if (how == "beside")
      dismiss(window_, host(), Dismissal::ClickBeside);
    else
      dismiss(window_, host(), Dismissal::WindowHides);
    EXPECT_FALSE(finish(task));
    // Gives a leftover wheel write the time to fire; the restored colour must still be the last
    // request.
    clock_.advance(100);
    EXPECT_EQ(controls_->requests.last(), QStringLiteral("primaryColor=ff112233"));
    EXPECT_EQ(settings_->state().primaryColor, kStored);
  }
}

TEST_F(ColorDialogTest, CancelAfterTheDynamicButtonRestoresNoneToo) {
  // Takes away the colour that SetUp() stored, so "none" is what the dialog finds and must put
  // back.
  settings_->replaceState(settings_->state().copyWith({.primaryColor = std::optional<quint32>{}}));
  auto task = showPrimaryColorDialog(&window_, *controls_, *settings_, QColor(0xAA, 0x55, 0x00), clock_);
  EXPECT_EQ(wheel()->color().rgba(), QColor(0xAA, 0x55, 0x00).rgba()) << "no colour stored: the accent colour";
  EXPECT_TRUE(dynamicButton()->isChecked());
  QTest::mouseClick(dynamicButton(), Qt::LeftButton);
  EXPECT_EQ(controls_->requests.last(), QStringLiteral("primaryColor=ff607d8b")) << "dynamic off: the default";
  EXPECT_FALSE(dynamicButton()->isChecked());
  // Leaves a wheel colour waiting for the end of its frame. The click that follows asks for none,
  // and advancing the clock would show a late write overtaking it.
  drag(wheel(), 3);
  QTest::mouseClick(dynamicButton(), Qt::LeftButton);
  clock_.advance(100);
  EXPECT_EQ(controls_->requests.last(), QStringLiteral("primaryColor=none")) << "a waiting wheel write never wins";
  EXPECT_TRUE(dynamicButton()->isChecked());
  action(cancel())->click();
  EXPECT_FALSE(finish(task));
  EXPECT_EQ(controls_->requests.last(), QStringLiteral("primaryColor=none"));
  EXPECT_EQ(settings_->state().primaryColor, std::nullopt);
}

TEST_F(ColorDialogTest, TheSwitchFollowsTheSettingNotTheClick) {
  // Requests are still logged, but the setting stays as it was. The click alone would check the
  // box, so finding it unchecked shows that it was set back from the stored state.
  controls_->succeed = false;
  auto task = showPrimaryColorDialog(&window_, *controls_, *settings_, std::nullopt, clock_);
  EXPECT_FALSE(dynamicButton()->isChecked());
  QTest::mouseClick(dynamicButton(), Qt::LeftButton);
  EXPECT_EQ(controls_->requests.last(), QStringLiteral("primaryColor=none"));
  EXPECT_FALSE(dynamicButton()->isChecked()) << "the write failed: the box shows what is stored";
  action(ok())->click();
  EXPECT_TRUE(finish(task));
}

TEST_F(ColorDialogTest, DragWritesAreCoalescedAndOkKeepsTheLast) {
  auto task = showPrimaryColorDialog(&window_, *controls_, *settings_, std::nullopt, clock_);
  drag(wheel(), 20);
  // The press already changes the colour and is written at once; the 20 moves and the release fall
  // into the same frame and wait, since the clock stands still.
  EXPECT_EQ(controls_->requests.size(), 1) << "within one frame only the first move is written";
  clock_.advance(CoalescedWriter::kFrameMs);
  ASSERT_EQ(controls_->requests.size(), 2);
  const QString last = QStringLiteral("primaryColor=") + QString::number(wheel()->color().rgba(), 16);
  EXPECT_EQ(controls_->requests.last(), last) << "the frame's end writes the last position";
  // The frame timer still runs after its first tick, so this whole drag waits, and OK is clicked
  // with a value not yet written.
  drag(wheel(), 4);
  action(ok())->click();
  EXPECT_TRUE(finish(task));
  clock_.advance(100);
  // Request and setting must agree even after more time has passed, so nothing older was written
  // on top.
  EXPECT_EQ(controls_->requests.last(),
            QStringLiteral("primaryColor=") + QString::number(settings_->state().primaryColor.value(), 16));
  EXPECT_NE(settings_->state().primaryColor, kStored) << "OK keeps the change";
}

}  // namespace
}  // namespace quorvane
