/*
 * Turns the interface language into a layout direction and applies it to the whole application, at
 * once and on each language change.
 */
#include "screens/common/layout_direction.h"

#include "i18n/language_settings.h"

#include <QApplication>

namespace quorvane {

Qt::LayoutDirection layoutDirectionFor(AppLocale locale) {
  return locale == AppLocale::ar ? Qt::RightToLeft : Qt::LeftToRight;
}

void followLanguageDirection() {
  static bool following = false;
  QApplication::setLayoutDirection(layoutDirectionFor(languageSettings().currentLanguage()));
  // Repeated calls reapply the direction but must not connect a second handler.
  if (following) return;
  following = true;
  QObject::connect(&languageSettings(), &LanguageSettings::languageChanged, qApp,
                   [](AppLocale locale) { QApplication::setLayoutDirection(layoutDirectionFor(locale)); });
}

}  // namespace quorvane
