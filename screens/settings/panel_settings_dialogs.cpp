/*
 * Shows the questions and notices that the settings code asks for over the settings page while
 * that widget exists, and over the panel otherwise. Both are guarded pointers, so a destroyed page
 * gives way to the panel by itself. With neither left, a question answers false without being
 * shown and a notice is dropped.
 */
#include "screens/settings/panel_settings_dialogs.h"

#include "i18n/language_settings.h"
#include "screens/common/notice.h"
#include "screens/dialogs/question_dialogs.h"

namespace quorvane {

PanelSettingsDialogs::PanelSettingsDialogs(QWidget* panel, QObject* parent) : QObject(parent), panel_(panel) {}

// Needs the page to be visible too; the choice of context below asks only that it exists.
bool PanelSettingsDialogs::screenShown() const { return page_ && page_->isVisible(); }

QCoro::Task<bool> PanelSettingsDialogs::confirmEncryptionChange(bool enable) {
  // The title says what the switch is turned to now: on asks to enable.
  const auto texts = currentAppTexts();
  const QString title =
      enable ? texts->settings().clearAndEnableEncryption() : texts->settings().clearAndDisableEncryption();
  QWidget* context = page_ ? page_.data() : panel_.data();
  if (context == nullptr) co_return false;
  QCoro::Task<bool> asking = askConfirmation(context, title);
  co_return co_await asking;
}

QCoro::Task<bool> PanelSettingsDialogs::promptNotificationsPermission() {
  QWidget* context = page_ ? page_.data() : panel_.data();
  if (context == nullptr) co_return false;
  QCoro::Task<bool> asking = askNotificationsPermission(context);
  co_return co_await asking;
}

void PanelSettingsDialogs::showNotice(const QString& message) {
  QWidget* context = page_ ? page_.data() : panel_.data();
  // Qualified, because the member of the same name hides the free function here.
  if (context) quorvane::showNotice(context, message);
}

}  // namespace quorvane
