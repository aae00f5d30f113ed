#include "app/app_root.h"

#include "settings/settings_notifier.h"

#include <QApplication>
#include <QLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

AppRoot::AppRoot(AppHost host, SettingsNotifier& settings, std::optional<QColor> accentColor, bool systemPrefersDark)
    : QObject(host.window),
      host_(host),
      settings_(settings),
      accentColor_(std::move(accentColor)),
      systemPrefersDark_(systemPrefersDark),
      navigator_(new QStackedWidget(host.contentView)) {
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
  connect(close, &QShortcut::activated, this, [this] {
    QTimer::singleShot(kCloseDelayMs, this, [this] {
      if (closeHandler_) closeHandler_();
    });
  });

  connect(&settings_, &SettingsNotifier::stateChanged, this, &AppRoot::onSettingsChanged);
  applyTheme();
}

QColor AppRoot::seedColor() const {
  if (const auto& primary = settings_.state().primaryColor) return QColor::fromRgba(*primary);
  if (accentColor_ && accentColor_->isValid()) return *accentColor_;
  return QColor::fromRgba(kDefaultSeedColor);
}

void AppRoot::onSettingsChanged(const SettingsState& state, const SettingsState& previous) {
  if (state.themeMode != previous.themeMode || state.primaryColor != previous.primaryColor) applyTheme();
}

void AppRoot::setSystemPrefersDark(bool dark) {
  if (dark == systemPrefersDark_) return;
  systemPrefersDark_ = dark;
  if (settings_.state().themeMode == ThemeMode::System) applyTheme();
}

void AppRoot::applyTheme() {
  themes_ = themesFromSeed(seedColor());
  switch (settings_.state().themeMode) {
    case ThemeMode::Light: darkActive_ = false; break;
    case ThemeMode::Dark: darkActive_ = true; break;
    case ThemeMode::System: darkActive_ = systemPrefersDark_; break;
  }
  QApplication::setPalette(darkActive_ ? themes_.dark : themes_.light);
  emit themeApplied(darkActive_);
}

void AppRoot::setHome(QWidget* home) {
  if (navigator_->count() > 0) {
    QWidget* old = navigator_->widget(0);
    navigator_->removeWidget(old);
    old->deleteLater();
  }
  navigator_->insertWidget(0, home);
  if (navigator_->count() == 1) navigator_->setCurrentIndex(0);
}

void AppRoot::push(QWidget* screen) {
  navigator_->addWidget(screen);
  navigator_->setCurrentWidget(screen);
}

bool AppRoot::pop() {
  if (navigator_->count() <= 1) return false;
  QWidget* top = navigator_->widget(navigator_->count() - 1);
  navigator_->removeWidget(top);
  top->deleteLater();
  navigator_->setCurrentIndex(navigator_->count() - 1);
  return true;
}

int AppRoot::depth() const { return navigator_->count(); }

QWidget* AppRoot::currentScreen() const { return navigator_->currentWidget(); }

}  // namespace quorvane
