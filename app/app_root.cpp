/*
 * Builds the screen stack inside the host's content view and keeps the application palette in step
 * with the settings. A change of theme mode, primary colour or system brightness leads to
 * applyTheme, which regenerates both themes and either sets the palette at once or fades to it by
 * timer. The fade and the delayed close hold their timers through handles in the root, so
 * replacing or destroying a handle ends its timer.
 */
#include "app/app_root.h"

#include <algorithm>

#include "screens/common/screen_theme.h"
#include "settings/settings_notifier.h"

#include <QApplication>
#include <QLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace quorvane {
namespace {

// Linear in each channel, alpha included: 0.2 to 0.8 at t = 0.5 gives 0.5.
QColor mix(const QColor& from, const QColor& to, double t) {
  const auto channel = [t](float a, float b) { return a + static_cast<float>(t) * (b - a); };
  return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                          channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Blends each colour group and role separately, starting from a copy of `to`. NoRole is skipped
// because it names no real colour.
QPalette mix(const QPalette& from, const QPalette& to, double t) {
  QPalette p = to;
  for (int group = 0; group < QPalette::NColorGroups; ++group) {
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
      if (role == QPalette::NoRole) continue;
      const auto g = static_cast<QPalette::ColorGroup>(group);
      const auto r = static_cast<QPalette::ColorRole>(role);
      p.setColor(g, r, mix(from.color(g, r), to.color(g, r), t));
    }
  }
  return p;
}

}  // namespace

// Being a child of host.window, the root is deleted with it. The first theme is applied last,
// without a fade, once the members it reads are set.
AppRoot::AppRoot(AppHost host, SettingsNotifier& settings, std::optional<QColor> accentColor, bool systemPrefersDark,
                 Clock& clock)
    : QObject(host.window),
      host_(host),
      settings_(settings),
      accentColor_(std::move(accentColor)),
      systemPrefersDark_(systemPrefersDark),
      navigator_(new QStackedWidget(host.contentView)),
      clock_(clock) {
  host_.window->setWindowTitle(QStringLiteral("Quorvane"));
  navigator_->setObjectName(QStringLiteral("navigator"));
  QLayout* layout = host_.contentView->layout();
  if (!layout) {
    layout = new QVBoxLayout(host_.contentView);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  layout->addWidget(navigator_);

  closeHandler_ = [window = host_.window] { window->hide(); };

  auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), host_.window);
  connect(back, &QShortcut::activated, this, [this] { pop(); });
  // Meta+W is the desktop's "close window"; the short delay lets the key
  // release reach the window before it goes away.
  auto* close = new QShortcut(QKeySequence(Qt::META | Qt::Key_W), host_.window);
  // A second Meta+W within the delay replaces the handle and so starts the wait again.
  connect(close, &QShortcut::activated, this, [this] {
    // The timer goes with the root: an unmounted root closes nothing.
    closeDelay_ = clock_.startSingleShot(kCloseDelayMs, [this] {
      if (closeHandler_) closeHandler_();
    });
  });

  connect(&settings_, &SettingsNotifier::stateChanged, this, &AppRoot::onSettingsChanged);
  applyTheme(false);
}

QColor AppRoot::seedColor() const {
  if (const auto& primary = settings_.state().primaryColor) return QColor::fromRgba(*primary);
  if (accentColor_ && accentColor_->isValid()) return *accentColor_;
  return QColor::fromRgba(kDefaultSeedColor);
}

// Other settings are ignored here; reacting to them would rebuild the themes and restart a running
// fade for nothing.
void AppRoot::onSettingsChanged(const SettingsState& state, const SettingsState& previous) {
  if (state.themeMode != previous.themeMode || state.primaryColor != previous.primaryColor) applyTheme(true);
}

void AppRoot::setSystemPrefersDark(bool dark) {
  if (dark == systemPrefersDark_) return;
  // Stored in the fixed modes too, so that a later switch to the system mode starts from the
  // current brightness.
  systemPrefersDark_ = dark;
  if (settings_.state().themeMode == ThemeMode::System) applyTheme(true);
}

// The themes, darkActive_ and the themeApplied signal show the new theme at once, even while the
// palette is still fading towards it.
void AppRoot::applyTheme(bool animate) {
  themes_ = themesFromSeed(seedColor());
  switch (settings_.state().themeMode) {
    case ThemeMode::Light: darkActive_ = false; break;
    case ThemeMode::Dark: darkActive_ = true; break;
    case ThemeMode::System: darkActive_ = systemPrefersDark_; break;
  }
  const QPalette target = darkActive_ ? themes_.dark : themes_.light;
  setThemeColors(darkActive_ ? themes_.darkScheme : themes_.lightScheme);
  // A change during a fade starts the next fade from the colours on screen.
  themeFade_.reset();
  if (animate && host_.window->isVisible()) {
    const QPalette from = QApplication::palette();
    const qint64 start = clock_.nowMs();
    themeFade_ = clock_.startRepeating(kThemeFrameMs, [this, from, target, start] {
      // With frames 16 ms apart, the one at 48 ms gives t = 0.24; the thirteenth, at 208 ms, would
      // give 1.04 and is cut to 1.
      const double t = std::min(1.0, double(clock_.nowMs() - start) / kThemeAnimationMs);
      // The last frame sets the target itself, so no rounding from the blend remains.
      QApplication::setPalette(t < 1.0 ? mix(from, target, t) : target);
      if (t >= 1.0) themeFade_.reset();
    });
  } else {
    QApplication::setPalette(target);
  }
  emit themeApplied(darkActive_);
}

void AppRoot::setHome(QWidget* home) {
  // Index 0 is taken to be the home screen, so a home must be set before the first push.
  if (navigator_->count() > 0) {
    QWidget* old = navigator_->widget(0);
    navigator_->removeWidget(old);
    old->deleteLater();
  }
  navigator_->insertWidget(0, home);
  // With screens pushed above, the count is higher and the current screen stays in front of the
  // new home.
  if (navigator_->count() == 1) navigator_->setCurrentIndex(0);
}

// The stack becomes the screen's parent and thus its owner; pop() deletes it.
void AppRoot::push(QWidget* screen) {
  navigator_->addWidget(screen);
  navigator_->setCurrentWidget(screen);
}

bool AppRoot::pop() {
  if (navigator_->count() <= 1) return false;
  QWidget* top = navigator_->widget(navigator_->count() - 1);
  navigator_->removeWidget(top);
  // Deferred because the screen may itself have asked for the pop and still be running its
  // handler.
  top->deleteLater();
  navigator_->setCurrentIndex(navigator_->count() - 1);
  return true;
}

int AppRoot::depth() const { return navigator_->count(); }

QWidget* AppRoot::currentScreen() const { return navigator_->currentWidget(); }

}  // namespace quorvane
